/*
 * Table-driven checks of the permission helpers over three fixed uids, comparing whole PermChange
 * values so that both the resulting set and the delta lists are verified.
 */
#include "board/model/permission.h"

#include <gtest/gtest.h>

namespace vl::board {
namespace {

const QString A = QStringLiteral("a"), B = QStringLiteral("b"), C = QStringLiteral("c");

TEST(Permission, CanWrite)
{
    Perm perm;
    perm.writers = {A};
    perm.stage = B;
    EXPECT_TRUE(canStudentWrite(perm, A));
    EXPECT_TRUE(canStudentWrite(perm, B)) << "the student at the board";
    EXPECT_FALSE(canStudentWrite(perm, C));
    // An empty uid with an empty stage must still be refused.
    EXPECT_FALSE(canStudentWrite(Perm{}, QString()));
}

TEST(Permission, PickerActions)
{
    Perm perm;
    perm.writers = {A, C};
    perm.autoWrite = true;
    struct Case {
        const char* name;
        PermChange got;
        PermChange expected;
    };
    // Starting from writers {a, c} with autoWrite on: ticks report a one-uid delta and the bulk
    // actions report none, filtered actions keep autoWrite while the unfiltered clear drops it,
    // and onlyStudent ignores the starting state.
    const Case cases[] = {
        {"tick on", tickStudent(perm, B, true), {{A, B, C}, true, {B}, {}}},
        {"tick off", tickStudent(perm, A, false), {{C}, true, {}, {A}}},
        {"select all filtered", selectAll(perm, {B}, true), {{A, B, C}, true, {}, {}}},
        {"select all", selectAll(Perm{}, {A, B}, false), {{A, B}, true, {}, {}}},
        {"clear filtered", clearAll(perm, {A}, true), {{C}, true, {}, {}}},
        {"clear all", clearAll(perm, {A}, false), {{}, false, {}, {}}},
        {"only this", onlyStudent(B), {{B}, false, {}, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(Permission, SelectAllBox)
{
    Perm perm;
    perm.writers = {A};
    EXPECT_EQ(selectAllState(perm, {B, C}), SelectAllState::None);
    // a writes and b does not, so the list {a, b} is partly ticked.
    EXPECT_EQ(selectAllState(perm, {A, B}), SelectAllState::Some);
    EXPECT_EQ(selectAllState(perm, {A}), SelectAllState::All);
}

TEST(Permission, StudentModes)
{
    Perm perm;
    perm.writers = {A, B};
    perm.stage = B;
    struct Case {
        QString uid;
        std::optional<int> total;
        bool canWrite;
        StudentMode mode;
    };
    // With writers {a, b} and b at the board, b stays OnBoard even when the connection cannot
    // write, while a turns ReadOnly then; a reaches All only when the total equals the two
    // writers.
    const Case cases[] = {
        {B, 2, true, StudentMode::OnBoard},
        {C, 2, true, StudentMode::ReadOnly},
        {A, 2, true, StudentMode::All},
        {A, 3, true, StudentMode::Granted},
        {A, std::nullopt, true, StudentMode::Granted},
        {A, 0, true, StudentMode::Granted},
        {A, 2, false, StudentMode::ReadOnly},
        {B, 2, false, StudentMode::OnBoard},
    };
    for (const Case& c : cases)
        EXPECT_EQ(studentMode(perm, c.uid, c.total, c.canWrite), c.mode) << c.uid.toStdString() << c.total.value_or(-1);
}

} // namespace
} // namespace vl::board
