/*
 * Drives ClassMedia with a fake clock and timers, a fake media room factory, a fake screen
 * inhibitor behind a real WakeLock, and an askToken that records each ask and its reply for the
 * test to answer later. The fixture's events record outcomes as short strings, plus stored tokens
 * and a change counter, so each test checks what the owner would see. The tests cover when the
 * token loop asks, how it waits between asks, how refusals and control notices end it, the
 * banner's timing and the wake lock.
 */
#include "room/media/class_media.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "room/media/testing/fake_media_room.h"
#include "room/media/testing/fake_screen_inhibitor.h"
#include "room/media/wake_lock.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

using testing::FakeMediaRoom;
using testing::FakeMediaRoomFactory;
using testing::FakeScreenInhibitor;

const RoomConnection kFirst{"wss://media.example/rtc", "tok-1"};

class ClassMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassMedia::Events e;
        e.changed = [this] { ++changes; };
        e.tokenArrived = [this](const RoomConnection& c) { stored.push_back(c); };
        e.ended = [this] { outcomes << "ended"; };
        e.switched = [this](const QString& label) { outcomes << "switched:" + label; };
        e.leaveAsEnded = [this] { outcomes << "leave ended"; };
        e.leaveWithFlash = [this](const QString& flash) { outcomes << "flash:" + flash; };
        // Events are set here, after construction, because media is a member built from setup()
        // before SetUp runs.
        media.setEvents(std::move(e));
    }

    ClassMediaSetup setup() {
        ClassMediaSetup s;
        s.rooms = &rooms;
        s.clock = &time.clock();
        s.timers = &time;
        s.random = &random;
        s.wakeLock = &lock;
        // Asks are not answered here: each reply is kept with the fake clock's time so tests can
        // answer it later and measure when it was asked.
        s.askToken = [this](TokenReply reply) {
            asks.push_back({time.clock().monotonicMs(), std::move(reply)});
        };
        s.origin = QUrl("https://school.example");
        s.language = Language::EN;
        return s;
    }

    qint64 now() { return time.clock().monotonicMs(); }

    // Starts with kFirst and completes the connect, so the room is Connected before each test's
    // own steps.
    FakeMediaRoom& enter() {
        media.start(kFirst);
        FakeMediaRoom& room = *rooms.last();
        room.completeConnect();
        return room;
    }

    // Answers ask `i` (0-based).
    void answer(size_t i, const TokenAnswer& a) {
        ASSERT_LT(i, asks.size());
        // Copying the reply out first keeps it valid even if answering adds to asks.
        auto reply = asks[i].reply;
        reply(a);
    }

    struct AskRecord {
        qint64 at;
        TokenReply reply;
    };

    vl::testing::FakeTime time;
    vl::testing::FakeRandom random;
    FakeMediaRoomFactory rooms;
    FakeScreenInhibitor screen;
    WakeLock lock{screen};
    std::vector<AskRecord> asks;
    std::vector<RoomConnection> stored;
    QStringList outcomes;
    int changes = 0;
    // media is declared last, so the fakes and the lock it points to are built before it and
    // destroyed after it.
    ClassMedia media{setup()};
};

// A reconnection that recovers within 59 s asks nothing; one that lasts past about 60 s ends in a
// leave that starts the rejoin, and online its first ask goes at once.
TEST_F(ClassMediaTest, Reconnecting59SecondsAsksNothingAnd61SecondsAsksOnceAt60) {
    FakeMediaRoom& room = enter();
    room.setState(ConnectionState::Reconnecting);
    time.advance(59'000);
    room.setState(ConnectionState::Connected);
    time.advance(5'000);
    EXPECT_TRUE(asks.empty());
    EXPECT_EQ(media.banner(), MediaBanner::None);

    const qint64 lostAt = now();
    room.setState(ConnectionState::Reconnecting);
    time.advance(61'000);
    ASSERT_EQ(asks.size(), 1u);
    // The test allows 1 s either side of 60 s rather than pinning the exact moment the
    // reconnection is given up.
    EXPECT_NEAR(double(asks[0].at - lostAt), 60'000.0, 1'000.0);
    EXPECT_TRUE(media.rejoining());
    EXPECT_EQ(media.view().state, RoomState::Idle) << "no connection while rejoining";
    EXPECT_EQ(rooms.alive(), 0) << "the lost room was left and is gone";
    EXPECT_EQ(media.banner(), MediaBanner::MediaDown);
    EXPECT_EQ(media.bannerText(), (BannerText{"The class server is interrupted — video and sound are paused",
                                              "The waiting room and class list still work. Reconnecting…"}));
    EXPECT_EQ(media.signal(), SignalBars{});

    answer(0, TokenAnswer::token({"wss://media.example/rtc", "tok-2"}));
    EXPECT_EQ(stored, (std::vector<RoomConnection>{{"wss://media.example/rtc", "tok-2"}}));
    EXPECT_FALSE(media.rejoining());
    ASSERT_EQ(rooms.created(), 2);
    EXPECT_EQ(rooms.last()->token, "tok-2");
    EXPECT_EQ(media.banner(), MediaBanner::MediaDown) << "until the new room is connected";
    rooms.last()->completeConnect();
    EXPECT_EQ(media.banner(), MediaBanner::None);
    // A token that came and connected ended the loop, so a further minute brings no second ask.
    time.advance(60'000);
    EXPECT_EQ(asks.size(), 1u);
}

TEST_F(ClassMediaTest, ServerErrorsAreRetriedOneAtATimeWithAJitteredWait) {
    FakeMediaRoom& room = enter();
    room.drop(DisconnectReason::ServerShutdown);
    ASSERT_EQ(asks.size(), 1u) << "online: the first ask goes at once";
    const double draws[] = {0.0, 0.9999999, 0.5, 0.25};
    // Each wait is 1 500 ms plus the draw times 3 000 ms: 0.25 gives 1 500 + 750 = 2 250, and a
    // draw just below 1 gives 4 499.
    const qint64 waits[] = {1'500, 4'499, 3'000, 2'250};
    for (size_t i = 0; i < std::size(draws); ++i) {
        SCOPED_TRACE(i);
        random.pushUniform(draws[i]);
        time.advance(700); // the school answers 503 after 0.7 s
        answer(i, TokenAnswer::serverError());
        const qint64 failedAt = now();
        // Advancing one ms short of the wait, then the last ms, pins the ask to exactly waits[i]
        // after the failed answer.
        time.advance(waits[i] - 1);
        EXPECT_EQ(asks.size(), i + 1) << "one ask at a time, none before the wait is over";
        time.advance(1);
        ASSERT_EQ(asks.size(), i + 2);
        EXPECT_EQ(asks[i + 1].at - failedAt, waits[i]);
        EXPECT_GE(asks[i + 1].at - failedAt, 1'500);
        EXPECT_LE(asks[i + 1].at - failedAt, 4'500);
    }
}

TEST_F(ClassMediaTest, ALateTokenAfterTheCutOffStillEndsTheLoop) {
    FakeMediaRoom& room = enter();
    room.drop(DisconnectReason::SignalClose);
    ASSERT_EQ(asks.size(), 1u);
    // 0.5 sets the wait after the cut-off at 4 s to 3 000 ms, so by 10 s later a second ask would
    // be due if the wait had not been cancelled.
    random.pushUniform(0.5);
    time.advance(4'000);
    EXPECT_EQ(asks.size(), 1u) << "cut off at 4 s: counted as a network error, the next ask waits";
    time.advance(1'000);
    // The signalling address is only a path, so it is resolved against the school's origin, with
    // https becoming wss.
    answer(0, TokenAnswer::token({"/rtc", "tok-late"}));
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_EQ(rooms.last()->url, "wss://school.example/rtc");
    EXPECT_EQ(rooms.last()->token, "tok-late");
    time.advance(10'000);
    EXPECT_EQ(asks.size(), 1u) << "the pending wait was cancelled";
}

// While offline the first ask waits for the drawn delay, here 1 500 ms from a draw of 0.
TEST_F(ClassMediaTest, OfflineTheLoopWaitsAndAsksTheMomentTheNetworkReturns) {
    FakeMediaRoom& room = enter();
    media.setMachineOnline(false);
    EXPECT_EQ(media.banner(), MediaBanner::NetFlaky);
    EXPECT_EQ(media.signal(), (SignalBars{SignalBars::Kind::Bars, 1}));
    random.pushUniform(0.0);
    room.drop(DisconnectReason::SignalClose);
    EXPECT_TRUE(asks.empty()) << "offline: the first ask waits";
    EXPECT_EQ(media.banner(), MediaBanner::NetFlaky) << "offline wins over media down";
    time.advance(1'500);
    ASSERT_EQ(asks.size(), 1u);
    random.pushUniform(0.9999999);
    // The wait after this network error, drawn near 1, runs to about 4.5 s, so 2 s in nothing has
    // been asked yet.
    answer(0, TokenAnswer::networkError());
    time.advance(2'000);
    EXPECT_EQ(asks.size(), 1u);
    media.setMachineOnline(true);
    ASSERT_EQ(asks.size(), 2u) << "the network returned: at once";
    time.advance(5'000);
    EXPECT_EQ(asks.size(), 2u) << "the wait was cancelled; the new ask hangs and is cut off at 4 s";
    // The control channel coming back also asks at once (the cut-off ask no longer counts).
    media.setChannelOnline(false);
    media.setChannelOnline(true);
    EXPECT_EQ(asks.size(), 3u);
    media.setChannelOnline(false);
    media.setChannelOnline(true);
    EXPECT_EQ(asks.size(), 3u) << "one ask at a time";
}

// Each case builds its own ClassMedia without a wake lock, drops it as a removed participant and
// answers the single ask with a refusal; no second ask a minute later shows the loop ended.
TEST_F(ClassMediaTest, RefusalsEndTheLoop) {
    const struct {
        const char* what;
        TokenAnswer answer;
        bool endInFlight;
        const char* outcome;
    } cases[] = {
        {"another device", TokenAnswer::otherDevice("MacBook Pro"), false, "switched:MacBook Pro"},
        {"a flash", TokenAnswer::refused("sessionEnded"), false, "flash:sessionEnded"},
        {"a flash while this window ends the class", TokenAnswer::refused("sessionEnded"), true, "leave ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vl::testing::FakeTime t;
        FakeMediaRoomFactory f;
        std::vector<TokenReply> replies;
        QStringList seen;
        // The aggregate fills ClassMediaSetup in field order: rooms, clock, timers, random,
        // wakeLock (none), askToken, origin, language.
        ClassMedia m({&f, &t.clock(), &t, &random, nullptr, [&](TokenReply r) { replies.push_back(std::move(r)); },
                      QUrl("https://school.example"), Language::VI});
        // Events in field order: no changed or tokenArrived, then ended, switched, leaveAsEnded
        // and leaveWithFlash.
        m.setEvents({{}, {}, [&] { seen << "ended"; }, [&](const QString& l) { seen << "switched:" + l; },
                     [&] { seen << "leave ended"; }, [&](const QString& fl) { seen << "flash:" + fl; }});
        m.start(kFirst);
        f.last()->completeConnect();
        // Set before the answer, because the reply reads endInFlight_ when it runs, not when the
        // ask went out.
        m.setEndInFlight(c.endInFlight);
        f.last()->drop(DisconnectReason::ParticipantRemoved);
        ASSERT_EQ(replies.size(), 1u);
        replies[0](c.answer);
        EXPECT_EQ(seen, QStringList{c.outcome});
        t.advance(60'000);
        EXPECT_EQ(replies.size(), 1u);
    }
}

// Only Removed and Other leaves ask for a token; a running leave-for-now or an earlier control
// notice keeps every reason, room deletion included, from reaching the owner.
TEST_F(ClassMediaTest, EveryLeaveGoesThroughTheDecision) {
    const struct {
        const char* what;
        DisconnectReason reason;
        bool leaveTempInFlight;
        bool noticeFirst;
        QStringList outcomes;
        size_t asks;
    } cases[] = {
        {"room deleted", DisconnectReason::RoomDeleted, false, false, {"ended"}, 0},
        {"duplicate identity", DisconnectReason::DuplicateIdentity, false, false, {"switched:"}, 0},
        {"removed", DisconnectReason::ParticipantRemoved, false, false, {}, 1},
        {"other", DisconnectReason::Unknown, false, false, {}, 1},
        {"client", DisconnectReason::ClientInitiated, false, false, {}, 0},
        {"removed while leaving for now", DisconnectReason::ParticipantRemoved, true, false, {}, 0},
        {"deleted while leaving for now", DisconnectReason::RoomDeleted, true, false, {}, 0},
        {"a control notice came first", DisconnectReason::ParticipantRemoved, false, true, {}, 0},
        {"a control notice came first, room deleted", DisconnectReason::RoomDeleted, false, true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vl::testing::FakeTime t;
        FakeMediaRoomFactory f;
        size_t asked = 0;
        QStringList seen;
        ClassMedia m({&f, &t.clock(), &t, &random, nullptr, [&](TokenReply) { ++asked; },
                      QUrl("https://school.example"), Language::VI});
        m.setEvents({{}, {}, [&] { seen << "ended"; }, [&](const QString& l) { seen << "switched:" + l; },
                     [&] { seen << "leave ended"; }, [&](const QString& fl) { seen << "flash:" + fl; }});
        m.start(kFirst);
        f.last()->completeConnect();
        m.setLeaveTempInFlight(c.leaveTempInFlight);
        if (c.noticeFirst) m.noticeDecided();
        f.last()->drop(c.reason);
        t.advance(100);
        EXPECT_EQ(seen, c.outcomes);
        EXPECT_EQ(asked, c.asks);
        EXPECT_EQ(m.rejoining(), c.asks > 0);
    }
}

// A connect refused before the room ever connected is a leave too, and goes through the same
// rejoin.
TEST_F(ClassMediaTest, ARejectedConnectShowsMediaDownAndAsksForANewToken) {
    media.start(kFirst);
    rooms.last()->rejectConnect(DisconnectReason::JoinFailure);
    EXPECT_TRUE(media.mediaDown());
    EXPECT_EQ(media.banner(), MediaBanner::MediaDown);
    EXPECT_EQ(asks.size(), 1u);
}

// tok-2, refused right after it came, makes the next ask wait like a failed one (1 500 to 4 500
// ms); tok-3's room lasted, so its loss asks at once.
TEST_F(ClassMediaTest, AMediaServerRefusingEveryConnectIsAskedAgainOnlyAfterAWait) {
    media.start(kFirst);
    rooms.last()->rejectConnect(DisconnectReason::JoinFailure);
    ASSERT_EQ(asks.size(), 1u) << "the first refusal asks at once";
    answer(0, TokenAnswer::token({"wss://media.example/rtc", "tok-2"}));
    rooms.last()->rejectConnect(DisconnectReason::JoinFailure);
    EXPECT_EQ(asks.size(), 1u) << "the new token was refused at once too: no ask without a wait";
    time.advance(4'500);
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_GE(asks[1].at - asks[0].at, 1'500);
    answer(1, TokenAnswer::token({"wss://media.example/rtc", "tok-3"}));
    rooms.last()->completeConnect();
    // Exactly kLostAgainMs is enough, because beginRejoin counts a loss as lost again only when
    // strictly less time has passed.
    time.advance(kLostAgainMs);
    rooms.last()->rejectConnect(DisconnectReason::JoinFailure);
    EXPECT_EQ(asks.size(), 3u) << "a room that lasted asks at once again";
}

// A reconnection is announced as NetFlaky only after 8 s, through the banner timer's recheck
// rather than another room event, and the signal drops to one bar with it.
TEST_F(ClassMediaTest, AShortReconnectionIsNotAnnounced) {
    FakeMediaRoom& room = enter();
    room.setQuality("local", ConnectionQuality::Good);
    EXPECT_EQ(media.signal(), (SignalBars{SignalBars::Kind::Bars, 2}));
    room.setState(ConnectionState::Reconnecting);
    time.advance(7'999);
    EXPECT_EQ(media.banner(), MediaBanner::None);
    const int before = changes;
    time.advance(1);
    EXPECT_EQ(media.banner(), MediaBanner::NetFlaky) << "8 s of reconnection, with no other event";
    // The count grows through update(), which the banner timer calls, so the owner hears of the
    // banner with nothing else happening.
    EXPECT_GT(changes, before);
    EXPECT_EQ(media.bannerText().title, "Your connection is unstable — reconnecting…");
    EXPECT_EQ(media.signal(), (SignalBars{SignalBars::Kind::Bars, 1}));
    room.setState(ConnectionState::Connected);
    EXPECT_EQ(media.banner(), MediaBanner::None);

    // A second short reconnection starts its own quiet period.
    room.setState(ConnectionState::Reconnecting);
    // This reconnection is timed from its own start, because reconnectingSince_ was reset on
    // Connected.
    time.advance(5'000);
    EXPECT_EQ(media.banner(), MediaBanner::None);
}

// Offline, NetFlaky wins; once the channel returns, channelBackAt_ holds the MediaDown banner back
// for 8 s.
TEST_F(ClassMediaTest, JustBackOnlineHoldsTheMediaDownBannerFor8Seconds) {
    FakeMediaRoom& room = enter();
    media.setChannelOnline(false);
    room.drop(DisconnectReason::SignalClose);
    EXPECT_EQ(media.banner(), MediaBanner::NetFlaky);
    media.setChannelOnline(true);
    EXPECT_EQ(media.banner(), MediaBanner::None);
    time.advance(7'999);
    EXPECT_EQ(media.banner(), MediaBanner::None);
    time.advance(1);
    EXPECT_EQ(media.banner(), MediaBanner::MediaDown);
}

// The lock follows the room state: not while connecting, taken on Connected, kept through
// Reconnecting, given back when the room is left to rejoin, and taken again on the next connect.
TEST_F(ClassMediaTest, TheScreenStaysAwakeWhileConnectedOrReconnecting) {
    media.start(kFirst);
    EXPECT_EQ(screen.inhibitCalls, 0) << "not while connecting";
    FakeMediaRoom& room = *rooms.last();
    room.completeConnect();
    EXPECT_EQ(screen.inhibitCalls, 1);
    screen.grant();
    EXPECT_TRUE(lock.held());
    room.setState(ConnectionState::Reconnecting);
    EXPECT_TRUE(lock.held());
    time.advance(60'000);
    EXPECT_FALSE(lock.held()) << "left as lost: given back while rejoining";
    answer(0, TokenAnswer::token({"wss://media.example/rtc", "tok-2"}));
    rooms.last()->completeConnect();
    EXPECT_EQ(screen.inhibitCalls, 2);
    // A refused inhibit leaves the lock not held; windowShown then asks the screen again.
    screen.refuse("org.freedesktop.DBus.Error.ServiceUnknown");
    media.windowShown();
    EXPECT_EQ(screen.inhibitCalls, 3) << "asked again when the window is shown again";
    screen.grant();
    media.close();
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(screen.active.empty());
}

// close() stops the loop and clears events_, so the late token is neither stored nor used for a
// new room.
TEST_F(ClassMediaTest, AfterClosingNothingIsAskedOrUsed) {
    FakeMediaRoom& room = enter();
    room.drop(DisconnectReason::SignalClose);
    ASSERT_EQ(asks.size(), 1u);
    media.close();
    answer(0, TokenAnswer::token({"wss://media.example/rtc", "tok-2"}));
    time.advance(60'000);
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(rooms.created(), 1);
    EXPECT_EQ(asks.size(), 1u);
}

// After noticeDecided, the pending answer stores nothing and starts no room, and the loop asks
// nothing more.
TEST_F(ClassMediaTest, ASwitchedNoticeStopsTheLoop) {
    FakeMediaRoom& room = enter();
    room.drop(DisconnectReason::SignalClose);
    ASSERT_EQ(asks.size(), 1u);
    media.noticeDecided();
    answer(0, TokenAnswer::token({"wss://media.example/rtc", "tok-2"}));
    time.advance(60'000);
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(asks.size(), 1u);
}

} // namespace
} // namespace vl::room
