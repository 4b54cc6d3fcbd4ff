/*
 * Builds the protocol Op message for each board action. Page-scoped ops start from opFor, which
 * sets the op's page_id. Board-wide ops leave page_id empty. Values are converted on the way in:
 * strings through sstr, fractions to ten-thousandths, transform fields clamped to int32, and
 * playback positions rounded. restorePropsOps composes setPropsOp calls for undo.
 */
#include "board/model/op_builders.h"

#include "board/model/wire_strings.h"

#include <algorithm>

namespace vl::board {

namespace {
pb::Op opFor(const QString& pageId)
{
    pb::Op op;
    op.set_page_id(sstr(pageId));
    return op;
}

std::uint32_t tenThousandths(double fraction)
{
    // Clamps, scales and rounds half up. For example, 0.123456 gives 1235, −1 gives 0 and 2 gives
    // 10000. The clamp keeps the value within uint32 before the cast.
    return static_cast<std::uint32_t>(roundHalfUp(std::clamp(fraction, 0.0, 1.0) * 10000));
}
} // namespace

pb::Op addObjectOp(const QString& pageId, const BObject& object, const QString& ownerUid)
{
    pb::Op op = opFor(pageId);
    *op.mutable_add_object()->mutable_object() = objectToWire(object, ownerUid);
    return op;
}

pb::Op setPropsOp(const QString& pageId, const QString& id, const BProps& props)
{
    pb::Op op = opFor(pageId);
    pb::SetProps* set = op.mutable_set_props();
    set->set_id(sstr(id));
    *set->mutable_props() = textWireProps(props);
    return op;
}

pb::Op deleteOp(const QString& pageId, const QString& id)
{
    pb::Op op = opFor(pageId);
    op.mutable_delete_()->set_id(sstr(id));
    return op;
}

pb::Op reorderOp(const QString& pageId, const QString& id, const QString& zKey)
{
    pb::Op op = opFor(pageId);
    op.mutable_reorder()->set_id(sstr(id));
    op.mutable_reorder()->set_z_key(sstr(zKey));
    return op;
}

pb::Op clearPageOp(const QString& pageId)
{
    pb::Op op = opFor(pageId);
    op.mutable_clear_page()->set_page_id(sstr(pageId));
    // The scope is set explicitly to UNSPECIFIED, which clears everything.
    op.mutable_clear_page()->set_scope(pb::CLEAR_SCOPE_UNSPECIFIED);
    return op;
}

pb::Op scopedClearOp(const QString& pageId, pb::ClearScope scope, const QStringList& authors,
    const QStringList& objectIds)
{
    // Built on clearPageOp, so page_id is set both on the op and inside ClearPage before the scope
    // is replaced.
    pb::Op op = clearPageOp(pageId);
    pb::ClearPage* clear = op.mutable_clear_page();
    clear->set_scope(scope);
    for (const QString& uid : authors)
        clear->add_authors(sstr(uid));
    for (const QString& id : objectIds)
        clear->add_object_ids(sstr(id));
    return op;
}

pb::Op restoreOp(const QString& pageId, std::uint64_t clearSeq)
{
    pb::Op op = opFor(pageId);
    op.mutable_restore()->set_clear_seq(clearSeq);
    return op;
}

pb::Op setPageBackgroundOp(const QString& pageId, Background background)
{
    pb::Op op = opFor(pageId);
    op.mutable_set_page_background()->set_background(static_cast<pb::PageBackground>(backgroundToProtocol(background)));
    return op;
}

pb::Op addPageOp(const QString& pageId, int idx, std::optional<Background> background)
{
    pb::Op op = opFor(pageId);
    pb::AddPage* add = op.mutable_add_page();
    add->set_page_id(sstr(pageId));
    // idx is unsigned on the wire, so a negative index is sent as 0.
    add->set_idx(static_cast<std::uint32_t>(std::max(0, idx)));
    // Without a background the page gets UNSPECIFIED.
    add->set_background(background ? static_cast<pb::PageBackground>(backgroundToProtocol(*background))
                                   : pb::PAGE_BACKGROUND_UNSPECIFIED);
    return op;
}

pb::Op addLinkedPageOp(const QString& pageId, int idx, const QString& sourceBoardId,
    const QString& sourcePageId, std::optional<Background> background)
{
    // Reuses addPageOp and then attaches the link to the same AddPage message.
    pb::Op op = addPageOp(pageId, idx, background);
    pb::PageLink* link = op.mutable_add_page()->mutable_link();
    link->set_board_id(sstr(sourceBoardId));
    link->set_page_id(sstr(sourcePageId));
    return op;
}

pb::Op deletePageOp(const QString& pageId)
{
    pb::Op op = opFor(pageId);
    op.mutable_delete_page()->set_page_id(sstr(pageId));
    return op;
}

pb::Op setCurrentPageOp(const QString& pageId)
{
    // There is no opFor here. The op's own page_id stays empty, and the page goes only inside
    // SetCurrentPage.
    pb::Op op;
    op.mutable_set_current_page()->set_page_id(sstr(pageId));
    return op;
}

pb::Op setPermissionOp(const std::set<QString>& writers, bool autoWrite, const std::optional<PermDelta>& delta)
{
    pb::Op op;
    pb::SetPermission* set = op.mutable_set_permission();
    for (const QString& uid : writers)
        set->add_writers(sstr(uid));
    set->set_writers_auto(autoWrite);
    // The writers list is always the full set. The add and remove lists are sent only when a delta
    // is given.
    if (delta) {
        for (const QString& uid : delta->add)
            set->add_add(sstr(uid));
        for (const QString& uid : delta->remove)
            set->add_remove(sstr(uid));
    }
    return op;
}

pb::Op setBoardOptionsOp(const BoardOptionsPatch& patch)
{
    pb::Op op;
    pb::SetBoardOptions* set = op.mutable_set_board_options();
    // Each option is written only when it is present, so the has_ fields show which options the
    // patch carries. mathFamily is cast straight to the enum, so 0 becomes UNSPECIFIED.
    if (patch.showAuthors)
        set->set_show_authors(*patch.showAuthors);
    if (patch.spotlightSound)
        set->set_spotlight_sound(*patch.spotlightSound);
    if (patch.readAloud)
        set->set_read_aloud(*patch.readAloud);
    if (patch.mathFamily)
        set->set_math_family(static_cast<pb::SubjectFamily>(*patch.mathFamily));
    return op;
}

pb::Op setBoardVisibleOp(bool visible)
{
    pb::Op op;
    op.mutable_set_board_visible()->set_visible(visible);
    return op;
}

pb::Op transformObjectsOp(const QString& pageId, const QStringList& ids, const IntTransform& t)
{
    pb::Op op = opFor(pageId);
    pb::TransformObjects* set = op.mutable_transform_objects();
    for (const QString& id : ids)
        set->add_ids(sstr(id));
    // Each field is clamped into int32 range. scale is clamped to [0, TRANSFORM_SCALE_MAX] before
    // the unsigned cast, so a negative scale is sent as 0.
    set->set_a(clampToInt32(t.a));
    set->set_b(clampToInt32(t.b));
    set->set_c(clampToInt32(t.c));
    set->set_d(clampToInt32(t.d));
    set->set_e(clampToInt32(t.e));
    set->set_f(clampToInt32(t.f));
    set->set_rotation(clampToInt32(t.rotation));
    set->set_scale(static_cast<std::uint32_t>(std::clamp<std::int64_t>(t.scale, 0, TRANSFORM_SCALE_MAX)));
    return op;
}

pb::Op setViewOp(const QString& pageId, const PageView& view, std::uint64_t sentMs)
{
    pb::Op op = opFor(pageId);
    pb::SetView* set = op.mutable_set_view();
    set->mutable_view()->set_x(view.x);
    set->mutable_view()->set_y(view.y);
    set->mutable_view()->set_zoom(view.zoom);
    set->set_sent_ms(sentMs);
    return op;
}

pb::Op setViewLockOp(bool locked)
{
    pb::Op op;
    op.mutable_set_view_lock()->set_locked(locked);
    return op;
}

pb::Op setStageSourceOp(const StageSource& source)
{
    pb::Op op;
    pb::SetStageSource* set = op.mutable_set_stage_source();
    // When a share id is given it wins, and the board id is not written. The tests show these two
    // fields select the message's source case.
    if (!source.shareId.isEmpty())
        set->set_share_id(sstr(source.shareId));
    else
        set->set_board_id(sstr(source.boardId));
    return op;
}

pb::Op setPlaybackOp(const QString& tabBoardId, bool playing, double positionMs)
{
    pb::Op op;
    pb::SetPlayback* set = op.mutable_set_playback();
    set->set_board_id(sstr(tabBoardId));
    set->set_state(playing ? pb::PLAYBACK_STATE_PLAYING : pb::PLAYBACK_STATE_PAUSED);
    // Rounds half up, then raises negatives to 0. For example, 1234.5 gives 1235 and −40 gives 0.
    set->set_position_ms(static_cast<std::uint64_t>(std::max<std::int64_t>(0, roundHalfUp(positionMs))));
    return op;
}

pb::Op setStageFrameOp(double x, double y, double w, double h, bool maximised)
{
    pb::Op op;
    pb::StageFrame* frame = op.mutable_set_stage_frame()->mutable_frame();
    const std::uint32_t fx = tenThousandths(x), fy = tenThousandths(y);
    frame->set_x(fx);
    frame->set_y(fy);
    // The width is limited so that x + w ≤ 10000. With x 0.8 and w 0.5, this gives 8000 and
    // min(5000, 2000). fx is at most 10000, so the subtraction cannot wrap.
    frame->set_w(std::min(tenThousandths(w), 10000 - fx));
    frame->set_h(std::min(tenThousandths(h), 10000 - fy));
    frame->set_maximized(maximised);
    return op;
}

pb::Op setShowcaseOp(const std::optional<ShowcaseCmd>& command)
{
    pb::Op op;
    pb::SetShowcase* set = op.mutable_set_showcase();
    // nullopt still selects the SetShowcase kind, but leaves the message empty.
    if (command) {
        set->set_workspace_id(sstr(command->workspaceId));
        set->set_page_id(sstr(command->pageId));
        set->set_show_name(command->showName);
        set->set_owner_locked(command->ownerLocked);
    }
    return op;
}

std::vector<pb::Op> restorePropsOps(const QString& pageId, const std::map<QString, BProps>& before,
    const std::map<QString, BProps>& after)
{
    std::vector<pb::Op> ops;
    // One op is built per id in `before`, in map order. Ids found only in `after` get no op.
    for (const auto& [id, props] : before) {
        BProps restored = props;
        const auto now = after.find(id);
        // A missing rotation carries no value on the wire. So the rotation is set to 0 only when
        // the object had none before and has one after. Ids absent from `after` are restored as
        // they were.
        if (!restored.rotation && now != after.end() && now->second.rotation)
            restored.rotation = 0;
        ops.push_back(setPropsOp(pageId, id, restored));
    }
    return ops;
}

} // namespace vl::board
