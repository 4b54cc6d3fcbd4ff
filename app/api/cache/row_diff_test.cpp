/*
 * Checks planRows by applying its steps to the old keys with applyRows and comparing the result
 * with the new keys. It also counts the steps of each kind. Further tests pin down exact steps for
 * a few cases and the suffixes that uniqueKeys adds.
 */
#include "app/api/cache/row_diff.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::api::cache {
namespace {

using K = RowStep::Kind;

// Each character becomes a one-character key. An empty string gives an empty list.
QStringList keys(const char* letters) {
    QStringList out;
    for (const char* c = letters; *c; ++c) out << QString(QChar::fromLatin1(*c));
    return out;
}

TEST(RowDiff, StepsTurnTheOldRowsIntoTheNew) {
    struct Case {
        const char* before;
        const char* after;
        int removes, moves, inserts;  // steps of each kind (a removal or insertion step is a run)
    };
    // Trace of "abcdef" to "fxbdzc": "a" and "e" are removed as two runs because they are not
    // adjacent. The kept keys f, b, d, c have old indexes 5, 1, 3, 2, and "b" and "c" form the
    // longest increasing run. So "f" and "d" move, and "x" and "z" are separate insertions.
    const Case cases[] = {
        {"", "", 0, 0, 0},
        {"abc", "abc", 0, 0, 0},
        {"", "abc", 0, 0, 1},
        {"abc", "", 1, 0, 0},
        {"abcd", "bcda", 0, 1, 0},     // one row to the end: one move, not three
        {"abcd", "dabc", 0, 1, 0},
        {"abcde", "aecdb", 0, 2, 0},
        {"abcd", "dcba", 0, 3, 0},
        {"abcde", "ace", 2, 0, 0},
        {"abcdef", "abef", 1, 0, 0},
        {"abc", "axbyc", 0, 0, 2},
        {"abc", "abcxy", 0, 0, 1},
        {"abcdef", "fxbdzc", 2, 2, 2},
        {"abc", "xyz", 1, 0, 1},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case that caused it.
        SCOPED_TRACE(std::string(c.before) + " → " + c.after);
        const QStringList before = keys(c.before), after = keys(c.after);
        const auto steps = planRows(before, after);
        QStringList rows = before;
        applyRows(rows, steps, after);
        EXPECT_EQ(rows, after);
        // A removal or insertion run counts as one step, however many rows it covers.
        int removes = 0, moves = 0, inserts = 0;
        for (const RowStep& s : steps) {
            (s.kind == K::Remove ? removes : s.kind == K::Move ? moves : inserts)++;
        }
        EXPECT_EQ(removes, c.removes);
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(inserts, c.inserts);
    }
}

TEST(RowDiff, StepsCarryTheirRows) {
    // Keys "b", "c", "d" keep their order, so only "a" moves. Its target is one past "d" (index
    // 4), and it becomes 3 once "a"'s own slot closes up.
    EXPECT_EQ(planRows(keys("abcd"), keys("bcda")), (std::vector<RowStep>{{K::Move, 0, 0, 3}}));
    // "c" and "d" are removed back to front, and the two removals merge into one run covering rows
    // 2 to 3.
    EXPECT_EQ(planRows(keys("abcdef"), keys("abef")), (std::vector<RowStep>{{K::Remove, 2, 3, 0}}));
    // Insertions land at rows 0, 2 and 4. No two are consecutive, so each stays its own step.
    EXPECT_EQ(planRows(keys("ab"), keys("xaybz")),
              (std::vector<RowStep>{{K::Insert, 0, 0, 0}, {K::Insert, 2, 2, 0}, {K::Insert, 4, 4, 0}}));
}

TEST(RowDiff, RepeatedKeysAreToldApart) {
    EXPECT_EQ(uniqueKeys({"a", "b", "a", "a"}), QStringList({"a", "b", "a#2", "a#3"}));
}

} // namespace
} // namespace vl::api::cache
