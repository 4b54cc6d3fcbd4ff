#pragma once
// The messages of the local school's synthetic media side channel (JSON text frames):
//   {"type":"net","identity":…,"loss":0..1,"jitterMs":n,"rttMs":n}
//     what this participant's network does to what it receives from `identity` (its own
//     identity: its uplink);
//   {"type":"level","identity":…,"level":0..1}
//     `identity` is speaking at that level (sent every 100 ms while it speaks).
// Values out of range are clamped; a frame that is not one of these is ignored.
#include <QString>
#include <optional>
#include <variant>

namespace vl::room {

struct NetConditions {
    double loss = 0;     // 0–1
    double jitterMs = 0;
    double rttMs = 0;

    bool operator==(const NetConditions&) const = default;
};

struct MediaSimNet {
    QString identity;
    NetConditions net;

    bool operator==(const MediaSimNet&) const = default;
};

struct MediaSimLevel {
    QString identity;
    double level = 0; // 0–1

    bool operator==(const MediaSimLevel&) const = default;
};

using MediaSimMessage = std::variant<MediaSimNet, MediaSimLevel>;

std::optional<MediaSimMessage> parseMediaSimMessage(const QString& text);

} // namespace vl::room
