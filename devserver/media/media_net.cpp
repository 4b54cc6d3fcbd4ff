/*
 * Turns a connection quality set by test control into fixed loss, jitter and round-trip figures,
 * with an optional planted loss taking priority. It also builds the JSON net and level lines for
 * the side channel, and maps qualities to and from their upper-case names.
 */
#include "devserver/media/media_net.h"

#include <algorithm>

namespace vl::devserver::media {

NetFigures figuresOf(const NetState& net) {
    NetFigures f;
    switch (net.quality) {
    // Loss, jitter and round trip rise with each worse quality. Each pair of loss and round trip
    // stays inside the band the client rates as that quality.
    case signal::ConnectionQuality::Excellent: f = {0.0, 5, 40}; break;
    case signal::ConnectionQuality::Good: f = {0.04, 20, 300}; break;
    case signal::ConnectionQuality::Poor: f = {0.15, 60, 700}; break;
    case signal::ConnectionQuality::Lost: f = {1.0, 200, 1500}; break;
    }
    // A planted loss replaces the quality's default and is clamped to a share: 1.5 becomes 1.0 and
    // -0.1 becomes 0.0.
    if (net.loss) f.loss = std::clamp(*net.loss, 0.0, 1.0);
    return f;
}

QJsonObject netLine(const QString& identity, const NetState& net) {
    const NetFigures f = figuresOf(net);
    return {{"type", "net"}, {"identity", identity}, {"loss", f.loss}, {"jitterMs", f.jitterMs}, {"rttMs", f.rttMs}};
}

QJsonObject levelLine(const QString& identity, double level) {
    // The level is clamped to 0..1, so 2 is sent as 1.
    return {{"type", "level"}, {"identity", identity}, {"level", std::clamp(level, 0.0, 1.0)}};
}

QString qualityName(signal::ConnectionQuality quality) {
    switch (quality) {
    case signal::ConnectionQuality::Excellent: return QStringLiteral("EXCELLENT");
    case signal::ConnectionQuality::Good: return QStringLiteral("GOOD");
    case signal::ConnectionQuality::Poor: return QStringLiteral("POOR");
    case signal::ConnectionQuality::Lost: return QStringLiteral("LOST");
    }
    return {};
}

// Only the exact upper-case names from qualityName match. Anything else, including an empty
// string, gives nullopt.
std::optional<signal::ConnectionQuality> parseQuality(const QString& name) {
    for (signal::ConnectionQuality q : {signal::ConnectionQuality::Excellent, signal::ConnectionQuality::Good,
                                        signal::ConnectionQuality::Poor, signal::ConnectionQuality::Lost})
        if (qualityName(q) == name) return q;
    return std::nullopt;
}

} // namespace vl::devserver::media
