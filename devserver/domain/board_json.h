#pragma once
// Boards as JSON objects whose keys are the GraphQL field names of Board.
#include "devserver/domain/school_records.h"

#include <QJsonObject>

namespace vl::dev {

// Board of kind PREP, seen by the subject's staff: its live pages, its material tabs and the
// counts of its materials by conversion state.
QJsonObject prepBoardJson(const PrepBoard& board);

} // namespace vl::dev
