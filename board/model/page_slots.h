#pragma once
// The pages of a board as the engine holds them: order, page ops, and lazy loading with the ops
// buffered meanwhile.
#include "board/model/apply_op.h"
#include "board/model/background.h"
#include "board/model/page_state.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vl::board {

enum class LoadState { Idle, Loading, Ready, Error };

// A solve-on-the-board page made from a slide.
struct PageLinkInfo {
    QString boardId;
    QString pageId;
    int sourceIdx = 0;
    QString slideThumb;
    friend bool operator==(const PageLinkInfo&, const PageLinkInfo&) = default;
};

struct BufferedOp {
    std::uint64_t seq = 0;
    pb::Op op;
    ApplyContext context;
};

struct PageSlot {
    QString id;
    int idx = 0;
    bool deleted = false;
    QString thumb;
    LoadState load = LoadState::Idle;
    bool assigned = false;
    QString title;
    Background background = Background::Plain;
    QString broadcastId;
    std::int64_t dueAtMs = 0;
    std::int64_t doneAtMs = 0;
    bool doneLate = false;
    bool withdrawn = false;
    int sourceIdx = 0;
    std::optional<PageLinkInfo> link;
    QString shareId;
    std::optional<double> ratio;
    bool thumbWait = false;
    std::optional<PageState> state;
    std::vector<BufferedOp> buffer;
    // Key of the locked background image ("bg:" + page id), empty when none.
    QString bgKey;
};

// The image key of a page whose record has a background image URL.
QString backgroundKeyFor(const QString& pageId);

// Live pages ordered by idx, then id.
std::vector<const PageSlot*> livePages(const std::vector<PageSlot>& pages);
PageSlot* findSlot(std::vector<PageSlot>& pages, const QString& id);

// Inserts the page at `idx`, every other live page at or after it moving up by one. A page already
// known is revived with only the fields the op carries; a live one (this device's optimistic page
// coming back) is first taken out of the order, so the canonical position is not shifted twice.
void applyAddPage(std::vector<PageSlot>& pages, const pb::AddPage& add);
// Marks the page deleted. Returns the page that should become current if it was the current or
// viewed page: the nearest live page before it, else after it; empty when none is left.
QString applyDeletePage(std::vector<PageSlot>& pages, const QString& pageId);

inline constexpr int CATCHUP_PAGE_OPS = 500;
inline constexpr int CATCHUP_REQUESTS_MAX = 50;

enum class OpRoute { Apply, Buffer, Ignore };
// Loaded pages apply ops above their seq (and this device's echoes); loading pages buffer;
// pages not loaded ignore (their snapshot will hold the op).
OpRoute routeOp(const PageSlot& slot, std::uint64_t seq, bool ownEcho);

// Applies, buffers or ignores an op for the slot; the change when applied.
std::optional<PageChange> deliverOp(PageSlot& slot, const pb::Op& op, std::uint64_t seq, bool ownEcho,
    const ApplyContext& context = {});

// idle → loading; false when the slot is not idle.
bool beginLoad(PageSlot& slot);
// The page state of a fetched snapshot: its seq, objects and view, the slot's locked background key
// and background. Owners of the objects go to `owners` when given.
PageState pageFromSnapshot(const pb::PageSnapshot& snapshot, const PageSlot& slot,
    std::map<QString, QString>* owners = nullptr);

// Applies one page of catch-up ops (those above the page seq). Returns the `since` of the next
// request, or none when the catch-up is over (no more, an empty page, or the request limit).
std::optional<std::uint64_t> applyCatchUp(PageState& page, const pb::GetOpsResponse& response, int requestsDone,
    std::int64_t nowMs, std::vector<PageChange>* changes = nullptr);

// Applies the buffered ops above the page seq, stores the page, takes its background, marks the
// slot ready.
std::vector<PageChange> finishLoad(PageSlot& slot, PageState page);
// A failed load: error, buffer dropped.
void failLoad(PageSlot& slot);
// error → idle, so the page loads again.
bool retryLoad(PageSlot& slot);

} // namespace vl::board
