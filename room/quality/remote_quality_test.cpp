/*
 * Drives RemoteQuality with fake time and a source that holds each statistics read until the test
 * calls answer(). It records which identities each read asked for and counts publications through
 * the change callback. Tests change scores between rounds to show that they are reread every
 * round.
 */
#include "room/quality/remote_quality.h"

#include "common/testing/fake_time.h"
#include "room/quality/quality_constants.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

// A media room whose statistics reads wait until the test answers them.
class HeldStatsSource final : public ReceiverStatsSource {
public:
    std::vector<RemoteScore> scores;
    // One entry per read, holding the identities asked for.
    std::vector<QStringList> asked;
    std::function<void(std::map<QString, std::vector<TrackCounters>>)> pending;

    std::vector<RemoteScore> remoteScores() const override { return scores; }
    void readReceiverStats(const QStringList& identities,
                           std::function<void(std::map<QString, std::vector<TrackCounters>>)> done) override {
        asked.push_back(identities);
        pending = std::move(done);
    }
    // Moves the callback out and clears pending before calling it, so pending stays empty unless a
    // new read arrives.
    void answer(std::map<QString, std::vector<TrackCounters>> stats) {
        auto done = std::move(pending);
        pending = nullptr;
        done(std::move(stats));
    }
};

struct RemoteQualityTest : ::testing::Test {
    testing::FakeTime time;
    HeldStatsSource source;
    // Declared after time and source, so both exist before it is built and outlive it.
    RemoteQuality quality{&source, &time};
    int published = 0;

    void SetUp() override { quality.setOnChanged([this] { ++published; }); }
};

// Ten seconds without an answer still leave a single read; after the answer, a second read comes
// exactly kQualitySampleMs later, not 1 ms sooner.
TEST_F(RemoteQualityTest, RoundsNeverOverlapAndRestartTwoSecondsAfterTheLastOneFinished) {
    source.scores = {{"an", ServerQuality::Unknown}};
    quality.start();
    ASSERT_EQ(source.asked.size(), 1u);

    time.advance(10'000);  // a slow read: no second round meanwhile
    EXPECT_EQ(source.asked.size(), 1u);

    source.answer({{"an", {{"cam", 1'000, 0}}}});
    time.advance(kQualitySampleMs - 1);
    EXPECT_EQ(source.asked.size(), 1u);
    time.advance(1);
    EXPECT_EQ(source.asked.size(), 2u);
}

// Binh's Excellent score gives Good without a read. An's first counters only set a baseline.
// Rising counters then give Weak, and identical ones change nothing. Once an is scored Good
// (Medium), no read is made and the count stays at 3.
TEST_F(RemoteQualityTest, AsksOnlyForUnscoredParticipantsAndPublishesOnlyChanges) {
    source.scores = {{"an", ServerQuality::Unknown}, {"binh", ServerQuality::Excellent}};
    quality.start();
    ASSERT_EQ(source.asked.size(), 1u);
    EXPECT_EQ(source.asked[0], QStringList{"an"});
    source.answer({{"an", {{"cam", 1'000, 0}}}});
    EXPECT_EQ(published, 1);  // binh's score
    EXPECT_EQ(quality.levelOf("binh"), NetLevel::Good);
    EXPECT_EQ(quality.levelOf("an"), std::nullopt);

    time.advance(kQualitySampleMs);
    source.answer({{"an", {{"cam", 1'100, 100}}}});
    EXPECT_EQ(published, 2);
    EXPECT_EQ(quality.levelOf("an"), NetLevel::Weak);

    time.advance(kQualitySampleMs);
    source.answer({{"an", {{"cam", 1'100, 100}}}});  // nothing new: no publication
    EXPECT_EQ(published, 2);
    EXPECT_EQ(quality.levelOf("an"), NetLevel::Weak);

    source.scores = {{"an", ServerQuality::Good}, {"binh", ServerQuality::Excellent}};
    time.advance(kQualitySampleMs);  // everyone scored: no read at all
    EXPECT_EQ(source.asked.size(), 3u);
    EXPECT_EQ(published, 3);
    EXPECT_EQ(quality.levelOf("an"), NetLevel::Medium);
}

// Binh's Poor score gives the only level after the first round, since an has just a baseline. When
// binh leaves during the next read, his entry disappears and only an's Good estimate remains.
TEST_F(RemoteQualityTest, ParticipantsWhoLeftDuringTheReadAreDropped) {
    source.scores = {{"an", ServerQuality::Unknown}, {"binh", ServerQuality::Poor}};
    quality.start();
    source.answer({{"an", {{"cam", 1'000, 0}}}});
    ASSERT_EQ(quality.levels().size(), 1u);

    time.advance(kQualitySampleMs);
    source.scores = {{"an", ServerQuality::Unknown}};  // binh leaves while an's counters are read
    source.answer({{"an", {{"cam", 2'000, 0}}}});
    EXPECT_EQ(quality.levels(), (std::map<QString, NetLevel>{{"an", NetLevel::Good}}));
}

// After stop() the held answer is dropped and no timer runs. After a restart, the first answer
// only sets a baseline, so nothing is published.
TEST_F(RemoteQualityTest, AnAnswerAfterStopIsIgnored) {
    source.scores = {{"an", ServerQuality::Unknown}};
    quality.start();
    quality.stop();
    source.answer({{"an", {{"cam", 1'000, 0}}}});
    EXPECT_EQ(time.activeTimers(), 0);

    quality.start();  // the ignored answer left no baseline: this one only sets it
    source.answer({{"an", {{"cam", 2'000, 500}}}});
    EXPECT_EQ(quality.levelOf("an"), std::nullopt);
    EXPECT_EQ(published, 0);
}

} // namespace
} // namespace vl::room
