#pragma once
// How an op changes a loaded page. The same function serves the sender's optimistic apply and
// every received op.
#include "board/model/page_state.h"
#include "board/model/wire_props.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

namespace vl::board {

enum class ChangeKind { None, Add, Props, Delete, Reorder, Clear, Restore, Background, Lock, Transform, View };

struct PageChange {
    ChangeKind kind = ChangeKind::None;
    // Objects concerned (add, props, delete, reorder, lock, and the ids a transform changed).
    QStringList ids;
    // Add: the owner carried by the object (filled by the server on the way down).
    QString ownerUid;
    // Clear: the objects removed, and whether only some were.
    std::vector<BObject> removed;
    bool partial = false;
    // Restore: the seq of the clear to undo.
    std::uint64_t clearSeq = 0;
    // Transform: each changed object's props from before, for undo.
    std::map<QString, BProps> before;
};

// Who sent the op (for soft locks) and when it is applied here.
struct ApplyContext {
    QString senderUid;
    std::int64_t nowMs = 0;
};

// Raises the page's seq to `seq` first, then applies the op. Board-level ops and unknown kinds
// change nothing else.
PageChange applyOp(PageState& page, const pb::Op& op, std::uint64_t seq, const ApplyContext& context = {});

// Merges present fields of wire props into stored props, as the server does: absent = unchanged;
// for a text box absent runs stay only while they still concatenate to the text.
void mergeProps(BProps& stored, const pb::ObjectProps& incoming);

// A received op is applied only when its seq is above the page's, unless it is this device's echo.
bool shouldApply(const PageState& page, std::uint64_t seq, bool ownEcho);

} // namespace vl::board
