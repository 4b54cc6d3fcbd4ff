#pragma once
// The rules of the device check's network probe: how the test track's statistics report becomes
// a level, how that level meets the server's score and the connect time, and the item's status.
#include "room/quality/net_level.h"

#include <QString>
#include <optional>
#include <vector>

namespace vl::room {

// The parts of the test track's statistics report that the probe reads. Absent values are what
// the platform did not report.
struct ProbeStatsReport {
    // outbound RTP of the test track
    std::optional<quint64> packetsSent;
    std::optional<quint64> retransmittedPacketsSent;
    // what the receiving side reported back (one entry per remote-inbound report)
    struct RemoteInbound {
        std::optional<qint64> packetsLost;
        std::optional<double> fractionLost;  // 0..1
        std::optional<double> roundTripMs;   // the server's RTCP round-trip: never used for the level
    };
    std::vector<RemoteInbound> remoteInbound;
    // the transport's candidate pairs
    struct CandidatePair {
        QString id;
        bool nominated = false;
        std::optional<double> currentRoundTripMs;
    };
    QString selectedPairId;  // empty when the transport names none
    std::vector<CandidatePair> pairs;
};

struct ProbeMeasurement {
    std::optional<quint64> sent;
    std::optional<quint64> lost;
    std::optional<double> roundTripMs;
    std::optional<NetLevel> lossLevel;
    std::optional<NetLevel> roundTripLevel;
    // the lower of the two parts, a missing part counting as 3; none when both are missing
    std::optional<NetLevel> level;
};

// sent = outbound packets sent; lost = the largest of the remote-reported packets lost, the
// packets retransmitted and round(largest fraction lost × sent), rated against sent − lost;
// round-trip = the selected candidate pair's current round-trip, else the largest of the
// nominated pairs'.
ProbeMeasurement measureProbe(const ProbeStatsReport& report);

// The result of a round that sent a test track: the lower of the measured level and the
// server's latest score of the probe connection (3 when none); when nothing was measured, the
// server's score, else the connect-time level.
NetLevel probeResultWithTrack(std::optional<NetLevel> measured, std::optional<NetLevel> serverLatest,
                              NetLevel connectLevel);

// The network item of the device check.
enum class ProbeStatus : quint8 { Checking, Ok, Weak, Fail };

// Running → checking; no result (no probe room, a failed connection) → fail; 1 → weak; 2–3 → ok.
ProbeStatus probeStatus(bool running, std::optional<NetLevel> result);
// "checking", "ok", "weak", "fail"
QString probeStatusName(ProbeStatus status);

} // namespace vl::room
