#pragma once
// Builders of the ops a board sends. Each returns an Op with its page and kind; the sync client
// fills op id, client seq, base seq, sent time and stage base seq.
#include "board/model/background.h"
#include "board/model/board_options.h"
#include "board/model/object.h"
#include "board/model/page_state.h"
#include "board/model/transform.h"
#include "board/model/wire_props.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vl::board {

// The owner goes into `object.uid` when a teacher writes on a student's behalf.
pb::Op addObjectOp(const QString& pageId, const BObject& object, const QString& ownerUid = {});
// The complete props in text-wire form.
pb::Op setPropsOp(const QString& pageId, const QString& id, const BProps& props);
pb::Op deleteOp(const QString& pageId, const QString& id);
pb::Op reorderOp(const QString& pageId, const QString& id, const QString& zKey);
// Scope UNSPECIFIED: everything.
pb::Op clearPageOp(const QString& pageId);
// `objectIds` is the sender's prediction; the server fills the real list.
pb::Op scopedClearOp(const QString& pageId, pb::ClearScope scope, const QStringList& authors,
    const QStringList& objectIds);
pb::Op restoreOp(const QString& pageId, std::uint64_t clearSeq);
pb::Op setPageBackgroundOp(const QString& pageId, Background background);
pb::Op addPageOp(const QString& pageId, int idx, std::optional<Background> background = {});
pb::Op addLinkedPageOp(const QString& pageId, int idx, const QString& sourceBoardId,
    const QString& sourcePageId, std::optional<Background> background = {});
pb::Op deletePageOp(const QString& pageId);
pb::Op setCurrentPageOp(const QString& pageId);

struct PermDelta {
    QStringList add;
    QStringList remove;
};
pb::Op setPermissionOp(const std::set<QString>& writers, bool autoWrite, const std::optional<PermDelta>& delta = {});
// Only the given fields; mathFamily 0 returns to the class's subject.
pb::Op setBoardOptionsOp(const BoardOptionsPatch& patch);
pb::Op setBoardVisibleOp(bool visible);
pb::Op transformObjectsOp(const QString& pageId, const QStringList& ids, const IntTransform& t);
pb::Op setViewOp(const QString& pageId, const PageView& view, std::uint64_t sentMs);
pb::Op setViewLockOp(bool locked);
// A board id (the class board or a tab) or a screen-share id.
struct StageSource {
    QString boardId;
    QString shareId;
};
pb::Op setStageSourceOp(const StageSource& source);
// Position rounded, never negative.
pb::Op setPlaybackOp(const QString& tabBoardId, bool playing, double positionMs);
// Fractions 0…1, clamped and rounded to ten-thousandths; w ≤ 10000 − x, h ≤ 10000 − y.
pb::Op setStageFrameOp(double x, double y, double w, double h, bool maximised);
// None sends an empty message (stop showing).
pb::Op setShowcaseOp(const std::optional<ShowcaseCmd>& command);

// Undo of a transform: SetProps restoring each object's props from before it (no drift from a
// rounded inverse). A rotation the transform added is reset to 0 explicitly.
std::vector<pb::Op> restorePropsOps(const QString& pageId, const std::map<QString, BProps>& before,
    const std::map<QString, BProps>& after = {});

} // namespace vl::board
