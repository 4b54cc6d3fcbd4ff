/*
 * Tests that KhoCapNhat reports being in a room while at least one window is marked in the class,
 * that forgetting a window removes its mark, and that beginInstalling succeeds only when no
 * install is under way.
 */
#include "shell/commands/update_state.h"

#include <gtest/gtest.h>

namespace {

TEST(KhoCapNhat, InRoomWhileAnyWindowIsInAClass) {
    vl::shell::KhoCapNhat state(true);
    EXPECT_FALSE(state.inRoom());
    state.setInRoom(QStringLiteral("main"), true);
    EXPECT_TRUE(state.inRoom());
    state.setInRoom(QStringLiteral("board-2"), false);  // a second window outside the class
    EXPECT_TRUE(state.inRoom());
    state.setInRoom(QStringLiteral("board-2"), true);
    state.setInRoom(QStringLiteral("main"), false);
    EXPECT_TRUE(state.inRoom());
    state.forgetWindow(QStringLiteral("board-2"));  // closed while in the class
    EXPECT_FALSE(state.inRoom());
}

TEST(KhoCapNhat, OneInstallAtATime) {
    vl::shell::KhoCapNhat state(true);
    EXPECT_TRUE(state.beginInstalling());
    // A second begin before endInstalling is refused, while the first install stays under way.
    EXPECT_FALSE(state.beginInstalling());
    EXPECT_TRUE(state.installing());
    state.endInstalling();
    EXPECT_FALSE(state.installing());
    EXPECT_TRUE(state.beginInstalling());
}

} // namespace
