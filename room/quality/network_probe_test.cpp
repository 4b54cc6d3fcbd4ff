/*
 * Drives NetworkProbe through whole rounds. It uses a fake connection that holds each continuation
 * until the test answers it, and fake time that fires the probe's timers. The tests cover rounds
 * with and without a test track, the limit on the whole test, failures, starting again while a
 * round runs, and destroying the probe mid-round. They check the result and status, how often each
 * connection step ran, that the probe room is left once and that no timer stays active.
 */
#include "room/quality/network_probe.h"

#include "common/testing/fake_time.h"
#include "room/quality/quality_constants.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

// Moves the pending continuation out and clears it before calling it, so a step that asks again
// can store its new continuation. A second answer to the same question fails the assertion.
template <typename T>
void answerOnce(std::function<void(T)>& pending, T value) {
    ASSERT_TRUE(pending) << "nothing asked";
    auto done = std::move(pending);
    pending = nullptr;
    done(std::move(value));
}

// A probe connection whose every step waits until the test answers it.
class FakeProbeConnection final : public ProbeConnection {
public:
    // What canMakeTestTrack reports; the without-track cases set it to false.
    bool testTrack = true;
    int asks = 0;
    int connects = 0;
    int publishes = 0;
    int statsReads = 0;
    int leaves = 0;
    // Each field holds the latest continuation of its step until the test answers it; the fake
    // itself never calls them.
    std::function<void(std::optional<ProbeRoom>)> room;
    std::function<void(bool)> connecting;
    std::function<void(bool)> publishing;
    std::function<void(std::optional<ProbeStatsReport>)> reading;
    std::function<void(ServerQuality)> onQuality;

    void askProbeRoom(std::function<void(std::optional<ProbeRoom>)> done) override { ++asks; room = std::move(done); }
    // Also checks that the probe passes on a room whose URL starts with ws.
    void connect(const ProbeRoom& r, std::function<void(bool)> done) override {
        EXPECT_TRUE(r.livekitUrl.startsWith("ws"));
        ++connects;
        connecting = std::move(done);
    }
    bool canMakeTestTrack() const override { return testTrack; }
    void publishTestTrack(std::function<void(bool)> done) override { ++publishes; publishing = std::move(done); }
    void readTestTrackStats(std::function<void(std::optional<ProbeStatsReport>)> done) override {
        ++statsReads;
        reading = std::move(done);
    }
    // Only counted; the tests expect a round that joined a room to leave exactly once.
    void leave() override { ++leaves; }
    void setOnLocalQuality(std::function<void(ServerQuality)> callback) override { onQuality = std::move(callback); }

    // Calls the probe's score callback if one is set; the destructor clears it, so afterwards this
    // does nothing.
    void score(ServerQuality q) {
        if (onQuality) onQuality(q);
    }
};

// Builds a report with one remote-inbound entry and one candidate pair that is also the selected
// pair, so its round trip is the one measured.
ProbeStatsReport reportWith(quint64 sent, quint64 retransmitted, qint64 remoteLost, double fraction, double roundTripMs) {
    ProbeStatsReport r;
    r.packetsSent = sent;
    r.retransmittedPacketsSent = retransmitted;
    r.remoteInbound = {{remoteLost, fraction, std::nullopt}};
    r.selectedPairId = "pair";
    r.pairs = {{"pair", true, roundTripMs}};
    return r;
}

const ProbeRoom kProbeRoom{"ws://127.0.0.1:7880", "probe-token"};

// The fake time serves as both the clock and the timer factory, so advancing it moves the
// connect-time clock and fires timers that are due.
struct NetworkProbeTest : ::testing::Test {
    testing::FakeTime time;
    FakeProbeConnection connection;
    std::unique_ptr<NetworkProbe> probe = std::make_unique<NetworkProbe>(&connection, &time.clock(), &time);

    // Starts a round and connects after `connectMs`.
    void connectAfter(qint64 connectMs) {
        probe->start();
        answerOnce(connection.room, std::optional<ProbeRoom>(kProbeRoom));
        // The time between the room's answer and the connection's answer is what the probe rates
        // as connect time.
        time.advance(connectMs);
        answerOnce(connection.connecting, true);
    }
};

TEST_F(NetworkProbeTest, WithATestTrack) {
    const struct {
        const char* name;
        qint64 connectMs;
        bool published;
        std::optional<ServerQuality> scoreDuringTest;
        std::optional<ProbeStatsReport> report;
        std::optional<NetLevel> result;
        ProbeStatus status;
    } cases[] = {
        {"20 % loss reported as 4 %, 21 % retransmitted", 300, true, ServerQuality::Excellent,
         reportWith(1'000, 210, 40, 0.04, 40), NetLevel::Weak, ProbeStatus::Weak},
        {"a clean test over a 40 ms transport", 300, true, std::nullopt, reportWith(1'000, 0, 0, 0, 40),
         NetLevel::Good, ProbeStatus::Ok},
        {"the server's latest score lowers a clean test", 300, true, ServerQuality::Good,
         reportWith(1'000, 0, 0, 0, 40), NetLevel::Medium, ProbeStatus::Ok},
        {"unreadable statistics: the server's score", 5'000, true, ServerQuality::Excellent, std::nullopt,
         NetLevel::Good, ProbeStatus::Ok},
        {"unreadable statistics, no score: the connect time", 2'000, true, std::nullopt, std::nullopt,
         NetLevel::Medium, ProbeStatus::Ok},
        {"a test track that could not be sent, no score: the connect time", 4'000, false, std::nullopt,
         std::nullopt, NetLevel::Weak, ProbeStatus::Weak},
    };
    // Without statistics, the expected result is the server's score or else the connect time.
    // 2'000 ms gives Medium. 4'000 ms, with a failed publication and no score, gives Weak and
    // therefore the Weak status.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroying the old probe before resetting connection keeps its destructor's calls out of
        // the new case's counts and callbacks.
        probe.reset();
        connection = {};
        probe = std::make_unique<NetworkProbe>(&connection, &time.clock(), &time);
        connectAfter(c.connectMs);
        EXPECT_EQ(probe->status(), ProbeStatus::Checking);
        ASSERT_EQ(connection.publishes, 1);
        // With a test track, a score does not end the round; it is only joined to the result, as
        // the third case shows, where a Good score lowers a clean test to Medium.
        if (c.scoreDuringTest) connection.score(*c.scoreDuringTest);
        answerOnce(connection.publishing, c.published);
        if (c.published) {
            // The statistics are read exactly kProbeSampleMs after the publication succeeds, not a
            // millisecond earlier, and the room is still joined while they are read.
            time.advance(kProbeSampleMs - 1);
            EXPECT_EQ(connection.statsReads, 0);
            time.advance(1);
            ASSERT_EQ(connection.statsReads, 1);
            EXPECT_EQ(connection.leaves, 0);
            answerOnce(connection.reading, c.report);
        }
        EXPECT_EQ(probe->result(), c.result);
        EXPECT_EQ(probe->status(), c.status);
        EXPECT_EQ(connection.leaves, 1);
        // finish stops all three timers, so nothing from the round is left to fire.
        EXPECT_EQ(time.activeTimers(), 0);
    }
}

TEST_F(NetworkProbeTest, ATestNotFinishedEightSecondsAfterItBeganGivesOneBar) {
    connectAfter(100);
    answerOnce(connection.publishing, true);
    // The limit runs from the connection. Publication is answered at once and the read is asked at
    // kProbeSampleMs but never answered. One millisecond before the limit, the round is still
    // checking.
    time.advance(kProbeLimitMs - 1);
    ASSERT_EQ(connection.statsReads, 1);  // asked at 4 s, never answered
    EXPECT_EQ(probe->status(), ProbeStatus::Checking);
    time.advance(1);
    EXPECT_EQ(probe->result(), NetLevel::Weak);
    EXPECT_EQ(probe->status(), ProbeStatus::Weak);
    EXPECT_EQ(connection.leaves, 1);

    // This answer belongs to a finished round; the round number has moved, so it is dropped.
    answerOnce(connection.reading, std::optional<ProbeStatsReport>(reportWith(1'000, 0, 0, 0, 20)));
    EXPECT_EQ(probe->result(), NetLevel::Weak);  // too late to count

    // A second round started from Done has nothing to leave at start, and a publication that never
    // answers is still cut by the limit.
    connectAfter(100);  // a test track whose publication never completes
    time.advance(kProbeLimitMs);
    EXPECT_EQ(probe->result(), NetLevel::Weak);
}

TEST_F(NetworkProbeTest, WithoutATestTrack) {
    const struct {
        const char* name;
        qint64 connectMs;
        bool scoredWhileConnecting;
        qint64 scoreAfterMs;  // after the connection, or -1 for none
        ServerQuality score;
        qint64 finishedAfterMs;
        NetLevel result;
    } cases[] = {
        {"the server's first score", 300, false, 3'000, ServerQuality::Poor, 3'000, NetLevel::Weak},
        {"a score already there when connected", 300, true, -1, ServerQuality::Good, 0, NetLevel::Medium},
        {"no score in 5 s, quick connection", 1'499, false, -1, ServerQuality::Unknown, kProbeWaitMs,
         NetLevel::Good},
        {"no score in 5 s, slow connection", 1'500, false, -1, ServerQuality::Unknown, kProbeWaitMs,
         NetLevel::Medium},
        {"an unknown score is not a score", 300, false, 1'000, ServerQuality::Unknown, kProbeWaitMs, NetLevel::Good},
        {"no score in 5 s, very slow connection", 4'000, false, -1, ServerQuality::Unknown, kProbeWaitMs,
         NetLevel::Weak},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        probe.reset();
        connection = {};
        // Without a test track, the probe waits for the server's score after connecting.
        connection.testTrack = false;
        probe = std::make_unique<NetworkProbe>(&connection, &time.clock(), &time);
        probe->start();
        answerOnce(connection.room, std::optional<ProbeRoom>(kProbeRoom));
        time.advance(c.connectMs);
        // A score before the connection's answer arrives while the phase is Connecting, so it is
        // recorded and ends the round as soon as the connection is made.
        if (c.scoredWhileConnecting) connection.score(c.score);
        answerOnce(connection.connecting, true);
        qint64 elapsed = 0;
        if (c.scoreAfterMs >= 0) {
            time.advance(c.scoreAfterMs);
            elapsed = c.scoreAfterMs;
            // levelFromServer gives none for an Unknown score, so the probe ignores it and the
            // wait timer still decides; after 300 ms of connecting that gives Good.
            connection.score(c.score);
        }
        // Rounds that end on the timeout are checked one millisecond before they end. Rounds ended
        // by a score are already done once elapsed reaches finishedAfterMs.
        if (c.finishedAfterMs > elapsed) {
            time.advance(c.finishedAfterMs - elapsed - 1);
            EXPECT_EQ(probe->status(), ProbeStatus::Checking);
            time.advance(1);
        }
        EXPECT_EQ(probe->result(), c.result);
        EXPECT_EQ(connection.publishes, 0);
        EXPECT_EQ(connection.leaves, 1);
    }
}

TEST_F(NetworkProbeTest, FailuresGiveNoResult) {
    probe->start();
    // The round is refused before any room was joined: the phase is Asking, so finish has nothing
    // to leave.
    answerOnce(connection.room, std::optional<ProbeRoom>());  // no probe room
    EXPECT_EQ(probe->status(), ProbeStatus::Fail);
    EXPECT_EQ(connection.connects, 0);
    EXPECT_EQ(connection.leaves, 0);

    probe->start();
    answerOnce(connection.room, std::optional<ProbeRoom>(kProbeRoom));
    // A failed connection ends in Connecting, which counts as in use, so the room is left.
    answerOnce(connection.connecting, false);
    EXPECT_EQ(probe->status(), ProbeStatus::Fail);
    EXPECT_EQ(probe->result(), std::nullopt);
    EXPECT_EQ(connection.publishes, 0);
    EXPECT_EQ(connection.leaves, 1);  // whatever the half-open connection holds is let go
}

TEST_F(NetworkProbeTest, AgainLeavesTheRunningRoundAndIgnoresItsLateAnswers) {
    int changes = 0;
    // Counts onChanged calls; the connection and publication steps do not call it themselves.
    probe->setOnChanged([&] { ++changes; });
    connectAfter(100);
    // Keeps the first round's publication answer so it can be delivered after the probe starts
    // again.
    auto oldPublish = std::move(connection.publishing);
    connection.publishing = nullptr;

    probe->start();
    EXPECT_EQ(connection.leaves, 1);
    EXPECT_EQ(probe->status(), ProbeStatus::Checking);
    // This continuation was wrapped for round one, whose number has moved, so no sample timer
    // starts and no statistics are read.
    oldPublish(true);  // the old round's answer
    // start stopped the first round's limit timer, so this advance ends nothing.
    time.advance(kProbeLimitMs);
    EXPECT_EQ(connection.statsReads, 0);
    EXPECT_EQ(probe->status(), ProbeStatus::Checking);  // the new round still waits for its room

    answerOnce(connection.room, std::optional<ProbeRoom>(kProbeRoom));
    answerOnce(connection.connecting, true);
    answerOnce(connection.publishing, true);
    time.advance(kProbeSampleMs);
    answerOnce(connection.reading, std::optional<ProbeStatsReport>(reportWith(1'000, 0, 0, 0, 20)));
    EXPECT_EQ(probe->result(), NetLevel::Good);
    // One leave comes from starting again and one from the second round's finish.
    EXPECT_EQ(connection.leaves, 2);
    EXPECT_EQ(changes, 3);  // first round started, second started, second finished
}

TEST_F(NetworkProbeTest, GoingAwayLeavesTheProbeRoom) {
    connectAfter(100);
    auto pending = std::move(connection.publishing);
    // Destruction leaves the joined room and clears the score callback.
    probe.reset();
    EXPECT_EQ(connection.leaves, 1);
    EXPECT_FALSE(connection.onQuality);
    // The continuation's weak reference to the round counter has expired, so the answer is
    // dropped.
    pending(true);  // an answer after the probe is gone does nothing
    time.advance(kProbeLimitMs);
    EXPECT_EQ(connection.statsReads, 0);
}

} // namespace
} // namespace vl::room
