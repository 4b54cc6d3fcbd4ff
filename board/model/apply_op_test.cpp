/*
 * Tests for applyOp and shouldApply, run against small in-memory pages. Helper functions build
 * strokes, text boxes and pages keyed by object id. Each test builds ops with the op_builders
 * functions, applies them to a PageState with a chosen seq, and then checks two things: the
 * PageChange that comes back, and the page's objects, locks, background, view and seq. Transform
 * undo is checked end to end: the `before` props in the change go through restorePropsOps and are
 * applied again.
 */
#include "board/model/apply_op.h"

#include "board/model/op_builders.h"

#include <gtest/gtest.h>

namespace vl::board {
namespace {

// Page id given to every op builder. The ops are applied straight to a local PageState.
const QString kPage = QStringLiteral("p1");

// The colour, size and points are fixed, so the tests can compare a whole stored object with a
// freshly built `stroke(id)`. Only the id, z key and group vary.
BObject stroke(const char* id, const char* key = "k", const char* group = "")
{
    BObject o;
    o.id = QString::fromLatin1(id);
    o.type = ObjectType::Stroke;
    o.zKey = QString::fromLatin1(key);
    o.groupId = QString::fromLatin1(group);
    o.props.color = QStringLiteral("black");
    o.props.size = 2;
    o.props.points = {1, 1, 2, 2};
    return o;
}

// A text box at point (10, 10) with font size 30. The transform test expects 45 after a 1.5 scale.
BObject textBox(const char* id, const char* text)
{
    BObject o;
    o.id = QString::fromLatin1(id);
    o.type = ObjectType::Text;
    o.zKey = QStringLiteral("k");
    o.props.text = QString::fromUtf8(text);
    o.props.fontSize = 30;
    o.props.points = {10, 10};
    return o;
}

// Objects are keyed by id, so a later object with the same id replaces an earlier one. seq and
// every other field keep their defaults.
PageState pageWith(std::initializer_list<BObject> objects)
{
    PageState page;
    for (const BObject& o : objects)
        page.objects[o.id] = o;
    return page;
}

// applyOp must raise seq before it decides whether the op does anything. An op it cannot use still
// moves the page to the sender's seq.
TEST(ApplyOp, SeqRisesFirstEvenForUnknownKinds)
{
    PageState page = pageWith({stroke("a")});
    const PageState before = page;
    pb::Op unknown; // no kind set: as an op of a kind this client does not know
    const PageChange change = applyOp(page, unknown, 7);
    EXPECT_EQ(change.kind, ChangeKind::None);
    // seq is now 7 even though the change kind is None and the objects are identical.
    EXPECT_EQ(page.seq, 7u);
    EXPECT_EQ(page.objects, before.objects);

    // Board-level ops change nothing on the page either.
    EXPECT_EQ(applyOp(page, setCurrentPageOp(kPage), 8).kind, ChangeKind::None);
    EXPECT_EQ(page.objects, before.objects);
    EXPECT_EQ(page.seq, 8u);
}

// Covers add, replacement, reorder and delete, including what each one reports in PageChange.
TEST(ApplyOp, ObjectOpsAndTheirChanges)
{
    PageState page;
    // The owner uid given to the add builder comes back in change.ownerUid. The stored object
    // still compares equal to a plain stroke.
    PageChange change = applyOp(page, addObjectOp(kPage, stroke("a"), QStringLiteral("stu")), 1);
    EXPECT_EQ(change.kind, ChangeKind::Add);
    EXPECT_EQ(change.ownerUid, QStringLiteral("stu"));
    EXPECT_EQ(page.objects.at(QStringLiteral("a")), stroke("a"));

    // Adding the same id again replaces it.
    BObject replaced = stroke("a");
    replaced.props.color = QStringLiteral("red");
    applyOp(page, addObjectOp(kPage, replaced), 2);
    EXPECT_EQ(page.objects.at(QStringLiteral("a")).props.color, QStringLiteral("red"));

    change = applyOp(page, reorderOp(kPage, QStringLiteral("a"), QStringLiteral("zz")), 3);
    EXPECT_EQ(change.kind, ChangeKind::Reorder);
    EXPECT_EQ(page.objects.at(QStringLiteral("a")).zKey, QStringLiteral("zz"));

    // Reorder and delete of an id that is not on the page both report None, so callers can tell
    // that nothing changed.
    EXPECT_EQ(applyOp(page, reorderOp(kPage, QStringLiteral("nope"), QStringLiteral("a")), 4).kind, ChangeKind::None);
    EXPECT_EQ(applyOp(page, deleteOp(kPage, QStringLiteral("nope")), 5).kind, ChangeKind::None);

    // A soft lock is planted on "a", so the delete can be checked to drop both the holder entry
    // and its timestamp along with the object.
    page.locks[QStringLiteral("a")] = QStringLiteral("t");
    page.lockAt[QStringLiteral("a")] = 1;
    change = applyOp(page, deleteOp(kPage, QStringLiteral("a")), 6);
    EXPECT_EQ(change.kind, ChangeKind::Delete);
    EXPECT_TRUE(page.objects.empty());
    EXPECT_TRUE(page.locks.empty());
    EXPECT_TRUE(page.lockAt.empty());
}

// The op is built by hand so that only the colour is present on the wire; every other field is
// absent.
TEST(ApplyOp, SetPropsMergesPresentFields)
{
    PageState page = pageWith({stroke("a")});
    pb::Op op;
    op.set_page_id("p1");
    op.mutable_set_props()->set_id("a");
    op.mutable_set_props()->mutable_props()->set_color("green");
    const PageChange change = applyOp(page, op, 1);
    EXPECT_EQ(change.kind, ChangeKind::Props);
    const BProps& props = page.objects.at(QStringLiteral("a")).props;
    EXPECT_EQ(props.color, QStringLiteral("green"));
    EXPECT_EQ(props.size, 2) << "absent fields are unchanged";
    EXPECT_EQ(props.points, (std::vector<double>{1, 1, 2, 2}));

    // dashed false present clears a stored true.
    page.objects[QStringLiteral("a")].props.dashed = true;
    op.mutable_set_props()->mutable_props()->set_dashed(false);
    applyOp(page, op, 2);
    EXPECT_FALSE(page.objects.at(QStringLiteral("a")).props.dashed);

    // A set_props for an id that is not on the page reports None and adds nothing.
    EXPECT_EQ(applyOp(page, setPropsOp(kPage, QStringLiteral("nope"), {}), 3).kind, ChangeKind::None);
}

// An older sender's set_props carries only the text, with no bold, italic or runs. Bold must
// survive. The runs "hel" and "lo" survive only while they still join up to the text.
TEST(ApplyOp, SetPropsOfTextFromOlderSenders)
{
    BObject box = textBox("t", "hello");
    box.props.bold = true;
    // "hel" + "lo" concatenate to "hello". So the "hello" case keeps the runs, and "help!" no
    // longer matches them and drops them.
    box.props.runs = std::vector<BRun>{{"hel", "red", 30, true, false, {}}, {"lo", "black", 30, true, false, {}}};

    struct Case {
        const char* name;
        const char* text;
        bool runsKept;
    };
    const Case cases[] = {
        {"same text keeps runs", "hello", true},
        {"changed text drops runs that no longer match", "help!", false},
    };
    for (const Case& c : cases) {
        PageState page = pageWith({box});
        // The lock is held by "old", while the op is applied with a default context. The test
        // expects the set_props to release the lock anyway.
        page.locks[QStringLiteral("t")] = QStringLiteral("old");
        pb::Op op;
        op.mutable_set_props()->set_id("t");
        op.mutable_set_props()->mutable_props()->set_text(c.text); // no bold, italic or runs
        applyOp(page, op, 1);
        const BProps& props = page.objects.at(QStringLiteral("t")).props;
        EXPECT_EQ(props.bold, true) << c.name;
        EXPECT_EQ(props.runs.has_value(), c.runsKept) << c.name;
        EXPECT_TRUE(page.locks.empty()) << c.name << ": the soft lock is released";
    }

    // The text-wire form of a new sender clears old styles.
    PageState page = pageWith({box});
    BProps plain = textBox("t", "hello").props;
    // The stored box has bold set and two runs. After the full props of a plain box are applied,
    // the stored props must equal `plain` exactly, so neither style survives.
    applyOp(page, setPropsOp(kPage, QStringLiteral("t"), plain), 1);
    EXPECT_EQ(page.objects.at(QStringLiteral("t")).props, plain);
}

// A full clear and the two scoped clears. A scoped-by-authors clear removes exactly the ids listed
// in the op.
TEST(ApplyOp, ClearPageScopes)
{
    const auto fresh = [] { return pageWith({stroke("a"), stroke("b"), stroke("c")}); };

    PageState all = fresh();
    all.locks[QStringLiteral("a")] = QStringLiteral("x");
    // The unscoped clear reports all three objects in `removed`, is not partial, and also empties
    // the locks.
    PageChange change = applyOp(all, clearPageOp(kPage), 1);
    EXPECT_EQ(change.kind, ChangeKind::Clear);
    EXPECT_FALSE(change.partial);
    EXPECT_EQ(change.removed.size(), 3u);
    EXPECT_TRUE(all.objects.empty());
    EXPECT_TRUE(all.locks.empty());

    // By authors: only the ids the server lists go; a later stroke ("c", still queued on the
    // student's side when the clear was committed) stays.
    PageState authors = fresh();
    // The author list names "stu", but these objects carry no owner, so the listed ids decide what
    // goes. "gone" is not on the page and is skipped, which is why `removed` holds 2 rather than
    // 3.
    change = applyOp(authors, scopedClearOp(kPage, pb::CLEAR_SCOPE_AUTHORS, {QStringLiteral("stu")},
                                  {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("gone")}), 2);
    EXPECT_TRUE(change.partial);
    EXPECT_EQ(change.removed.size(), 2u);
    ASSERT_EQ(authors.objects.size(), 1u);
    EXPECT_TRUE(authors.objects.count(QStringLiteral("c")));

    PageState scopeAll = fresh();
    // CLEAR_SCOPE_ALL with empty author and id lists still removes every object.
    applyOp(scopeAll, scopedClearOp(kPage, pb::CLEAR_SCOPE_ALL, {}, {}), 3);
    EXPECT_TRUE(scopeAll.objects.empty());
}

TEST(ApplyOp, RestoreBackgroundViewAndLocks)
{
    PageState page;
    // The change carries the clear seq taken from the op (41). The page's own seq becomes the op's
    // seq, 42.
    PageChange change = applyOp(page, restoreOp(kPage, 41), 42);
    EXPECT_EQ(change.kind, ChangeKind::Restore);
    EXPECT_EQ(change.clearSeq, 41u);

    change = applyOp(page, setPageBackgroundOp(kPage, Background::ChalkGreenOli), 43);
    EXPECT_EQ(change.kind, ChangeKind::Background);
    EXPECT_EQ(page.background, Background::ChalkGreenOli);

    // The view is stored exactly as sent. The next op, with zoom 0, resets it to empty.
    applyOp(page, setViewOp(kPage, PageView{100, 200, 2000}, 5), 44);
    EXPECT_EQ(page.view, (PageView{100, 200, 2000}));
    applyOp(page, setViewOp(kPage, PageView{0, 0, 0}, 6), 45);
    EXPECT_FALSE(page.view) << "zoom 0 clears the view";

    pb::Op lock;
    lock.mutable_text_lock()->set_id("t");
    lock.mutable_text_lock()->set_lock(true);
    // "ann" takes the lock at time 1000. lockHolder still reports her at exactly 1000 + TTL; one
    // millisecond later the lock counts as stale and there is no holder.
    applyOp(page, lock, 46, {QStringLiteral("ann"), 1000});
    EXPECT_EQ(lockHolder(page, QStringLiteral("t"), 1000 + TEXT_LOCK_TTL_MS), QStringLiteral("ann"));
    EXPECT_FALSE(lockHolder(page, QStringLiteral("t"), 1001 + TEXT_LOCK_TTL_MS)) << "stale lock";
    lock.mutable_text_lock()->set_lock(false);
    // An unlock from "bob", who does not hold the lock, is ignored. Only the holder's unlock at 48
    // removes the entry.
    applyOp(page, lock, 47, {QStringLiteral("bob"), 2000});
    EXPECT_TRUE(page.locks.count(QStringLiteral("t"))) << "only the holder unlocks";
    applyOp(page, lock, 48, {QStringLiteral("ann"), 2000});
    EXPECT_FALSE(page.locks.count(QStringLiteral("t")));
}

// One transform over a rect, a stroke and a text box, plus an id that does not exist. The test
// then checks that undo restores the props.
TEST(ApplyOp, TransformChangesPresentIdsAndUndoRestores)
{
    BObject rect;
    rect.id = QStringLiteral("r");
    rect.type = ObjectType::Rect;
    rect.zKey = QStringLiteral("k");
    rect.props.box = Box{1, 1, 0.3, 0.3};
    rect.props.size = 4;
    PageState page = pageWith({rect, stroke("s"), textBox("t", "hi")});
    const PageState original = page;

    // The diagonal value 1'500'000 scales by 1.5, as the font size going from 30 to 45 shows. The
    // seventh field, 1250, becomes the object's rotation.
    const IntTransform t{1'500'000, 0, 0, 1'500'000, 7, -3, 1250, 1'500'000};
    const PageChange change = applyOp(page,
        transformObjectsOp(kPage, {QStringLiteral("r"), QStringLiteral("missing"), QStringLiteral("s"), QStringLiteral("t")}, t), 1);
    EXPECT_EQ(change.kind, ChangeKind::Transform);
    EXPECT_EQ(change.ids, (QStringList{QStringLiteral("r"), QStringLiteral("s"), QStringLiteral("t")}));
    EXPECT_EQ(page.objects.at(QStringLiteral("r")).props.box, (Box{2.2, 1.2, 0.5, 0.5}));
    EXPECT_EQ(page.objects.at(QStringLiteral("r")).props.rotation, 1250);
    EXPECT_EQ(page.objects.at(QStringLiteral("t")).props.fontSize, 45);

    // Undo sends the props from before; applying them restores the page exactly, rotation 0 aside.
    std::map<QString, BProps> after;
    for (const QString& id : change.ids)
        after[id] = page.objects.at(id).props;
    // Every restore op goes in at seq 2. They touch only the ids that the transform changed.
    for (const pb::Op& op : restorePropsOps(kPage, change.before, after))
        applyOp(page, op, 2);
    for (const auto& [id, object] : original.objects) {
        BProps expected = object.props;
        // The stroke must come back unchanged. For the rect and the text box the only allowed
        // difference is that rotation comes back as 0.
        if (id == QStringLiteral("r") || id == QStringLiteral("t"))
            expected.rotation = 0;
        EXPECT_EQ(page.objects.at(id).props, expected) << id.toStdString();
    }
}

TEST(ApplyOp, InvalidTransformChangesNothing)
{
    PageState page = pageWith({stroke("s")});
    const PageState before = page;
    // The first coefficient is one above TRANSFORM_COEF_MAX. The whole op is then refused: the
    // kind is still Transform, but no id changes and no object moves.
    const IntTransform tooBig{TRANSFORM_COEF_MAX + 1, 0, 0, PPM, 0, 0, 0, PPM};
    const PageChange change = applyOp(page, transformObjectsOp(kPage, {QStringLiteral("s")}, tooBig), 3);
    EXPECT_EQ(change.kind, ChangeKind::Transform);
    EXPECT_TRUE(change.ids.isEmpty());
    EXPECT_EQ(page.objects, before.objects);
}

TEST(ApplyOp, TransformStopsAfter300PresentIds)
{
    PageState page;
    QStringList ids;
    // 310 ids named s000..s309. The zero padding keeps the map order the same as the request
    // order.
    for (int i = 0; i < 310; ++i) {
        BObject o = stroke("x");
        o.id = QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0'));
        page.objects[o.id] = o;
        ids.push_back(o.id);
    }
    const PageChange change = applyOp(page, transformObjectsOp(kPage, ids, pureMove(1, 0)), 1);
    // Only the first TRANSFORM_IDS_MAX present ids move. The last id, s309, keeps its original
    // points.
    EXPECT_EQ(change.ids.size(), TRANSFORM_IDS_MAX);
    EXPECT_EQ(page.objects.at(QStringLiteral("s309")).props.points, stroke("x").props.points);
}

TEST(ApplyOp, ShouldApply)
{
    PageState page;
    page.seq = 10;
    // An op whose seq equals the page's is not applied again. This device's own echo is applied
    // even below the page's seq.
    EXPECT_FALSE(shouldApply(page, 10, false));
    EXPECT_TRUE(shouldApply(page, 11, false));
    EXPECT_TRUE(shouldApply(page, 9, true)) << "own echo";
}

} // namespace
} // namespace vl::board
