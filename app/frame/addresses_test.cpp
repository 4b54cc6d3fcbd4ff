/*
 * Table tests for the address helpers. Each case turns a UTF-8 literal into a QString, runs one
 * helper and compares the result, streaming the input address so a failure names its case.
 */
#include "app/frame/addresses.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

using namespace vl::frame;

TEST(Addresses, LegacyTarget) {
    // An optional target lets std::nullopt mean "not legacy", which differs from any expected
    // string.
    struct Case { const char* address; std::optional<const char*> target; };
    const Case cases[] = {
        {"/edu/l/3a", "/l/3a"},
        {"/edu", "/"},
        {"/edu/", "/"},
        {"/edu/console", "/console/"},
        {"/ostrel-conf-bff-school/l/3a", "/l/3a"},
        {"/ostrel-conf-bff-platform/console", "/console/"},
        {"/x/l/3a/", "/l/3a"},
        {"/x/console/", "/console/"},
        {"/x/console/schools/12", "/console/schools/12"},
        {"/edu/lop/abc", "/lop/abc"},
        // Query and fragment travel with the corrected path.
        {"/edu/l/3a?from=mail#top", "/l/3a?from=mail#top"},
        {"/edu?x=1", "/?x=1"},
        {"/x/console#a", "/console/#a"},
        // Not legacy.
        {"/lop/x/l/3a", std::nullopt},  // the first segment is the application's own
        {"/l/x/l/3a", std::nullopt},
        {"/class/x/console", std::nullopt},
        {"/dang-nhap/l/3a", std::nullopt},
        {"/x/l/3a/b", std::nullopt},
        {"/x/l/", std::nullopt},
        {"/x/consoles", std::nullopt},
        {"/educate", std::nullopt},
        {"/console", std::nullopt},
        {"/l/3a", std::nullopt},
        {"/", std::nullopt},
        {"/a/b/l/3a", std::nullopt},
        {"/lop/abc?next=/edu", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QString> got = legacyTarget(QString::fromUtf8(c.address));
        // The expected value is built in the same optional form as the result, so one EXPECT_EQ
        // covers both the legacy and the non-legacy cases.
        const std::optional<QString> want = c.target ? std::optional<QString>(QString::fromUtf8(*c.target)) : std::nullopt;
        EXPECT_EQ(got, want) << c.address;
    }
}

// The false cases cover a lookalike segment ("/flop/"), "lop" with no slash after it, and "/lop/"
// present only in the query.
TEST(Addresses, LiveClassRoute) {
    struct Case { const char* address; bool live; };
    const Case cases[] = {
        {"/lop/s1", true},
        {"/lop/s1/kiem-tra", true},
        {"/lop/s1/bang/b1", true},
        {"/lop/s1/bai-ca-lop/c1", true},
        {"/lop/s1?x=1", true},
        {"/", false},
        {"/class/s1/session/c1/review", false},
        {"/l/lop", false},
        {"/flop/s1", false},
        {"/?next=/lop/s1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isLiveClassRoute(QString::fromUtf8(c.address)), c.live) << c.address;
}

// Only "/lop/<id>" with at most one final slash counts: a deeper path, an empty id, a missing
// slash or a double final slash is refused.
TEST(Addresses, RoomPath) {
    struct Case { const char* address; bool room; };
    const Case cases[] = {
        {"/lop/s1", true},
        {"/lop/s1/", true},
        {"/lop/s1?x=1", true},
        {"/lop/s1/kiem-tra", false},  // the room check is not blocked
        {"/lop/", false},
        {"/lop", false},
        {"/lop/s1//", false},
        {"/class/s1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isRoomPath(QString::fromUtf8(c.address)), c.room) << c.address;
}
