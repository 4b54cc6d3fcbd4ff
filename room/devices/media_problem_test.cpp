/*
 * Tests the error-name tables case by case: each refusal and missing-device name maps to its
 * problem, and unknown, empty or wrongly cased names fall to Busy. A room error is Network only
 * when it has a code and no device name. Both problemName overloads give the same words.
 */
#include "room/devices/media_problem.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

TEST(MediaProblem, DeviceErrorNamesMapToTheirProblem) {
    struct Case {
        const char* name;
        MediaProblem problem;
    };
    // Lists every name of the refusal and missing-device tables, some of the other device names,
    // and names no table holds, which must be Busy.
    const Case cases[] = {
        {"NotAllowedError", MediaProblem::Blocked},
        {"SecurityError", MediaProblem::Blocked},
        {"PermissionDeniedError", MediaProblem::Blocked},
        {"NotFoundError", MediaProblem::None},
        {"OverconstrainedError", MediaProblem::None},
        {"DevicesNotFoundError", MediaProblem::None},
        {"NotReadableError", MediaProblem::Busy},
        {"TrackStartError", MediaProblem::Busy},
        {"AbortError", MediaProblem::Busy},
        {"SomethingNewError", MediaProblem::Busy},
        {"", MediaProblem::Busy},
        {"notallowederror", MediaProblem::Busy}, // names are exact
    };
    // Latin-1 conversion keeps each name's characters as written, so the case-sensitive lookup is
    // what is tested.
    for (const Case& c : cases)
        EXPECT_EQ(mediaProblemOf(QString::fromLatin1(c.name)), c.problem) << c.name;
}

TEST(MediaProblem, RoomProblemIsNetworkOnlyForTheMediaClientsOwnErrors) {
    struct Case {
        const char* name;
        std::optional<int> code;
        RoomMediaProblem problem;
    };
    // Pairs names with and without codes so the code alone cannot decide: device names with codes
    // keep their problem, and unknown or empty names with codes become Network.
    const Case cases[] = {
        {"NotAllowedError", std::nullopt, RoomMediaProblem::Blocked},
        {"NotFoundError", std::nullopt, RoomMediaProblem::None},
        {"NotReadableError", std::nullopt, RoomMediaProblem::Busy},
        // A device exception keeps its meaning even when it carries a legacy numeric code.
        {"SecurityError", 18, RoomMediaProblem::Blocked},
        {"NotFoundError", 8, RoomMediaProblem::None},
        {"NotReadableError", 0, RoomMediaProblem::Busy},
        // The media client's own errors carry a code and no device name.
        {"", 1, RoomMediaProblem::Network},
        {"LivekitError", 13, RoomMediaProblem::Network},
        {"PublishTrackError", 0, RoomMediaProblem::Network},
        // Neither a device name nor a code: some other device error.
        {"Error", std::nullopt, RoomMediaProblem::Busy},
    };
    // The code prints as -1 when absent, only in the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(roomMediaProblemOf(QString::fromLatin1(c.name), c.code), c.problem)
            << c.name << " " << (c.code ? *c.code : -1);
}

// MediaProblem names pass through toRoomProblem, so they match the RoomMediaProblem words; Network
// exists only on the room side.
TEST(MediaProblem, Names) {
    EXPECT_EQ(problemName(MediaProblem::Blocked), "blocked");
    EXPECT_EQ(problemName(MediaProblem::None), "none");
    EXPECT_EQ(problemName(MediaProblem::Busy), "busy");
    EXPECT_EQ(problemName(RoomMediaProblem::Network), "network");
}

} // namespace
} // namespace vl::room
