/*
 * Applies one wire operation to a page's in-memory state: its objects keyed by id, text locks with
 * their holder and time, background, view and highest seen sequence number. shouldApply decides
 * whether an op reaches applyOp: the sender's own echo always does, any other op only when its seq
 * is above page.seq, which applyOp raises on every call, even when the op changes nothing. applyOp
 * mutates the page in place and returns a PageChange giving the kind of change, the affected ids,
 * the objects a clear removed and, for transforms, each object's props from before. mergeProps is
 * the partial-update path for property edits.
 */
#include "board/model/apply_op.h"

#include "board/model/transform.h"
#include "board/model/wire_strings.h"

#include <algorithm>
#include <set>

namespace vl::board {

namespace {
// Applies a flag only when the wire message carries it; true is stored as true and false as no
// value, so has = true with value = false clears the field.
void putOne(std::optional<bool>& field, bool has, bool value)
{
    if (has)
        field = value ? std::optional<bool>(true) : std::nullopt;
}

IntTransform transformOf(const pb::TransformObjects& t)
{
    return IntTransform{t.a(), t.b(), t.c(), t.d(), t.e(), t.f(), t.rotation(), t.scale()};
}

void removeLock(PageState& page, const QString& id)
{
    page.locks.erase(id);
    page.lockAt.erase(id);
}
} // namespace

// Overwrites only the fields the incoming props carry; anything absent keeps its stored value.
void mergeProps(BProps& stored, const pb::ObjectProps& p)
{
    // Converting the incoming props once gives the same per-field values propsFromWire keeps.
    const BProps in = propsFromWire(p);
    if (p.has_color())
        stored.color = in.color;
    if (p.has_size())
        stored.size = in.size;
    if (p.has_box())
        stored.box = in.box;
    if (p.has_text())
        stored.text = in.text;
    if (p.has_font_size())
        stored.fontSize = in.fontSize;
    if (p.has_asset_id())
        stored.assetId = in.assetId;
    // Points and ink are taken only when the incoming list is non-empty, so an empty list cannot
    // clear them.
    if (p.points_size() > 0)
        stored.points = in.points;
    if (p.has_rotation())
        stored.rotation = in.rotation;
    if (p.has_locked())
        stored.locked = in.locked;
    putOne(stored.trace, p.has_trace(), p.trace());
    putOne(stored.dashed, p.has_dashed(), p.dashed());
    if (p.has_brush())
        stored.brush = in.brush;
    if (!p.ink().empty())
        stored.ink = in.ink;
    putOne(stored.bold, p.has_bold(), p.bold());
    putOne(stored.italic, p.has_italic(), p.italic());
    // Text is merged before this check, so runs that no longer fit newly set text are dropped.
    // Incoming runs always replace the stored ones.
    if (p.has_runs())
        stored.runs = in.runs;
    else if (stored.runs && !runsMatchText(*stored.runs, stored.text.value_or(QString())))
        stored.runs.reset();
}

bool shouldApply(const PageState& page, std::uint64_t seq, bool ownEcho)
{
    // The sender's own echo is accepted whatever its seq; any other op must be strictly newer, so
    // a repeated or older seq is refused.
    return ownEcho || seq > page.seq;
}

PageChange applyOp(PageState& page, const pb::Op& op, std::uint64_t seq, const ApplyContext& context)
{
    // Raised before the op is looked at, so even an op that changes nothing advances the page's
    // seq.
    page.seq = std::max(page.seq, seq);
    PageChange change;
    switch (op.kind_case()) {
    case pb::Op::kAddObject: {
        BObject object = objectFromWire(op.add_object().object());
        const QString id = object.id;
        // An add whose id already exists replaces the stored object.
        page.objects[id] = std::move(object);
        change.kind = ChangeKind::Add;
        change.ids = {id};
        change.ownerUid = qstr(op.add_object().object().uid());
        break;
    }
    case pb::Op::kSetProps: {
        const QString id = qstr(op.set_props().id());
        const auto it = page.objects.find(id);
        // An unknown id leaves the page untouched and returns the change as first built.
        if (it == page.objects.end())
            break;
        mergeProps(it->second.props, op.set_props().props());
        // Any property edit also releases a text lock held on that object.
        removeLock(page, id);
        change.kind = ChangeKind::Props;
        change.ids = {id};
        break;
    }
    case pb::Op::kDelete: {
        const QString id = qstr(op.delete_().id());
        // erase returns the number removed; 0 means the id was unknown and nothing is reported.
        if (page.objects.erase(id) == 0)
            break;
        removeLock(page, id);
        change.kind = ChangeKind::Delete;
        change.ids = {id};
        break;
    }
    case pb::Op::kReorder: {
        const QString id = qstr(op.reorder().id());
        const auto it = page.objects.find(id);
        if (it == page.objects.end())
            break;
        // Only the ordering key changes; the object's props stay as they were.
        it->second.zKey = qstr(op.reorder().z_key());
        change.kind = ChangeKind::Reorder;
        change.ids = {id};
        break;
    }
    case pb::Op::kClearPage: {
        const pb::ClearPage& clear = op.clear_page();
        change.kind = ChangeKind::Clear;
        // An unspecified scope is treated as a full clear. The objects are moved into the change
        // so the caller still has them after the map is emptied.
        if (clear.scope() == pb::CLEAR_SCOPE_UNSPECIFIED || clear.scope() == pb::CLEAR_SCOPE_ALL) {
            for (auto& [id, object] : page.objects)
                change.removed.push_back(std::move(object));
            page.objects.clear();
            page.locks.clear();
            page.lockAt.clear();
            break;
        }
        // Only the ids the server lists: a student's stroke still queued is never inferred as cleared.
        change.partial = true;
        for (const std::string& raw : clear.object_ids()) {
            const QString id = qstr(raw);
            const auto it = page.objects.find(id);
            if (it == page.objects.end())
                continue;
            change.removed.push_back(std::move(it->second));
            page.objects.erase(it);
            removeLock(page, id);
        }
        break;
    }
    case pb::Op::kRestore:
        // Only the cleared seq is reported; this op leaves the page itself unchanged.
        change.kind = ChangeKind::Restore;
        change.clearSeq = op.restore().clear_seq();
        break;
    case pb::Op::kSetPageBackground:
        page.background = backgroundFromProtocol(op.set_page_background().background());
        change.kind = ChangeKind::Background;
        break;
    case pb::Op::kTextLock: {
        const QString id = qstr(op.text_lock().id());
        change.kind = ChangeKind::Lock;
        change.ids = {id};
        // A lock records its holder and time, replacing any earlier holder. An unlock only takes
        // effect when the sender holds the lock, but either way a Lock change naming the id is
        // returned.
        if (op.text_lock().lock()) {
            page.locks[id] = context.senderUid;
            page.lockAt[id] = context.nowMs;
        } else {
            const auto holder = page.locks.find(id);
            if (holder != page.locks.end() && holder->second == context.senderUid)
                removeLock(page, id);
        }
        break;
    }
    case pb::Op::kTransformObjects: {
        const pb::TransformObjects& raw = op.transform_objects();
        change.kind = ChangeKind::Transform;
        const IntTransform t = transformOf(raw);
        // An invalid transform returns a Transform change with no ids and leaves every object as
        // it was.
        if (!isValid(t))
            break;
        std::set<QString> seen;
        int done = 0;
        // Unknown and repeated ids are skipped and not counted toward the cap. With ids a, a, x
        // (unknown), b, only a and b are transformed, and done ends at 2.
        for (const std::string& rawId : raw.ids()) {
            if (done >= TRANSFORM_IDS_MAX)
                break;
            const QString id = qstr(rawId);
            const auto it = page.objects.find(id);
            if (it == page.objects.end() || !seen.insert(id).second)
                continue;
            ++done;
            // The props from before the transform are kept in the change, keyed by id.
            change.before[id] = it->second.props;
            it->second.props = transformProps(it->second.type, it->second.props, t);
            change.ids.push_back(id);
        }
        break;
    }
    case pb::Op::kSetView: {
        const pb::PageView& view = op.set_view().view();
        // A zoom of 0 removes the stored view instead of setting one.
        if (view.zoom() != 0)
            page.view = PageView{view.x(), view.y(), view.zoom()};
        else
            page.view.reset();
        change.kind = ChangeKind::View;
        break;
    }
    // An unknown op kind changes nothing except the seq already raised above.
    default:
        break;
    }
    return change;
}

} // namespace vl::board
