/*
 * Turns the probe's statistics report into a measurement, combines a round's result with the
 * server's score, and maps the result to the device check's status. measureProbe takes loss from
 * the outbound counters and the remote-inbound reports, and round-trip from the candidate pairs
 * (through usableRoundTrip and keepLargest). It rates each part with lossLevel and roundTripLevel
 * and joins them with lower.
 */
#include "room/quality/probe_rules.h"

#include <algorithm>
#include <cmath>

namespace vl::room {
namespace {

template <typename T>
void keepLargest(std::optional<T>& best, std::optional<T> value) {
    // An absent value never replaces anything, and the first present value is always kept.
    if (value && (!best || *value > *best)) best = value;
}

// A round-trip the platform could not measure (negative, not a number) counts as missing.
std::optional<double> usableRoundTrip(std::optional<double> ms) {
    // isfinite rejects NaN and the infinities; a negative round-trip is dropped as well.
    if (ms && std::isfinite(*ms) && *ms >= 0) return ms;
    return std::nullopt;
}

std::optional<double> probeRoundTrip(const ProbeStatsReport& report) {
    // The selected pair wins only when its round-trip is usable; otherwise the nominated pairs
    // below decide.
    if (!report.selectedPairId.isEmpty()) {
        for (const auto& pair : report.pairs) {
            if (pair.id != report.selectedPairId) continue;
            if (const auto ms = usableRoundTrip(pair.currentRoundTripMs)) return ms;
        }
    }
    // Pairs that are not nominated are ignored; with no usable nominated pair the round-trip stays
    // absent.
    std::optional<double> largest;
    for (const auto& pair : report.pairs)
        if (pair.nominated) keepLargest(largest, usableRoundTrip(pair.currentRoundTripMs));
    return largest;
}

} // namespace

ProbeMeasurement measureProbe(const ProbeStatsReport& report) {
    ProbeMeasurement m;
    m.sent = report.packetsSent;
    // With zero or absent packets sent, lost and lossLevel stay absent, so the loss part is
    // missing rather than perfect.
    if (m.sent && *m.sent > 0) {
        std::optional<qint64> remoteLost;
        std::optional<double> fraction;
        for (const auto& r : report.remoteInbound) {
            keepLargest(remoteLost, r.packetsLost);
            keepLargest(fraction, r.fractionLost);
        }
        quint64 lost = report.retransmittedPacketsSent.value_or(0);
        // Checking for more than zero before the cast keeps a negative remote count (e.g. −3) from
        // wrapping into a huge unsigned number.
        if (remoteLost && *remoteLost > 0) lost = std::max(lost, quint64(*remoteLost));
        if (fraction && *fraction > 0) {
            // The fraction is capped at 1 before scaling: 0.0496 × 1,000 sent = 49.6, which rounds
            // to 50 lost.
            const double fromFraction = std::round(std::min(*fraction, 1.0) * double(*m.sent));
            lost = std::max(lost, quint64(fromFraction));
        }
        m.lost = lost;
        // Retransmissions can outnumber the packets sent: nothing arrived unharmed then.
        m.lossLevel = lossLevel(lost, lost < *m.sent ? *m.sent - lost : 0);
    }
    m.roundTripMs = probeRoundTrip(report);
    if (m.roundTripMs) m.roundTripLevel = roundTripLevel(*m.roundTripMs);
    // A missing part counts as Good, so it never lowers the part that was measured.
    if (m.lossLevel || m.roundTripLevel)
        m.level = lower(m.lossLevel.value_or(NetLevel::Good), m.roundTripLevel.value_or(NetLevel::Good));
    return m;
}

NetLevel probeResultWithTrack(std::optional<NetLevel> measured, std::optional<NetLevel> serverLatest,
                              NetLevel connectLevel) {
    // The server's score can only lower the measured level, and the connect level is then ignored.
    if (measured) return lower(*measured, serverLatest.value_or(NetLevel::Good));
    return serverLatest.value_or(connectLevel);
}

ProbeStatus probeStatus(bool running, std::optional<NetLevel> result) {
    // Running wins even when a result already exists.
    if (running) return ProbeStatus::Checking;
    if (!result) return ProbeStatus::Fail;
    return *result == NetLevel::Weak ? ProbeStatus::Weak : ProbeStatus::Ok;
}

QString probeStatusName(ProbeStatus status) {
    switch (status) {
    case ProbeStatus::Checking: return QStringLiteral("checking");
    case ProbeStatus::Ok: return QStringLiteral("ok");
    case ProbeStatus::Weak: return QStringLiteral("weak");
    case ProbeStatus::Fail: return QStringLiteral("fail");
    }
    // Reached only for a value outside the four enumerators.
    return QStringLiteral("fail");
}

} // namespace vl::room
