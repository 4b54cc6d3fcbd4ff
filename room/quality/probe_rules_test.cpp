/*
 * Table tests of the probe rules, built with the lossReport and withPairs builders and the G/M/W
 * short names. They cover measureProbe's lost count and level, probeResultWithTrack's combining,
 * and the status names. Remote-inbound entries are written as {packetsLost, fractionLost,
 * roundTripMs} and pairs as {id, nominated, currentRoundTripMs}.
 */
#include "room/quality/probe_rules.h"

#include "room/quality/quality_test_levels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vl::room {
namespace {

using Report = ProbeStatsReport;
using Inbound = ProbeStatsReport::RemoteInbound;
using Pair = ProbeStatsReport::CandidatePair;

using namespace test_levels;

// A report with only the loss figures (no candidate pairs).
Report lossReport(std::optional<quint64> sent, std::optional<quint64> retransmitted, std::vector<Inbound> inbound) {
    // Leaves selectedPairId empty and pairs empty, so the round-trip part of such a report is
    // absent.
    Report r;
    r.packetsSent = sent;
    r.retransmittedPacketsSent = retransmitted;
    r.remoteInbound = std::move(inbound);
    return r;
}

// Takes the report by value so it can wrap the result of lossReport and return a changed copy.
Report withPairs(Report r, QString selected, std::vector<Pair> pairs) {
    r.selectedPairId = std::move(selected);
    r.pairs = std::move(pairs);
    return r;
}

// First case: 210 retransmitted beats the 40 reported lost and the 0.04 × 1,000 = 40 from the
// fraction, so lost is 210. The pair round-trip of 40 ms means the weak level comes from loss. The
// server's RTCP round-trip of 900 in the inbound entries never changes a level.
TEST(ProbeRules, MeasuresTheTestTrack) {
    const struct {
        const char* name;
        Report report;
        std::optional<quint64> lost;
        std::optional<NetLevel> level;
    } cases[] = {
        {"20 % loss reported as 4 %, 21 % retransmitted: one bar",
         withPairs(lossReport(1'000, 210, {{40, 0.04, 35}}), "p1", {{"p1", true, 40}}), 210, W},
        {"remote loss counted against what was sent",
         lossReport(1'000, 5, {{90, std::nullopt, {}}}), 90, W},
        {"the largest fraction lost, rounded, over the remote reports",
         lossReport(1'000, 0, {{10, 0.01, {}}, {3, 0.0496, {}}}), 50, M},
        {"2 % is still good", lossReport(1'000, 20, {{4, 0.0, {}}}), 20, G},
        {"negative remote loss counts as none", lossReport(1'000, 0, {{-3, std::nullopt, {}}}), 0, G},
        {"retransmissions beyond what was sent", lossReport(100, 150, {}), 150, W},
        {"transport round-trip of 40 ms, whatever the server's RTCP round-trip",
         withPairs(lossReport(1'000, 0, {{0, 0.0, 900}}), "p1", {{"p1", true, 40}, {"p2", true, 900}}), 0, G},
        {"no selected pair: the largest nominated pair's round-trip",
         withPairs(Report{}, "", {{"a", true, 300}, {"b", true, 700}, {"c", false, 50}}), std::nullopt, W},
        {"a selected pair without a round-trip falls back to the nominated pairs",
         withPairs(Report{}, "a", {{"a", true, std::nullopt}, {"b", true, 300}}), std::nullopt, M},
        {"an unusable round-trip is missing",
         withPairs(Report{}, "a", {{"a", true, std::nan("")}, {"b", true, -1}}), std::nullopt, std::nullopt},
        {"the lower of loss and round-trip",
         withPairs(lossReport(1'000, 50, {}), "a", {{"a", true, 100}}), 50, M},
        {"round-trip decides when the loss part is missing",
         withPairs(lossReport(std::nullopt, 50, {}), "a", {{"a", true, 650}}), std::nullopt, W},
        {"nothing sent: loss part missing", withPairs(lossReport(0, 0, {}), "a", {{"a", true, 100}}), std::nullopt, G},
        {"both parts missing: nothing measured", Report{}, std::nullopt, std::nullopt},
    };
    // Each failure message carries the case's name.
    for (const auto& c : cases) {
        const ProbeMeasurement m = measureProbe(c.report);
        EXPECT_EQ(m.lost, c.lost) << c.name;
        EXPECT_EQ(m.level, c.level) << c.name;
    }
}

// The connect level differs from the result in most cases, which shows it is used only when
// neither a measurement nor a server score exists.
TEST(ProbeRules, ResultWithATestTrack) {
    const struct {
        std::optional<NetLevel> measured;
        std::optional<NetLevel> server;
        NetLevel connect;
        NetLevel result;
    } cases[] = {
        {G, std::nullopt, W, G},  // no score counts as 3; the connect time is not used
        {G, W, G, W},             // the server's score can lower the result
        {M, G, W, M},
        {W, G, G, W},
        {std::nullopt, M, W, M},  // nothing measured: the server's score
        {std::nullopt, std::nullopt, M, M},  // neither: the connect time
    };
    for (const auto& c : cases) {
        // Prints both levels through bars() on failure, with 0 standing for an absent level.
        EXPECT_EQ(probeResultWithTrack(c.measured, c.server, c.connect), c.result)
            << (c.measured ? bars(*c.measured) : 0) << " " << (c.server ? bars(*c.server) : 0);
    }
}

// Running gives "checking" even with a result; once stopped, no result gives "fail", weak gives
// "weak", and medium or good give "ok".
TEST(ProbeRules, Status) {
    const struct {
        bool running;
        std::optional<NetLevel> result;
        const char* status;
    } cases[] = {
        {true, std::nullopt, "checking"}, {true, G, "checking"}, {false, std::nullopt, "fail"},
        {false, W, "weak"},               {false, M, "ok"},      {false, G, "ok"},
    };
    // Compared as std::string so that a failure prints readable names.
    for (const auto& c : cases)
        EXPECT_EQ(probeStatusName(probeStatus(c.running, c.result)).toStdString(), c.status);
}

} // namespace
} // namespace vl::room
