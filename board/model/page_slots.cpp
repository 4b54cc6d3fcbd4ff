/*
 * Holds a board's pages as slots. Deletion is soft, and order comes from `idx`, with ties broken
 * by id. `applyAddPage` and `applyDeletePage` keep that order. Each slot runs a load cycle:
 * `beginLoad` moves Idle to Loading, then `pageFromSnapshot`, repeated `applyCatchUp` calls and
 * `finishLoad` move it to Ready. `failLoad` moves it to Error, and `retryLoad` returns it to Idle.
 * While a slot is loading, `deliverOp` buffers incoming ops with their seq. `finishLoad` later
 * replays only those above the loaded page's seq.
 */
#include "board/model/page_slots.h"

#include "board/model/wire_strings.h"

#include <algorithm>

namespace vl::board {

namespace {
// Moves every live page other than `except` with idx ≥ `from` by `by`.
void shift(std::vector<PageSlot>& pages, int from, int by, const QString& except)
{
    for (PageSlot& slot : pages) {
        // Deleted pages and the page being inserted keep their `idx`.
        if (!slot.deleted && slot.id != except && slot.idx >= from)
            slot.idx += by;
    }
}

void overwrite(PageSlot& slot, const pb::AddPage& add)
{
    // Position and liveness are always set. Every other field changes only when the wire value is
    // non-empty, non-zero or specified, so a default value means "not carried".
    slot.idx = static_cast<int>(add.idx());
    slot.deleted = false;
    if (add.assigned())
        slot.assigned = true;
    if (!add.title().empty())
        slot.title = qstr(add.title());
    if (add.background() != pb::PAGE_BACKGROUND_UNSPECIFIED)
        slot.background = backgroundFromProtocol(add.background());
    if (!add.background_asset_id().empty())
        slot.bgKey = backgroundKeyFor(slot.id);
    if (add.due_at_ms() != 0)
        slot.dueAtMs = static_cast<std::int64_t>(add.due_at_ms());
    if (!add.broadcast_id().empty())
        slot.broadcastId = qstr(add.broadcast_id());
    if (add.has_link()) {
        // An existing link is updated in place, so a zero `source_idx` keeps the earlier value.
        PageLinkInfo link = slot.link.value_or(PageLinkInfo{});
        link.boardId = qstr(add.link().board_id());
        link.pageId = qstr(add.link().page_id());
        if (add.link().source_idx() != 0)
            link.sourceIdx = static_cast<int>(add.link().source_idx());
        slot.link = link;
    }
    if (!add.share_id().empty())
        slot.shareId = qstr(add.share_id());
    if (add.source_idx() != 0)
        slot.sourceIdx = static_cast<int>(add.source_idx());
}
} // namespace

QString backgroundKeyFor(const QString& pageId)
{
    return QStringLiteral("bg:") + pageId;
}

std::vector<const PageSlot*> livePages(const std::vector<PageSlot>& pages)
{
    std::vector<const PageSlot*> live;
    for (const PageSlot& slot : pages) {
        if (!slot.deleted)
            live.push_back(&slot);
    }
    std::sort(live.begin(), live.end(), [](const PageSlot* a, const PageSlot* b) {
        return a->idx != b->idx ? a->idx < b->idx : a->id < b->id;
    });
    return live;
}

PageSlot* findSlot(std::vector<PageSlot>& pages, const QString& id)
{
    const auto it = std::find_if(pages.begin(), pages.end(), [&](const PageSlot& s) { return s.id == id; });
    return it == pages.end() ? nullptr : &*it;
}

void applyAddPage(std::vector<PageSlot>& pages, const pb::AddPage& add)
{
    const QString id = qstr(add.page_id());
    // An add without a page id is ignored.
    if (id.isEmpty())
        return;
    const int idx = static_cast<int>(add.idx());
    PageSlot* slot = findSlot(pages, id);
    if (slot && !slot->deleted) {
        // Take the page out of the order first: its own earlier insertion is undone.
        shift(pages, slot->idx + 1, -1, id);
    }
    // Example: pages a0, b1. The optimistic x at 1 gives x1, b2. A foreign y at 1 gives y1, x2,
    // b3. The echo of x at 1 first closes x's gap (b3→2), then shifts from 1 (y→2, b→3) and sets x
    // to 1, giving a, x, y, b.
    shift(pages, idx, +1, id);
    if (!slot) {
        // `slot` is null here, so no earlier pointer into `pages` is held across the `push_back`.
        pages.push_back(PageSlot{});
        slot = &pages.back();
        slot->id = id;
    }
    overwrite(*slot, add);
}

QString applyDeletePage(std::vector<PageSlot>& pages, const QString& pageId)
{
    // Neighbours are taken from the live order before the mark, so the deleted page can still be
    // located. Other pages keep their `idx`.
    const std::vector<const PageSlot*> live = livePages(pages);
    const auto at = std::find_if(live.begin(), live.end(), [&](const PageSlot* s) { return s->id == pageId; });
    QString next;
    // An unknown or already deleted page yields an empty result, though a known slot is still
    // marked.
    if (at != live.end()) {
        if (at != live.begin())
            next = (*(at - 1))->id;
        else if (at + 1 != live.end())
            next = (*(at + 1))->id;
    }
    if (PageSlot* slot = findSlot(pages, pageId))
        slot->deleted = true;
    return next;
}

OpRoute routeOp(const PageSlot& slot, std::uint64_t seq, bool ownEcho)
{
    // Idle and Error slots fall to the default and ignore the op. A Ready slot without a state
    // ignores it too.
    switch (slot.load) {
    case LoadState::Loading:
        return OpRoute::Buffer;
    case LoadState::Ready:
        if (slot.state && shouldApply(*slot.state, seq, ownEcho))
            return OpRoute::Apply;
        return OpRoute::Ignore;
    default:
        return OpRoute::Ignore;
    }
}

std::optional<PageChange> deliverOp(PageSlot& slot, const pb::Op& op, std::uint64_t seq, bool ownEcho,
    const ApplyContext& context)
{
    switch (routeOp(slot, seq, ownEcho)) {
    case OpRoute::Apply:
        return applyOp(*slot.state, op, seq, context);
    case OpRoute::Buffer:
        // Buffering keeps the op's seq so that `finishLoad` can drop ops the loaded page already
        // holds.
        slot.buffer.push_back({seq, op, context});
        return std::nullopt;
    case OpRoute::Ignore:
        return std::nullopt;
    }
    return std::nullopt;
}

bool beginLoad(PageSlot& slot)
{
    if (slot.load != LoadState::Idle)
        return false;
    slot.load = LoadState::Loading;
    // The buffer is emptied so that ops from an earlier attempt are not replayed.
    slot.buffer.clear();
    return true;
}

PageState pageFromSnapshot(const pb::PageSnapshot& snapshot, const PageSlot& slot, std::map<QString, QString>* owners)
{
    PageState page;
    page.seq = snapshot.seq();
    page.bg = slot.bgKey;
    page.background = slot.background;
    // A zero zoom is treated as no view, which leaves the page set to fit.
    if (snapshot.has_view() && snapshot.view().zoom() != 0)
        page.view = PageView{snapshot.view().x(), snapshot.view().y(), snapshot.view().zoom()};
    for (const pb::BoardObject& raw : snapshot.objects()) {
        BObject object = objectFromWire(raw);
        if (owners)
            (*owners)[object.id] = qstr(raw.uid());
        // The id is copied before `object` is moved into the map.
        const QString id = object.id;
        page.objects[id] = std::move(object);
    }
    return page;
}

std::optional<std::uint64_t> applyCatchUp(PageState& page, const pb::GetOpsResponse& response, int requestsDone,
    std::int64_t nowMs, std::vector<PageChange>* changes)
{
    // `last` follows the highest seq seen, including skipped ops, so the next `since` never moves
    // backwards.
    std::uint64_t last = page.seq;
    for (const pb::BoardOp& boardOp : response.ops()) {
        last = std::max<std::uint64_t>(last, boardOp.seq());
        if (boardOp.seq() <= page.seq)
            continue;
        PageChange change = applyOp(page, boardOp.op(), boardOp.seq(), ApplyContext{qstr(boardOp.uid()), nowMs});
        if (changes)
            changes->push_back(std::move(change));
    }
    // Example: a response with `more` set and one op at seq 9 returns 9. The same response returns
    // none once `requestsDone` reaches `CATCHUP_REQUESTS_MAX`.
    if (!response.more() || response.ops_size() == 0 || requestsDone >= CATCHUP_REQUESTS_MAX)
        return std::nullopt;
    return last;
}

std::vector<PageChange> finishLoad(PageSlot& slot, PageState page)
{
    std::vector<PageChange> changes;
    for (BufferedOp& buffered : slot.buffer) {
        // Ops at or below the page seq are already reflected by the snapshot and catch-up, so only
        // newer ones are applied.
        if (buffered.seq > page.seq)
            changes.push_back(applyOp(page, buffered.op, buffered.seq, buffered.context));
    }
    slot.buffer.clear();
    // The slot's background follows the loaded page, which may have been changed by replayed ops.
    slot.background = page.background;
    slot.state = std::move(page);
    slot.load = LoadState::Ready;
    return changes;
}

void failLoad(PageSlot& slot)
{
    slot.load = LoadState::Error;
    slot.buffer.clear();
}

bool retryLoad(PageSlot& slot)
{
    // Only a failed slot can be reset; any other state returns false and stays as it is.
    if (slot.load != LoadState::Error)
        return false;
    slot.load = LoadState::Idle;
    return true;
}

} // namespace vl::board
