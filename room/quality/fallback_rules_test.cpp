/*
 * Drives the fallback rules through scripted timelines of the own connection quality and checks
 * the fallback level that results. It also checks which remote videos each level receives and
 * which tiles turn audio-only. Each timeline case calls fallbackBeat once every
 * kFallbackEvaluateMs from time zero, passes the returned state into the next beat, and compares
 * the level at chosen instants. The video cases show level 0 receiving every tested video and
 * level 1 keeping the own, the speaker's and the spotlighted participant's video. At level 2 the
 * speaker and the spotlight lose theirs while the own stays.
 */
#include "room/quality/fallback_rules.h"

#include "room/quality/quality_constants.h"

#include <gtest/gtest.h>

#include <vector>

namespace vl::room {
namespace {

// The own level from `fromMs` on (none: the server has not scored the own participant).
struct OwnSegment {
    qint64 fromMs;
    std::optional<NetLevel> level;
};

// An expected fallback level at one moment; the script is run up to and including atMs before the
// check.
struct LevelAt {
    qint64 atMs;
    int level;
};

struct FallbackCase {
    const char* name;
    std::vector<OwnSegment> own;
    std::vector<LevelAt> expect;  // in time order
    int toasts;                   // over the whole script, up to the last expectation
};

constexpr std::optional<NetLevel> kPoor = NetLevel::Weak;
constexpr std::optional<NetLevel> kFair = NetLevel::Medium;
constexpr std::optional<NetLevel> kGood = NetLevel::Good;
constexpr std::optional<NetLevel> kUnscored = std::nullopt;

// The level in force at t is that of the last segment starting at or before t, so segments must be
// listed in ascending fromMs. Before the first segment, or inside a kUnscored one, the result is
// none. For example, {{0, kPoor}, {4'900, kGood}} gives Weak at 4'750 and Good at 5'000.
std::optional<NetLevel> ownAt(const std::vector<OwnSegment>& own, qint64 t) {
    std::optional<NetLevel> level;
    for (const OwnSegment& s : own)
        if (s.fromMs <= t) level = s.level;
    return level;
}

TEST(FallbackRules, OwnConnectionOverTime) {
    const FallbackCase cases[] = {
        {"poor for 4.9 s, then good: no fallback",
         {{0, kPoor}, {4'900, kGood}},
         {{4'750, 0}, {5'000, 0}, {30'000, 0}},
         0},
        {"poor for 5 s: only the speaker's video; 10 s longer: none",
         {{0, kPoor}},
         {{4'750, 0}, {5'000, 1}, {14'750, 1}, {15'000, 2}, {60'000, 2}},
         1},
        {"good for 10 s brings all video back",
         {{0, kPoor}, {15'250, kGood}},
         {{15'000, 2}, {25'000, 2}, {25'250, 0}},
         1},
        {"fair counts as good",
         {{0, kPoor}, {6'000, kFair}},
         {{5'000, 1}, {15'750, 1}, {16'000, 0}},
         1},
        {"a poor beat breaks the good run",
         {{0, kPoor}, {16'000, kGood}, {20'000, kPoor}, {20'250, kGood}},
         {{15'000, 2}, {26'000, 2}, {30'000, 2}, {30'250, 0}},
         1},
        {"a good beat breaks the poor run",
         {{0, kPoor}, {3'000, kGood}, {3'250, kPoor}},
         {{5'000, 0}, {8'000, 0}, {8'250, 1}},
         1},
        {"beats without a score change nothing",
         {{0, kPoor}, {2'000, kUnscored}, {4'000, kPoor}},
         {{4'750, 0}, {5'000, 1}},
         1},
        {"no score while poor at level 1 does not restore",
         {{0, kPoor}, {6'000, kUnscored}},
         {{5'000, 1}, {14'750, 1}, {40'000, 1}},
         1},
        {"level 1 restores after 10 s of good before it falls further",
         {{0, kPoor}, {5'250, kGood}},
         {{5'000, 1}, {15'000, 1}, {15'250, 0}},
         1},
        {"the toast shows once per fall from full video",
         {{0, kPoor}, {16'000, kGood}, {30'000, kPoor}},
         {{5'000, 1}, {15'000, 2}, {26'000, 0}, {34'750, 0}, {35'000, 1}},
         2},
    };
    for (const FallbackCase& c : cases) {
        FallbackState state;
        int toasts = 0;
        // t persists across expectations, so each expectation continues the same sequence of beats
        // instead of restarting at zero.
        qint64 t = 0;
        for (const LevelAt& e : c.expect) {
            // The bound is inclusive, so a beat landing exactly on atMs runs before the level is
            // checked.
            for (; t <= e.atMs; t += kFallbackEvaluateMs) {
                const FallbackStep step = fallbackBeat(state, t, ownAt(c.own, t));
                // A toast is expected exactly when the level leaves 0 (full video). A fall from 1
                // to 2, or a restore, gives none, which is why the last case counts two toasts for
                // two falls from full video.
                const bool fell = state.level == 0 && step.next.level > 0;
                EXPECT_EQ(step.toast, fell) << c.name << " at " << t;
                toasts += step.toast;
                // The next beat must see the returned state; without this assignment every beat
                // would start again from the initial state.
                state = step.next;
            }
            EXPECT_EQ(state.level, e.level) << c.name << " at " << e.atMs;
        }
        EXPECT_EQ(toasts, c.toasts) << c.name;
    }
}

TEST(FallbackRules, WhichVideoIsReceived) {
    // The cases use the three identities as the own participant, the speaker and the spotlighted
    // one; noSpotlight leaves the spotlight empty.
    const VideoFocus focus{"me", "speaker", "spot"};
    const VideoFocus noSpotlight{"me", "speaker", ""};
    const struct {
        int level;
        const char* identity;
        VideoFocus focus;
        bool receives;
    } cases[] = {
        {0, "me", focus, true},       {0, "kid", focus, true},       {0, "speaker", focus, true},
        {1, "me", focus, true},       {1, "speaker", focus, true},   {1, "spot", focus, true},
        {1, "kid", focus, false},     {1, "", noSpotlight, false},   {1, "spot", noSpotlight, false},
        {2, "me", focus, true},       {2, "speaker", focus, false},  {2, "spot", focus, false},
    };
    // An empty identity against an empty spotlight is not received at level 1, so an empty
    // spotlight matches no one.
    for (const auto& c : cases) {
        EXPECT_EQ(fallbackReceivesVideo(c.level, c.identity, c.focus), c.receives)
            << "level " << c.level << " " << c.identity;
    }
}

TEST(FallbackRules, AudioOnlyTilesHaveTheirCameraOn) {
    const VideoFocus focus{"me", "speaker", ""};
    // Audio-only means a camera that is on while this level does not receive its video, as for kid
    // at levels 2 and 1.
    EXPECT_TRUE(fallbackAudioOnly(2, "kid", true, focus));
    EXPECT_FALSE(fallbackAudioOnly(2, "kid", false, focus));  // camera off: the ordinary off tile
    EXPECT_FALSE(fallbackAudioOnly(2, "me", true, focus));    // the own camera is always shown
    EXPECT_FALSE(fallbackAudioOnly(1, "speaker", true, focus));
    EXPECT_TRUE(fallbackAudioOnly(1, "kid", true, focus));
    EXPECT_FALSE(fallbackAudioOnly(0, "kid", true, focus));
}

} // namespace
} // namespace vl::room
