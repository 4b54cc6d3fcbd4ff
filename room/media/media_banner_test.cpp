/*
 * Table tests of the banner rules at a fixed now. Each case builds an input from a room state, a
 * media-down flag and an optional tweak, then checks the banner, the signal bars and the recheck
 * time. Further tests check that media down holds across state changes and that the banner texts
 * are right in both languages.
 */
#include "room/media/media_banner.h"

#include "common/testing/qt_printers.h"
#include "text/tables.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

// Large enough that subtracting up to 59 s still gives a positive time.
constexpr qint64 kNow = 1'000'000;
const SignalBars kNoBars{SignalBars::Kind::None, 0};
const SignalBars kSending{SignalBars::Kind::Sending, 0};
SignalBars bars(int n) { return {SignalBars::Kind::Bars, n}; }

// recheckAt defaults to none, so a case that omits it asserts that time alone changes nothing.
struct Case {
    const char* what;
    BannerInput in;
    MediaBanner banner;
    SignalBars signal;
    std::optional<qint64> recheckAt = std::nullopt;
};

BannerInput input(RoomState state, bool mediaDown = false) {
    BannerInput in;
    in.state = state;
    in.mediaDown = mediaDown;
    in.nowMs = kNow;
    return in;
}

// Tweaks a copy of the input with the lambda and returns it, so each case changes only its own
// input.
BannerInput with(BannerInput in, auto change) {
    change(in);
    return in;
}

TEST(MediaBanner, PriorityAndSignal) {
    // Back 7,999 ms ago plus the 8 s window ends one millisecond after kNow, hence the recheck at
    // kNow + 1. Back 8,000 ms ago ends exactly at kNow, so media down shows and nothing is
    // scheduled.
    const Case cases[] = {
        {"connected", input(RoomState::Connected), MediaBanner::None, bars(3)},
        {"connected with a known quality",
         with(input(RoomState::Connected), [](BannerInput& in) { in.localQuality = 2; }), MediaBanner::None, bars(2)},
        {"connecting sends", input(RoomState::Connecting), MediaBanner::None, kSending},
        {"failed", input(RoomState::Failed, true), MediaBanner::MediaDown, kNoBars},
        {"rejoining", input(RoomState::Idle, true), MediaBanner::MediaDown, kNoBars},
        {"a new room connecting while media is down", input(RoomState::Connecting, true), MediaBanner::MediaDown,
         kNoBars},
        {"machine offline while media is down",
         with(input(RoomState::Idle, true), [](BannerInput& in) { in.machineOnline = false; }), MediaBanner::NetFlaky,
         bars(1)},
        {"channel offline while connected",
         with(input(RoomState::Connected), [](BannerInput& in) { in.channelOnline = false; }), MediaBanner::NetFlaky,
         bars(1)},
        {"channel just back: media down is not announced yet",
         with(input(RoomState::Idle, true), [](BannerInput& in) { in.channelBackAt = kNow - 7'999; }),
         MediaBanner::None, kNoBars, kNow + 1},
        {"channel back 8 s ago",
         with(input(RoomState::Idle, true), [](BannerInput& in) { in.channelBackAt = kNow - 8'000; }),
         MediaBanner::MediaDown, kNoBars},
    };
    // Each failed expectation names its case through the streamed description.
    for (const Case& c : cases) {
        const BannerOutput out = mediaBanner(c.in);
        EXPECT_EQ(out.banner, c.banner) << c.what;
        EXPECT_EQ(out.signal, c.signal) << c.what;
        EXPECT_EQ(out.recheckAt, c.recheckAt) << c.what;
    }
}

// A short reconnection of the media client while the network is up is not announced.
TEST(MediaBanner, QuietRule) {
    // Builds an input that has been reconnecting since forMs before kNow, optionally with the
    // machine offline.
    auto reconnecting = [](qint64 forMs, bool machineOnline = true) {
        return with(input(RoomState::Reconnecting), [&](BannerInput& in) {
            in.reconnectingSince = kNow - forMs;
            in.machineOnline = machineOnline;
        });
    };
    // At 0 ms the window ends at kNow + 8,000; offline still schedules that end though it is flaky
    // already; a Connected state ignores a leftover reconnectingSince.
    const Case cases[] = {
        {"just started", reconnecting(0), MediaBanner::None, bars(3), kNow + 8'000},
        {"7.999 s", reconnecting(7'999), MediaBanner::None, bars(3), kNow + 1},
        {"8 s", reconnecting(8'000), MediaBanner::NetFlaky, bars(1)},
        {"59 s", reconnecting(59'000), MediaBanner::NetFlaky, bars(1)},
        {"offline: at once", reconnecting(0, false), MediaBanner::NetFlaky, bars(1), kNow + 8'000},
        {"no longer reconnecting",
         with(input(RoomState::Connected), [](BannerInput& in) { in.reconnectingSince = kNow - 9'000; }),
         MediaBanner::None, bars(3)},
    };
    for (const Case& c : cases) {
        const BannerOutput out = mediaBanner(c.in);
        EXPECT_EQ(out.banner, c.banner) << c.what;
        EXPECT_EQ(out.signal, c.signal) << c.what;
        EXPECT_EQ(out.recheckAt, c.recheckAt) << c.what;
    }
}

TEST(MediaBanner, MediaDownHoldsUntilConnected) {
    const struct {
        bool before;
        RoomState state;
        bool after;
    } cases[] = {
        {false, RoomState::Failed, true},      {true, RoomState::Idle, true},
        {true, RoomState::Connecting, true},   {true, RoomState::Reconnecting, true},
        {true, RoomState::Disconnected, true}, {true, RoomState::Connected, false},
        {false, RoomState::Connecting, false}, {false, RoomState::Disconnected, false},
    };
    // Failed sets the flag from false, only Connected clears it, and every other state carries it
    // unchanged either way.
    for (const auto& c : cases) EXPECT_EQ(mediaDownAfter(c.before, c.state), c.after) << roomStateName(c.state);
}

// Compares each banner's title and text with the room tables of both languages; no banner gives
// empty texts.
TEST(MediaBanner, TextsInBothLanguages) {
    const TextTable& vi = roomTable(Language::VI);
    const TextTable& en = roomTable(Language::EN);
    EXPECT_EQ(bannerText(MediaBanner::MediaDown, vi),
              (BannerText{"Đường truyền hình và tiếng đang gián đoạn",
                          "Phòng chờ và danh sách lớp vẫn dùng được. Hệ thống đang tự nối lại…"}));
    EXPECT_EQ(bannerText(MediaBanner::MediaDown, en),
              (BannerText{"The class server is interrupted — video and sound are paused",
                          "The waiting room and class list still work. Reconnecting…"}));
    EXPECT_EQ(bannerText(MediaBanner::NetFlaky, vi),
              (BannerText{"Mạng của bạn đang yếu — đang nối lại…", "Hình và tiếng sẽ tự trở lại khi có mạng."}));
    EXPECT_EQ(bannerText(MediaBanner::NetFlaky, en),
              (BannerText{"Your connection is unstable — reconnecting…", "Video and sound will come back by themselves."}));
    EXPECT_EQ(bannerText(MediaBanner::None, vi), BannerText{});
    // Also checks one further entry of the room tables in both languages.
    EXPECT_EQ(vi.t("playAgain"), QStringLiteral("Phát lại"));
    EXPECT_EQ(en.t("playAgain"), QStringLiteral("Play again"));
}

} // namespace
} // namespace vl::room
