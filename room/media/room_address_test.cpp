/*
 * Table test of roomAddress: each case pairs a given signalling address and school origin with the
 * expected result and names the rule it checks.
 */
#include "room/media/room_address.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

TEST(RoomAddress, PathsLiveOnTheSchoolsHostAndOthersAreKept) {
    const struct {
        const char* what;
        QString url;
        QUrl origin;
        QString address;
    } cases[] = {
        {"path over https", "/rtc", QUrl("https://school.example"), "wss://school.example/rtc"},
        {"path over http keeps the port", "/rtc", QUrl("http://127.0.0.1:58081/edu/graphql"),
         "ws://127.0.0.1:58081/rtc"},
        {"path with a query", "/rtc?x=1", QUrl("https://school.example:8443"), "wss://school.example:8443/rtc?x=1"},
        {"no user info from the origin", "/rtc", QUrl("https://u:p@school.example/"), "wss://school.example/rtc"},
        {"ipv6 host", "/rtc", QUrl("http://[::1]:7880"), "ws://[::1]:7880/rtc"},
        {"a double slash stays on the host", "//elsewhere.example/x", QUrl("https://school.example"),
         "wss://school.example//elsewhere.example/x"},
        {"full wss address unchanged", "wss://media.example/rtc", QUrl("http://127.0.0.1:58081"),
         "wss://media.example/rtc"},
        {"full ws address unchanged", "ws://127.0.0.1:7880", QUrl("https://school.example"), "ws://127.0.0.1:7880"},
        {"relative text unchanged", "rtc", QUrl("https://school.example"), "rtc"},
        {"empty unchanged", "", QUrl("https://school.example"), ""},
    };
    // Only a leading slash is looked at, so the double-slash case is still joined to the origin's
    // host rather than read as another host; text without a leading slash, even empty, passes
    // through untouched.
    for (const auto& c : cases) EXPECT_EQ(roomAddress(c.url, c.origin), c.address) << c.what;
}

} // namespace
} // namespace vl::room
