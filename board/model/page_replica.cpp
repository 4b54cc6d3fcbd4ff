/*
 * Keeps two copies of one page: `confirmed_`, in server order, and `view_`, which is the confirmed
 * state with this device's pending ops replayed on top. `local` applies an op straight to the view
 * and queues it with its context. `remote` applies a log op to the confirmed copy and drops the
 * matching pending op by op id. `reject` drops a pending op without applying it. Both then rebuild
 * only the touched objects: each is reset from the confirmed copy and every pending op is replayed
 * on it in order. Page-level ops touch no object, so background and view are rebuilt separately.
 */
#include "board/model/page_replica.h"

#include "board/model/wire_strings.h"

#include <algorithm>

namespace vl::board {

namespace {
bool isPageLevel(pb::Op::KindCase kind)
{
    // These two kinds carry no object id, so `touchedIds` returns an empty set for them. They are
    // restored through `rebuildPageFields` instead.
    return kind == pb::Op::kSetPageBackground || kind == pb::Op::kSetView;
}
} // namespace

QSet<QString> touchedIds(const pb::Op& op, const PageState& page)
{
    QSet<QString> ids;
    switch (op.kind_case()) {
    case pb::Op::kAddObject:
        ids.insert(qstr(op.add_object().object().id()));
        break;
    case pb::Op::kSetProps:
        ids.insert(qstr(op.set_props().id()));
        break;
    case pb::Op::kDelete:
        ids.insert(qstr(op.delete_().id()));
        break;
    case pb::Op::kReorder:
        ids.insert(qstr(op.reorder().id()));
        break;
    case pb::Op::kTextLock:
        ids.insert(qstr(op.text_lock().id()));
        break;
    case pb::Op::kTransformObjects:
        for (const std::string& id : op.transform_objects().ids())
            ids.insert(qstr(id));
        break;
    case pb::Op::kClearPage: {
        const pb::ClearPage& clear = op.clear_page();
        // Unspecified scope counts as a full clear. The ids come from the page passed in at call
        // time, so clearing an empty page touches nothing.
        if (clear.scope() == pb::CLEAR_SCOPE_UNSPECIFIED || clear.scope() == pb::CLEAR_SCOPE_ALL) {
            for (const auto& [id, object] : page.objects)
                ids.insert(id);
        } else {
            for (const std::string& id : clear.object_ids())
                ids.insert(qstr(id));
        }
        break;
    }
    default:
        break;
    }
    return ids;
}

void applyOpToObject(PageState& page, const pb::Op& op, const QString& id, const ApplyContext& context)
{
    // The replay reuses the page's own current seq rather than a seq from the log.
    const std::uint64_t seq = page.seq;
    switch (op.kind_case()) {
    case pb::Op::kTransformObjects: {
        const auto& ids = op.transform_objects().ids();
        if (std::find(ids.begin(), ids.end(), id.toStdString()) == ids.end())
            return;
        // The copy is narrowed to this id alone. Otherwise rebuilding one id would transform the
        // other listed objects again, although they were never reset from the confirmed copy.
        pb::Op one = op;
        one.mutable_transform_objects()->clear_ids();
        one.mutable_transform_objects()->add_ids(id.toStdString());
        applyOp(page, one, seq, context);
        return;
    }
    case pb::Op::kClearPage:
        // A full clear sent through `applyOp` would wipe every object, including ones not reset in
        // this pass. Only this object and its lock are erased instead.
        if (touchedIds(op, page).contains(id)) {
            page.objects.erase(id);
            page.locks.erase(id);
            page.lockAt.erase(id);
        }
        return;
    default:
        // For example, a SetProps for another id is skipped, so only the object being rebuilt
        // changes.
        if (touchedIds(op, page).contains(id))
            applyOp(page, op, seq, context);
        return;
    }
}

PageReplica::PageReplica(PageState confirmed)
    : confirmed_(std::move(confirmed))
    , view_(confirmed_)
{
}

std::vector<pb::Op> PageReplica::pendingOps() const
{
    std::vector<pb::Op> ops;
    ops.reserve(pending_.size());
    for (const Pending& pending : pending_)
        ops.push_back(pending.op);
    return ops;
}

PageChange PageReplica::local(const pb::Op& op, const ApplyContext& context)
{
    // The context is stored so that later replays use the same uid and time as this first apply.
    pending_.push_back({op, context});
    return applyOp(view_, op, view_.seq, context);
}

QSet<QString> PageReplica::remote(std::uint64_t seq, const pb::Op& op, const ApplyContext& context)
{
    // Objects touched before the op (a full clear) and after it (an add) are both rebuilt.
    QSet<QString> ids = touchedIds(op, confirmed_);
    applyOp(confirmed_, op, seq, context);
    ids.unite(touchedIds(op, confirmed_));
    // An echo is recognised only by op id, so an op without one is never matched to a pending op.
    if (!op.op_id().empty()) {
        const auto own = std::find_if(pending_.begin(), pending_.end(),
            [&](const Pending& p) { return p.op.op_id() == op.op_id(); });
        if (own != pending_.end()) {
            // The pending op's own objects are rebuilt as well, since a canonical echo may touch
            // different objects than the optimistic one did.
            ids.unite(touchedIds(own->op, view_));
            // Removing it before `rebuild` keeps the op from counting twice: once in `confirmed_`
            // and again as a replayed pending op.
            pending_.erase(own);
        }
    }
    view_.seq = confirmed_.seq;
    rebuild(ids);
    if (isPageLevel(op.kind_case()))
        rebuildPageFields();
    return ids;
}

QSet<QString> PageReplica::reject(const QString& opId)
{
    const auto it = std::find_if(pending_.begin(), pending_.end(),
        [&](const Pending& p) { return qstr(p.op.op_id()) == opId; });
    // An unknown id, already confirmed or already rejected, rebuilds nothing and returns an empty
    // set.
    if (it == pending_.end())
        return {};
    // The ids and kind are read before `erase` invalidates `it`.
    const QSet<QString> ids = touchedIds(it->op, view_);
    const bool pageLevel = isPageLevel(it->op.kind_case());
    pending_.erase(it);
    rebuild(ids);
    if (pageLevel)
        rebuildPageFields();
    return ids;
}

void PageReplica::rebuild(const QSet<QString>& ids)
{
    for (const QString& id : ids) {
        const auto confirmed = confirmed_.objects.find(id);
        if (confirmed != confirmed_.objects.end())
            view_.objects[id] = confirmed->second;
        else
            view_.objects.erase(id);
        const auto lock = confirmed_.locks.find(id);
        if (lock != confirmed_.locks.end()) {
            view_.locks[id] = lock->second;
            // The lock time is copied with the holder, so `lockHolder` computes the same age in
            // both copies.
            view_.lockAt[id] = confirmed_.lockAt[id];
        } else {
            view_.locks.erase(id);
            view_.lockAt.erase(id);
        }
        // Pending ops replay oldest first, matching the order in which `local` applied them.
        for (const Pending& pending : pending_)
            applyOpToObject(view_, pending.op, id, pending.context);
    }
}

void PageReplica::rebuildPageFields()
{
    // The page fields are reset from the confirmed copy, then only page-level pending ops are
    // replayed on them, in order.
    view_.background = confirmed_.background;
    view_.view = confirmed_.view;
    for (const Pending& pending : pending_) {
        if (isPageLevel(pending.op.kind_case()))
            applyOp(view_, pending.op, view_.seq, pending.context);
    }
}

} // namespace vl::board
