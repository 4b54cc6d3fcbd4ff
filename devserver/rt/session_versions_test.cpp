/*
 * Checks per-session numbering step by step, with given versions and a type that has its own
 * numbering.
 */
#include "devserver/rt/session_versions.h"

#include <gtest/gtest.h>

namespace vl::rt::server {
namespace {

TEST(SessionVersions, GrowPerSessionAndKeepGivenOnes) {
    SessionVersions versions;
    struct Step {
        QString session;
        QJsonObject notice;
        double version;
    };
    // Traced: s1 gets 1, then 2; s2 starts its own count at 1; a given 40 lifts s1 to 40, so the
    // next gets 41; a stale 3 is returned as is without lowering the counter (next 42); board_ui's
    // 7 leaves the counter alone (next 43).
    const Step steps[] = {
        {"s1", {{"type", "roster.changed"}}, 1},
        {"s1", {{"type", "lobby.changed"}}, 2},
        {"s2", {{"type", "roster.changed"}}, 1},
        {"s1", {{"type", "roster.changed"}, {"version", 40}}, 40},
        {"s1", {{"type", "roster.changed"}}, 41},
        {"s1", {{"type", "roster.changed"}, {"version", 3}}, 3}, // a stale one on purpose (tests)
        {"s1", {{"type", "roster.changed"}}, 42},
        {"s1", {{"type", "class.board_ui.changed"}, {"version", 7}}, 7}, // its own numbering
        {"s1", {{"type", "hands.changed"}}, 43},
    };
    for (const Step& s : steps) {
        QJsonObject notice = s.notice;
        EXPECT_EQ(versions.stamp(s.session, notice), s.version);
        EXPECT_EQ(notice.value("session_id").toString(), s.session);
    }
    // Without a version, a board_ui notice stays unnumbered instead of taking the session's next
    // number.
    QJsonObject boardUi{{"type", "class.board_ui.changed"}};
    versions.stamp("s1", boardUi);
    EXPECT_FALSE(boardUi.contains("version"));
}

} // namespace
} // namespace vl::rt::server
