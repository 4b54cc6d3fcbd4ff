#pragma once
// Which parts of a session a notice's `parts` list asks to re-read.
#include <QJsonValue>

namespace vl::rt {

struct SessionReads {
    bool session = false;
    bool board = false;
    bool operator==(const SessionReads&) const = default;
};

// Absent, empty, or naming no known part → both; otherwise "session" and/or "board" as listed
// (unknown parts are ignored).
SessionReads rtReadsOf(const QJsonValue& parts);

} // namespace vl::rt
