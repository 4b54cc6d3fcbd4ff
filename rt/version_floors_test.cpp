/*
 * Checks VersionFloors by feeding messages in order, comparing each admit answer, then reading the
 * remembered floor.
 */
#include "rt/version_floors.h"

#include <gtest/gtest.h>

namespace vl::rt {
namespace {

RtMessage notice(const char* type, const char* session, std::optional<double> version) {
    RtMessage m;
    m.type = QString::fromLatin1(type);
    if (session) m.sessionId = QString::fromLatin1(session);
    m.version = version;
    return m;
}

TEST(VersionFloors, DropsWhatIsNotNewerPerSession) {
    VersionFloors floors;
    struct Step {
        RtMessage message;
        bool admitted;
    };
    // Traced: s1's floor becomes 9, so 7 and a 9 of another type are refused because the floor is
    // per session; s2 starts its own; board_ui 1000 passes without raising s1, so 10 and then 3
    // pass.
    const Step steps[] = {
        {notice("roster.changed", "s1", 9), true},
        {notice("roster.changed", "s1", 7), false},
        {notice("lobby.changed", "s1", 9), false},
        {notice("lobby.changed", "s2", 1), true},       // another session has its own numbering
        {notice("roster.changed", "s1", std::nullopt), true},
        {notice("pong", nullptr, std::nullopt), true},
        {notice("class.board_ui.changed", "s1", 1000), true}, // own numbering, not remembered
        {notice("roster.changed", "s1", 10), true},
        {notice("class.board_ui.changed", "s1", 3), true},
    };
    for (const Step& s : steps) EXPECT_EQ(floors.admit(s.message), s.admitted) << s.message.type.toStdString();
    // 10, not 1000: the exempt type never wrote a floor.
    EXPECT_EQ(floors.floorOf("s1"), 10.0);
}

TEST(VersionFloors, ForgettingASessionAcceptsLowVersionsAgain) {
    VersionFloors floors;
    ASSERT_TRUE(floors.admit(notice("roster.changed", "s1", 9)));
    floors.forget("s1");
    // With no floor left, version 1 is admitted and becomes the new floor.
    EXPECT_TRUE(floors.admit(notice("roster.changed", "s1", 1)));
}

} // namespace
} // namespace vl::rt
