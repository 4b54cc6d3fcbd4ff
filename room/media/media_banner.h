#pragma once
// The one banner that tells the teacher what is wrong with the class's connection, and the
// signal bars of the top bar. Pure rules over monotonic milliseconds; the caller re-evaluates at
// `recheckAt` (a quiet period running out) and on every change of the inputs.
//
// - Media down: from a failed connect or the start of rejoining until the room is connected
//   again (it does not flicker with each attempt).
// - Flaky: the control channel or the machine is offline, at once; the media client
//   reconnecting while the network is up, only after 8 s of continuous reconnection.
// - Just back online: for 8 s after the control channel stops being offline.
// - Banner, by priority: media down while online and not just back online; else flaky; else none.
#include "room/media/room_state.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vl {
class TextTable;
}

namespace vl::room {

enum class MediaBanner { None, MediaDown, NetFlaky };

struct SignalBars {
    enum class Kind { None, Sending, Bars };
    Kind kind = Kind::None;
    int bars = 0; // 1–3 for Bars

    bool operator==(const SignalBars&) const = default;
};

struct BannerInput {
    RoomState state = RoomState::Idle;
    bool mediaDown = false;
    bool machineOnline = true;
    bool channelOnline = true;
    // Since when the media client has been reconnecting without a break (none when it is not).
    std::optional<qint64> reconnectingSince;
    // When the control channel last stopped being offline (none when it never was).
    std::optional<qint64> channelBackAt;
    // The local participant's quality, 1–3, when known.
    std::optional<int> localQuality;
    qint64 nowMs = 0;
};

struct BannerOutput {
    MediaBanner banner = MediaBanner::None;
    SignalBars signal;
    bool flaky = false;
    bool justBackOnline = false;
    // The next moment at which the output changes by time alone.
    std::optional<qint64> recheckAt;
};

BannerOutput mediaBanner(const BannerInput& in);

// Media down after a state change: set by a failed connect, cleared by a connection. (Starting to
// rejoin sets it too; the caller does that.)
bool mediaDownAfter(bool mediaDown, RoomState state);

struct BannerText {
    QString title;
    QString text;

    bool operator==(const BannerText&) const = default;
};

// The banner's texts in the class's language; empty for none.
BannerText bannerText(MediaBanner banner, const TextTable& texts);

} // namespace vl::room
