/*
 * Tests the per-track decision table and quality thresholds. It then walks one ReceiveSettings
 * through refresh and grouped sending, a turn-off undone before sending, a resend after
 * forgetSent, and a track that leaves and returns.
 */
#include "room/media/engine/receive_settings.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

TEST(ReceiveSettings, WhatIsAskedFor) {
    struct Case {
        bool adaptive;
        bool turnedOff;
        QSize demand;
        TrackSettings expected;
    };
    const Case cases[] = {
        {true, false, QSize(320, 180), {false, QSize(320, 180)}},
        {true, false, QSize(), {true, {}}},             // nothing shows it
        {true, false, QSize(320, 0), {true, {}}},       // a hidden tile
        {true, true, QSize(320, 180), {true, {}}},      // the application's wish wins
        {false, false, QSize(), {false, {}}},
        {false, false, QSize(320, 180), {false, {}}},
        {false, true, QSize(320, 180), {true, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.adaptive << c.turnedOff << c.demand.width());
        EXPECT_EQ(trackSettingsFor(c.adaptive, c.turnedOff, c.demand), c.expected);
    }
    EXPECT_EQ(qualityFor(QSize()), signal::VideoQuality::High);
    EXPECT_EQ(qualityFor(QSize(1280, 720)), signal::VideoQuality::High);
    EXPECT_EQ(qualityFor(QSize(640, 360)), signal::VideoQuality::Medium);
    EXPECT_EQ(qualityFor(QSize(160, 90)), signal::VideoQuality::Low);
}

TEST(ReceiveSettings, OnlyDifferencesAreSentGroupedBySettings) {
    ReceiveSettings settings(true);
    std::map<QString, QSize> demand{{"a", QSize(320, 180)}, {"b", QSize(320, 180)}};
    auto demandOf = [&](const QString& sid) { return demand.count(sid) ? demand[sid] : QSize(); };
    settings.setTracks({"a", "b", "c"});
    // All three tracks change from nothing: a and b to 320x180, and c to disabled because no
    // demand shows it.
    EXPECT_EQ(settings.refresh(demandOf).size(), 3u);
    auto messages = settings.takeMessages();
    // Groups follow sid order, so a and b share the first message and c is alone in the second.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].trackSids, QStringList({"a", "b"}));
    EXPECT_EQ(messages[0].width, 320u);
    EXPECT_EQ(messages[1].trackSids, QStringList({"c"}));
    EXPECT_TRUE(messages[1].disabled);
    EXPECT_TRUE(settings.takeMessages().empty());
    EXPECT_TRUE(settings.refresh(demandOf).empty());

    // Turned off and on again before anything was sent: nothing to send.
    settings.setTurnedOff({"a"}, true);
    settings.refresh(demandOf, {"a"});
    settings.setTurnedOff({"a"}, false);
    settings.refresh(demandOf, {"a"});
    // The wanted value went back to what was already sent, so takeMessages finds no difference.
    EXPECT_TRUE(settings.takeMessages().empty());

    // After a drop everything but the server's default is told again.
    settings.forgetSent();
    // With sent_ cleared, both non-default groups differ again, so both messages return.
    EXPECT_EQ(settings.takeMessages().size(), 2u);

    // A track that goes away is forgotten, its turn-off with it.
    settings.setTurnedOff({"b"}, true);
    settings.setTracks({"a", "c"});
    // Removing b dropped its turn-off. When b returns, the refresh gives it its demand and it is
    // not disabled.
    settings.setTracks({"a", "b", "c"});
    settings.refresh(demandOf, {"b"});
    EXPECT_FALSE(settings.wanted("b").disabled);
}

} // namespace
} // namespace vl::room
