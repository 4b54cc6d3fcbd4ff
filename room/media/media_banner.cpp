/*
 * Computes the banner, the signal bars and the next recheck time from one snapshot of room state
 * and timestamps, and keeps no state of its own. Each quiet window, the reconnection one and the
 * channel-return one, offers its end to the recheck time, which keeps the earliest. The caller
 * thus knows when time alone will change the output.
 */
#include "room/media/media_banner.h"

#include "room/media/room_constants.h"
#include "text/text_table.h"

#include <algorithm>

namespace vl::room {

BannerOutput mediaBanner(const BannerInput& in) {
    BannerOutput out;
    const bool offline = !in.machineOnline || !in.channelOnline;
    std::optional<qint64> recheck;
    auto later = [&](qint64 at) { recheck = recheck ? std::min(*recheck, at) : at; };

    bool longReconnection = false;
    if (in.state == RoomState::Reconnecting && in.reconnectingSince) {
        // With the 8 s window, reconnecting since 992,001 at now 1,000,000 ends at 1,000,001: the
        // reconnection is not long yet, and a recheck is due in 1 ms.
        const qint64 quietEnd = *in.reconnectingSince + kReconnectQuietMs;
        longReconnection = in.nowMs >= quietEnd;
        if (!longReconnection) later(quietEnd);
    }
    out.flaky = offline || longReconnection;

    if (in.channelOnline && in.channelBackAt) {
        const qint64 backEnd = *in.channelBackAt + kReconnectQuietMs;
        out.justBackOnline = in.nowMs < backEnd;
        if (out.justBackOnline) later(backEnd);
    }

    // Being offline or just back online hides media down; offline then shows as flaky, and just
    // back without flakiness shows no banner.
    if (in.mediaDown && !offline && !out.justBackOnline)
        out.banner = MediaBanner::MediaDown;
    else if (out.flaky)
        out.banner = MediaBanner::NetFlaky;

    // Flaky always shows one bar, even with media down; an unknown quality shows three bars, and a
    // known one is clamped to 1–3.
    if (out.flaky)
        out.signal = {SignalBars::Kind::Bars, 1};
    else if (in.state == RoomState::Failed || in.mediaDown)
        out.signal = {SignalBars::Kind::None, 0};
    else if (in.state == RoomState::Connecting)
        out.signal = {SignalBars::Kind::Sending, 0};
    else
        out.signal = {SignalBars::Kind::Bars, std::clamp(in.localQuality.value_or(3), 1, 3)};

    out.recheckAt = recheck;
    return out;
}

bool mediaDownAfter(bool mediaDown, RoomState state) {
    // Failed sets the flag and Connected clears it; every other state keeps the previous value.
    if (state == RoomState::Failed) return true;
    if (state == RoomState::Connected) return false;
    return mediaDown;
}

BannerText bannerText(MediaBanner banner, const TextTable& texts) {
    switch (banner) {
    case MediaBanner::MediaDown:
        return {texts.t(QStringLiteral("mediaDown")), texts.t(QStringLiteral("mediaDownText"))};
    case MediaBanner::NetFlaky:
        return {texts.t(QStringLiteral("netFlaky")), texts.t(QStringLiteral("netFlakyText"))};
    case MediaBanner::None: break;
    }
    return {};
}

} // namespace vl::room
