/*
 * Tests the page-slot helpers: ordering, shifting on add, convergence of concurrent adds,
 * field-wise revival, choosing the neighbour on delete, and the lazy-load cycle. `slot` builds a
 * bare slot, and `order` renders the live order as comma-joined ids.
 */
#include "board/model/page_slots.h"

#include "board/model/op_builders.h"

#include <gtest/gtest.h>

namespace vl::board {
namespace {

PageSlot slot(const char* id, int idx, bool deleted = false)
{
    PageSlot s;
    s.id = QString::fromLatin1(id);
    s.idx = idx;
    s.deleted = deleted;
    return s;
}

QString order(const std::vector<PageSlot>& pages)
{
    QStringList ids;
    for (const PageSlot* s : livePages(pages))
        ids.push_back(s->id);
    return ids.join(QLatin1Char(','));
}

pb::AddPage addPage(const char* id, int idx)
{
    return addPageOp(QString::fromLatin1(id), idx).add_page();
}

TEST(PageSlots, ListedByIdxThenIdWithoutDeleted)
{
    const std::vector<PageSlot> pages = {slot("c", 1), slot("b", 1), slot("a", 2), slot("x", 0, true)};
    // b and c share idx 1 and sort by id; the deleted x is left out.
    EXPECT_EQ(order(pages), QStringLiteral("b,c,a"));
}

TEST(PageSlots, AddPageShiftsLaterPages)
{
    std::vector<PageSlot> pages = {slot("a", 0), slot("b", 1), slot("gone", 1, true)};
    applyAddPage(pages, addPage("n", 1));
    EXPECT_EQ(order(pages), QStringLiteral("a,n,b"));
    EXPECT_EQ(findSlot(pages, QStringLiteral("b"))->idx, 2);
    EXPECT_EQ(findSlot(pages, QStringLiteral("gone"))->idx, 1) << "deleted pages do not move";
}

TEST(PageSlots, TwoDevicesAddAtTheSameIndexConverge)
{
    // Server order: Y (other device, seq 10) then X (ours, seq 11), both at idx 1.
    std::vector<PageSlot> server = {slot("a", 0), slot("b", 1)};
    applyAddPage(server, addPage("y", 1));
    // On the server, y at 1 moves b to 2; then x at 1 moves y to 2 and b to 3.
    applyAddPage(server, addPage("x", 1));

    std::vector<PageSlot> ours = {slot("a", 0), slot("b", 1)};
    applyAddPage(ours, addPage("x", 1)); // optimistic
    applyAddPage(ours, addPage("y", 1)); // the other device's op
    // The echo first takes x out of the order, then reinserts it, so y and b move up only once.
    applyAddPage(ours, addPage("x", 1)); // our echo: no double shift

    std::vector<PageSlot> theirs = {slot("a", 0), slot("b", 1)};
    applyAddPage(theirs, addPage("y", 1));
    // y's echo undoes and redoes its own shift, leaving b at 2. Adding x at 1 then moves y to 2
    // and b to 3.
    applyAddPage(theirs, addPage("y", 1)); // their own echo
    applyAddPage(theirs, addPage("x", 1));

    EXPECT_EQ(order(server), QStringLiteral("a,x,y,b"));
    EXPECT_EQ(order(ours), order(server));
    EXPECT_EQ(order(theirs), order(server));
}

TEST(PageSlots, AddPageRevivesAndOverwritesOnlyCarriedFields)
{
    PageSlot known = slot("p", 0, true);
    known.title = QStringLiteral("Bài 1");
    known.background = Background::Grid;
    std::vector<PageSlot> pages = {slot("a", 0), known};
    pb::AddPage add = addPage("p", 1);
    add.set_due_at_ms(5000);
    // p was deleted, so the add revives it at idx 1. The title and background were not carried, so
    // both stay; the due time was carried.
    applyAddPage(pages, add);
    const PageSlot* p = findSlot(pages, QStringLiteral("p"));
    EXPECT_FALSE(p->deleted);
    EXPECT_EQ(p->title, QStringLiteral("Bài 1"));
    EXPECT_EQ(p->background, Background::Grid) << "UNSPECIFIED is not carried";
    EXPECT_EQ(p->dueAtMs, 5000);
    EXPECT_EQ(order(pages), QStringLiteral("a,p"));

    pb::AddPage linked = addLinkedPageOp(QStringLiteral("q"), 0, QStringLiteral("tab"), QStringLiteral("s3")).add_page();
    linked.mutable_link()->set_source_idx(3);
    linked.set_background_asset_id("asset");
    // Inserting q at 0 moves a to 1 and p to 2.
    applyAddPage(pages, linked);
    const PageSlot* q = findSlot(pages, QStringLiteral("q"));
    ASSERT_TRUE(q->link);
    EXPECT_EQ(q->link->sourceIdx, 3);
    EXPECT_EQ(q->bgKey, QStringLiteral("bg:q"));
    EXPECT_EQ(order(pages), QStringLiteral("q,a,p"));
}

TEST(PageSlots, DeletePageChoosesTheNearestLivePage)
{
    struct Case {
        const char* deleted;
        const char* next;
    };
    // b takes its predecessor a, and a, having none, takes b. c skips the deleted x and takes b.
    const Case cases[] = {{"b", "a"}, {"a", "b"}, {"c", "b"}};
    for (const Case& c : cases) {
        std::vector<PageSlot> pages = {slot("a", 0), slot("b", 1), slot("x", 2, true), slot("c", 3)};
        EXPECT_EQ(applyDeletePage(pages, QString::fromLatin1(c.deleted)), QString::fromLatin1(c.next)) << c.deleted;
        EXPECT_TRUE(findSlot(pages, QString::fromLatin1(c.deleted))->deleted);
    }
    std::vector<PageSlot> one = {slot("only", 0)};
    EXPECT_EQ(applyDeletePage(one, QStringLiteral("only")), QString());
}

TEST(PageSlots, LazyLoadBuffersAndCatchesUp)
{
    PageSlot s = slot("p", 0);
    s.background = Background::Dots;
    s.bgKey = QStringLiteral("bg:p");

    BObject object;
    object.id = QStringLiteral("o1");
    object.type = ObjectType::Stroke;
    object.props.points = {1, 1};

    // Not loaded: ignored (the snapshot will hold it).
    EXPECT_FALSE(deliverOp(s, addObjectOp(QStringLiteral("p"), object), 5, false));
    EXPECT_TRUE(s.buffer.empty());

    ASSERT_TRUE(beginLoad(s));
    EXPECT_FALSE(beginLoad(s)) << "one load at a time";
    BObject late = object;
    late.id = QStringLiteral("o3");
    deliverOp(s, addObjectOp(QStringLiteral("p"), late), 12, false);
    // While loading, ops are buffered whatever their seq; the filtering happens in `finishLoad`.
    deliverOp(s, deleteOp(QStringLiteral("p"), QStringLiteral("o1")), 9, false); // already in the snapshot
    EXPECT_EQ(s.buffer.size(), 2u);

    pb::PageSnapshot snapshot;
    snapshot.set_seq(8);
    *snapshot.add_objects() = objectToWire(object, QStringLiteral("ann"));
    // A non-zero zoom makes the snapshot view count.
    snapshot.mutable_view()->set_zoom(2000);
    std::map<QString, QString> owners;
    PageState page = pageFromSnapshot(snapshot, s, &owners);
    EXPECT_EQ(owners.at(QStringLiteral("o1")), QStringLiteral("ann"));
    EXPECT_EQ(page.bg, QStringLiteral("bg:p"));
    EXPECT_EQ(page.background, Background::Dots);
    EXPECT_EQ(page.view->zoom, 2000u);

    // Catch-up: ops after the snapshot, until a page says there is no more.
    pb::GetOpsResponse first;
    first.set_more(true);
    pb::BoardOp* op = first.add_ops();
    op->set_seq(9);
    *op->mutable_op() = deleteOp(QStringLiteral("p"), QStringLiteral("o1"));
    // The delete at seq 9 is above the snapshot's 8, so it is applied, and 9 becomes the next
    // `since`.
    EXPECT_EQ(applyCatchUp(page, first, 1, 0), 9u);
    EXPECT_TRUE(page.objects.empty());
    pb::GetOpsResponse last;
    last.set_more(false);
    EXPECT_FALSE(applyCatchUp(page, last, 2, 0));
    EXPECT_FALSE(applyCatchUp(page, first, CATCHUP_REQUESTS_MAX, 0)) << "request limit";

    const auto changes = finishLoad(s, std::move(page));
    // After catch-up the page is at seq 9, so the buffered delete at 9 is skipped and only the add
    // at 12 applies.
    ASSERT_EQ(changes.size(), 1u) << "only the buffered op above the page seq";
    EXPECT_EQ(changes[0].kind, ChangeKind::Add);
    EXPECT_EQ(s.load, LoadState::Ready);
    EXPECT_TRUE(s.buffer.empty());
    EXPECT_EQ(s.state->seq, 12u);
    EXPECT_TRUE(s.state->objects.count(QStringLiteral("o3")));

    // Loaded: ops above the seq apply, older ones are ignored unless they are our echo.
    EXPECT_EQ(routeOp(s, 12, false), OpRoute::Ignore);
    EXPECT_EQ(routeOp(s, 12, true), OpRoute::Apply);
    EXPECT_EQ(routeOp(s, 13, false), OpRoute::Apply);
}

TEST(PageSlots, FailedLoadDropsTheBufferAndRetries)
{
    PageSlot s = slot("p", 0);
    beginLoad(s);
    deliverOp(s, deleteOp(QStringLiteral("p"), QStringLiteral("o")), 3, false);
    failLoad(s);
    EXPECT_EQ(s.load, LoadState::Error);
    EXPECT_TRUE(s.buffer.empty());
    EXPECT_EQ(routeOp(s, 4, false), OpRoute::Ignore);
    // The Error state blocks a new load until `retryLoad` has returned the slot to Idle.
    EXPECT_FALSE(beginLoad(s));
    EXPECT_TRUE(retryLoad(s));
    EXPECT_EQ(s.load, LoadState::Idle);
    EXPECT_FALSE(retryLoad(s));
}

} // namespace
} // namespace vl::board
