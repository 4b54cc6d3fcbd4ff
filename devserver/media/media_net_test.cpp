// The synthetic network's figures per quality, the side channel's lines, and the signalling query.
#include "devserver/media/media_net.h"
#include "devserver/media/rtc_query.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::devserver::media {
namespace {

using signal::ConnectionQuality;

// The client's own rating of a loss share and a round trip (3 good, 2 fair, 1 weak): the figures
// of each quality must land in the quality's own band.
int lossLevel(double loss) { return loss <= 0.02 ? 3 : loss <= 0.08 ? 2 : 1; }
// These mirror the client's rating, 3 for good, 2 for fair and 1 for weak. For example, GOOD's
// 0.04 loss and 300 ms round trip both rate 2.
int rttLevel(int rttMs) { return rttMs < 250 ? 3 : rttMs < 600 ? 2 : 1; }

TEST(MediaNet, EachQualityHasFiguresInItsBand) {
    const struct Row {
        ConnectionQuality quality;
        const char* name;
        int level;
    } rows[] = {
        {ConnectionQuality::Excellent, "EXCELLENT", 3},
        {ConnectionQuality::Good, "GOOD", 2},
        {ConnectionQuality::Poor, "POOR", 1},
        {ConnectionQuality::Lost, "LOST", 1},
    };
    // Jitter must rise strictly from EXCELLENT to LOST. Starting at -1 lets EXCELLENT's 5 pass the
    // first comparison.
    int previousJitter = -1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const NetFigures f = figuresOf({row.quality, std::nullopt});
        EXPECT_EQ(lossLevel(f.loss), row.level);
        EXPECT_EQ(rttLevel(f.rttMs), row.level);
        EXPECT_GT(f.jitterMs, previousJitter);
        previousJitter = f.jitterMs;
        EXPECT_EQ(qualityName(row.quality), row.name);
        EXPECT_EQ(parseQuality(row.name), row.quality);
    }
    // Parsing is case-sensitive, and an empty name matches nothing.
    EXPECT_EQ(parseQuality("excellent"), std::nullopt);
    EXPECT_EQ(parseQuality(""), std::nullopt);
}

TEST(MediaNet, GivenLossWinsAndStaysAShare) {
    const struct Row {
        std::optional<double> loss;
        double expected;
    } rows[] = {{0.2, 0.2}, {0.0, 0.0}, {1.5, 1.0}, {-0.1, 0.0}, {std::nullopt, 0.04}};
    for (const Row& row : rows) {
        EXPECT_DOUBLE_EQ(figuresOf({ConnectionQuality::Good, row.loss}).loss, row.expected);
    }
}

TEST(MediaNet, SideChannelLines) {
    EXPECT_EQ(netLine("hs3a01", {ConnectionQuality::Poor, 0.3}),
              (QJsonObject{{"type", "net"}, {"identity", "hs3a01"}, {"loss", 0.3}, {"jitterMs", 60}, {"rttMs", 700}}));
    EXPECT_EQ(levelLine("hs3a01", 0.75), (QJsonObject{{"type", "level"}, {"identity", "hs3a01"}, {"level", 0.75}}));
    // A level above 1 is clamped to 1.
    EXPECT_EQ(levelLine("hs3a01", 2).value("level").toDouble(), 1.0);
}

// An absent key leaves the defaults: no token, autoSubscribe true, protocol 0, no reconnect and no
// sid. Values are percent-decoded ("PA%5F1" becomes "PA_1"), and reconnect accepts "1" or "true".
// A negative protocol gives 0, and unrecognised values ("maybe", auto_subscribe=2) keep the
// defaults.
TEST(RtcQuery, ReadsWhatTheMediaClientSends) {
    const struct Row {
        const char* label;
        QByteArray query;
        QString token;
        bool autoSubscribe;
        int protocol;
        bool reconnect;
        QString sid;
    } rows[] = {
        {"first connect", "access_token=aa.bb.cc&auto_subscribe=1&sdk=cpp&version=1.0&protocol=15", "aa.bb.cc", true, 15,
         false, {}},
        {"resume", "access_token=aa.bb.cc&reconnect=1&sid=PA_0102&auto_subscribe=0&protocol=15", "aa.bb.cc", false, 15,
         true, "PA_0102"},
        {"percent-encoded", "access_token=a%2Eb.c&sid=PA%5F1&reconnect=true", "a.b.c", true, 0, true, "PA_1"},
        {"nothing", "", {}, true, 0, false, {}},
        {"odd values", "protocol=-3&reconnect=maybe&auto_subscribe=2", {}, true, 0, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const RtcQuery q = parseRtcQuery(row.query);
        EXPECT_EQ(q.accessToken, row.token);
        EXPECT_EQ(q.autoSubscribe, row.autoSubscribe);
        EXPECT_EQ(q.protocol, row.protocol);
        EXPECT_EQ(q.reconnect, row.reconnect);
        EXPECT_EQ(q.sid, row.sid);
    }
}

} // namespace
} // namespace vl::devserver::media
