/*
 * Checks the per-round loss estimate of remote participants. Each case feeds estimateRound a
 * script of rounds, passes each round's state into the next, and compares the levels and the
 * changed flag after every round. The cases cover per-track baselines, sums over a participant's
 * tracks, counters that restart or dip, rounds without packets, the server's score taking
 * priority, participants leaving, and keeping participants apart. A second test inspects the kept
 * baselines directly.
 */
#include "room/quality/loss_estimate.h"

#include "room/quality/quality_test_levels.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

TrackCounters track(const char* id, quint64 received, qint64 lost) { return {QString::fromLatin1(id), received, lost}; }

RemoteCounters unscored(const char* identity, std::vector<TrackCounters> tracks) {
    // An Unknown server quality makes estimateRound sample the tracks instead of taking a score.
    return {QString::fromLatin1(identity), ServerQuality::Unknown, std::move(tracks)};
}

// Tracks default to none; when they are given together with a real score they are ignored and
// leave no baseline.
RemoteCounters scored(const char* identity, ServerQuality quality, std::vector<TrackCounters> tracks = {}) {
    return {QString::fromLatin1(identity), quality, std::move(tracks)};
}

using Levels = std::map<QString, NetLevel>;
using namespace test_levels;

struct EstimateRound {
    std::vector<RemoteCounters> present;
    Levels levels;  // after the round
    // changed compares the levels after the round with those before it, so a round that keeps the
    // same map reports false even when baselines moved.
    bool changed;
};

struct EstimateCase {
    const char* name;
    std::vector<EstimateRound> rounds;
};

TEST(LossEstimate, RoundsOverTime) {
    // In the replaced-camera case, cam-2's first sample only sets its baseline, and the mic's 100
    // new packets without loss keep G. In the next round cam-2 adds 20 lost and 100 received and
    // the mic adds 100 received: 20 lost of 220, and 2'000 > 1'760 gives W. In the reconnection
    // case, the round at 200 / 5 adds nothing because both counters are below their baseline, so
    // lossLevel sees no packets and G is kept.
    const EstimateCase cases[] = {
        {"the first sample of a track is only its baseline",
         {{{unscored("an", {track("mic", 500, 400)})}, {}, false},
          {{unscored("an", {track("mic", 1'500, 400)})}, {{"an", G}}, true}}},
        {"lost and received are summed over the participant's tracks",
         {{{unscored("an", {track("mic", 100, 0), track("cam", 1'000, 0)})}, {}, false},
          // mic 0 of 100 lost, cam 9 of 100 lost: 9 of 200 = 4.5 %
          {{unscored("an", {track("mic", 200, 0), track("cam", 1'091, 9)})}, {{"an", M}}, true}}},
        {"a replaced camera starts a new baseline instead of subtracting the old one",
         {{{unscored("an", {track("mic", 1'000, 0), track("cam-1", 50'000, 100)})}, {}, false},
          {{unscored("an", {track("mic", 1'100, 0), track("cam-1", 51'000, 100)})}, {{"an", G}}, true},
          // cam-2's 40 lost of 90 would make the estimate weak if it were counted from zero, and
          // would go below zero if it were counted against cam-1
          {{unscored("an", {track("mic", 1'200, 0), track("cam-2", 50, 40)})}, {{"an", G}}, false},
          {{unscored("an", {track("mic", 1'300, 0), track("cam-2", 150, 60)})}, {{"an", W}}, true}}},
        {"counters that went down are skipped and become the new baseline",
         {{{unscored("an", {track("cam", 10'000, 300)})}, {}, false},
          {{unscored("an", {track("cam", 11'000, 300)})}, {{"an", G}}, true},
          // the same track after a reconnection: both counters started again
          {{unscored("an", {track("cam", 200, 5)})}, {{"an", G}}, false},
          // counted from 200 / 5: 25 lost of 225
          {{unscored("an", {track("cam", 400, 30)})}, {{"an", W}}, true}}},
        {"a loss count that dips adds nothing while the received packets still count",
         {{{unscored("an", {track("cam", 1'000, 100)})}, {}, false},
          {{unscored("an", {track("cam", 2'000, 98)})}, {{"an", G}}, true}}},
        {"a participant receiving no packets keeps its previous estimate",
         {{{unscored("an", {track("cam", 1'000, 0)})}, {}, false},
          {{unscored("an", {track("cam", 1'100, 10)})}, {{"an", W}}, true},
          {{unscored("an", {track("cam", 1'100, 10)})}, {{"an", W}}, false},  // counters still
          {{unscored("an", {})}, {{"an", W}}, false},                          // camera and mic off
          {{unscored("an", {track("mic", 10, 0)})}, {{"an", W}}, false},       // mic on: a new baseline
          {{unscored("an", {track("mic", 110, 0)})}, {{"an", G}}, true}}},
        {"never estimated and never receiving: no level",
         {{{unscored("an", {})}, {}, false}, {{unscored("an", {})}, {}, false}}},
        {"the server's score wins; without it the estimate takes over from a fresh baseline",
         {{{scored("an", ServerQuality::Excellent, {track("cam", 1'000, 500)})}, {{"an", G}}, true},
          {{scored("an", ServerQuality::Poor)}, {{"an", W}}, true},
          {{unscored("an", {track("cam", 5'000, 0)})}, {{"an", W}}, false},
          {{unscored("an", {track("cam", 6'000, 0)})}, {{"an", G}}, true}}},
        {"participants that left are dropped",
         {{{scored("an", ServerQuality::Good), scored("binh", ServerQuality::Excellent)},
           {{"an", M}, {"binh", G}},
           true},
          {{scored("binh", ServerQuality::Excellent)}, {{"binh", G}}, true},
          {{scored("binh", ServerQuality::Excellent)}, {{"binh", G}}, false}}},
        {"one participant's tracks never count for another",
         {{{unscored("an", {track("cam", 1'000, 0)}), unscored("binh", {track("cam", 1'000, 0)})}, {}, false},
          {{unscored("an", {track("cam", 2'000, 0)}), unscored("binh", {track("cam", 1'100, 100)})},
           {{"an", G}, {"binh", W}},
           true}}},
    };
    // Each case starts from an empty state, so no levels or baselines carry over between cases.
    for (const EstimateCase& c : cases) {
        LossEstimateState state;
        int n = 0;
        for (const EstimateRound& r : c.rounds) {
            LossEstimateStep step = estimateRound(state, r.present);
            EXPECT_EQ(step.next.levels, r.levels) << c.name << ", round " << n;
            // In the server-score case, round three is the first sample after scored rounds and
            // has no baseline, so W is kept and changed is false. Round four adds 1'000 received
            // with 0 lost, which gives G with changed true.
            EXPECT_EQ(step.changed, r.changed) << c.name << ", round " << n;
            // The next round must start from this round's baselines and levels; moving is enough
            // because step is not read again.
            state = std::move(step.next);
            ++n;
        }
    }
}

// Round one keeps a baseline for an's cam-1 and none for binh, whose score wins. Round two has
// binh gone and an showing only cam-2, and rebuilds the baselines from the present tracks alone.
// So cam-1 is forgotten and the map holds one participant with one track.
TEST(LossEstimate, KeepsBaselinesOnlyForPresentUnscoredTracks) {
    LossEstimateState state;
    state = estimateRound(state, {unscored("an", {track("cam-1", 10, 0)}), scored("binh", ServerQuality::Good)}).next;
    state = estimateRound(state, {unscored("an", {track("cam-2", 10, 0)})}).next;
    ASSERT_EQ(state.baselines.size(), 1u);
    ASSERT_EQ(state.baselines.at("an").size(), 1u);
    EXPECT_TRUE(state.baselines.at("an").count("cam-2"));
}

} // namespace
} // namespace vl::room
