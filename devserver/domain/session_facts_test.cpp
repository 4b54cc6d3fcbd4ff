/*
 * Tests SessionFacts through its public calls: opening and closing stays, the star cap and star
 * ids, and the wire names of the star reasons.
 */
#include "devserver/domain/session_facts.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>
#include <set>

namespace vl::dev {
namespace {

TEST(SessionFacts, StaysOpenOnJoinAndCloseOnLeave) {
    SessionFacts facts;
    EXPECT_FALSE(facts.joined("s1", "a"));
    EXPECT_FALSE(facts.recordLeave("s1", "a", 50));  // never came

    EXPECT_TRUE(facts.recordJoin("s1", "a", 100));
    // Refused because the stay from 100 is still open; that stay keeps its join time of 100.
    EXPECT_FALSE(facts.recordJoin("s1", "a", 120));  // a second device: the same stay
    EXPECT_TRUE(facts.recordLeave("s1", "a", 200));
    EXPECT_FALSE(facts.recordLeave("s1", "a", 210));  // already out
    EXPECT_TRUE(facts.recordJoin("s1", "a", 300));
    EXPECT_TRUE(facts.recordJoin("s1", "b", 310));
    EXPECT_TRUE(facts.recordJoin("s2", "a", 400));

    const std::vector<AttendanceInterval> stays = facts.intervalsOf("s1", "a");
    ASSERT_EQ(stays.size(), 2u);
    EXPECT_EQ(stays[0].joinedAtMs, 100);
    EXPECT_EQ(stays[0].leftAtMs, 200);
    EXPECT_EQ(stays[1].joinedAtMs, 300);
    EXPECT_FALSE(stays[1].leftAtMs);
    // s1 holds three stays, two of a and one of b; the stay in s2 is counted apart.
    EXPECT_EQ(facts.intervals("s1").size(), 3u);
    EXPECT_TRUE(facts.joined("s1", "b"));
    EXPECT_FALSE(facts.joined("s2", "b"));
    EXPECT_TRUE(facts.intervals("nobody-came").empty());
}

TEST(SessionFacts, StarsAreCountedPerSessionUpToTheLimit) {
    SessionFacts facts;
    std::vector<QString> ids;
    for (int i = 0; i < kStarsPerStudentMax; ++i) {
        const std::optional<StarGiven> star = facts.giveStar("s1", "a", StarReason::DidWell, "t", 1000 + i);
        ASSERT_TRUE(star) << i;
        ids.push_back(star->id);
    }
    // After kStarsPerStudentMax stars in s1, one more gives none.
    EXPECT_FALSE(facts.giveStar("s1", "a", StarReason::SpokeWell, "t", 2000));  // the eleventh
    // The same student starts again from zero in another session; an empty giver is allowed, as
    // for a full quiz score.
    const std::optional<StarGiven> other = facts.giveStar("s2", "a", StarReason::QuizFull, QString(), 3000);
    ASSERT_TRUE(other);
    EXPECT_EQ(facts.starsOf("s1", "a"), kStarsPerStudentMax);
    EXPECT_EQ(facts.starsOf("s2", "a"), 1);
    EXPECT_EQ(facts.starsOf("s1", "b"), 0);

    ids.push_back(other->id);
    // Ids come from one counter across sessions, so the set of ids keeps every one of them.
    EXPECT_EQ(std::set<QString>(ids.begin(), ids.end()).size(), ids.size());  // every star has its own id
    ASSERT_EQ(facts.stars("s1").size(), std::size_t(kStarsPerStudentMax));
    EXPECT_EQ(facts.stars("s1").front().givenAtMs, 1000);
    EXPECT_EQ(facts.stars("s2").front().reason, StarReason::QuizFull);
}

TEST(SessionFacts, StarReasonsByWireName) {
    for (StarReason reason : {StarReason::DidWell, StarReason::HelpedPeer, StarReason::Improved, StarReason::QuizFull,
                              StarReason::SpokeWell})
        EXPECT_EQ(parseStarReason(enumName(reason)), reason);
    EXPECT_EQ(enumName(StarReason::SpokeWell), "SPOKE_WELL");
    // Parsing is case-sensitive, so only the uppercase wire name parses.
    EXPECT_FALSE(parseStarReason("did_well"));
}

} // namespace
} // namespace vl::dev
