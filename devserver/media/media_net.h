#pragma once
// The synthetic network of the media stand-in: what a participant's connection quality (as test
// control set it) means in packets, delay and jitter, and the JSON lines of the side channel
// (/edu/media-sim) that tell a subscriber's synthetic media engine about it:
//
//   {"type":"net","identity":…,"loss":0..1,"jitterMs":n,"rttMs":n}
//   {"type":"level","identity":…,"level":0..1}
//
// The figures of each quality sit in the bands the client's own rules rate as that quality
// (loss ≤ 2 %, round trip < 250 ms: good; ≤ 8 %, < 600 ms: fair; beyond: weak).
#include "devserver/media/media_room_book.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vl::devserver::media {

struct NetFigures {
    double loss = 0;
    int jitterMs = 0;
    int rttMs = 0;
};

NetFigures figuresOf(const NetState& net);

QJsonObject netLine(const QString& identity, const NetState& net);
QJsonObject levelLine(const QString& identity, double level);

// "EXCELLENT", "GOOD", "POOR", "LOST".
QString qualityName(signal::ConnectionQuality quality);
std::optional<signal::ConnectionQuality> parseQuality(const QString& name);

} // namespace vl::devserver::media
