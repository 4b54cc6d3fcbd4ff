/*
 * Drives a LobbyController over the fake GraphQL transport and a session channel on a hand-driven
 * socket, with the fixture's clock advanced by hand. Each test reaches a shown lobby through
 * make() and shown(). It then feeds lobby notices, query answers and admission answers in a chosen
 * order. This checks paced re-reads, wait texts, one admission at a time, failure handling and the
 * offline lock.
 */
#include "day/entry/lobby_controller.h"

#include "day/my_day/my_day_test_fixture.h"
#include "rt/rt_connection.h"
#include "rt/session_channel.h"
#include "rt/testing/fake_rt_socket.h"
#include "text/tables.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vl::day {
namespace {

using testing::at;
using testing::iso;
using api::testing::FakeTransport;

// A lobby entry still waiting with the FIRST reason; its account id is derived from the entry id.
QJsonObject waiting(const QString& id, const QString& name, qint64 requestedAtMs) {
    return {{"id", id},
            {"__typename", "LobbyEntry"},
            {"account", QJsonObject{{"id", "acc-" + id}, {"__typename", "RoomPerson"}, {"fullName", name}}},
            {"deviceLabel", QJsonValue::Null},
            {"reason", "FIRST"},
            {"status", "WAITING"},
            {"requestedAt", iso(requestedAtMs)},
            {"leftAt", QJsonValue::Null}};
}

QJsonObject lobbyData(const QJsonArray& entries) { return {{"lobby", entries}}; }

QJsonObject admitData() { return {{"admitFromLobby", QJsonObject{{"admittedEntryIds", QJsonArray{}}, {"waiting", 0}}}}; }

// A room's lobby over the window's GraphQL stack and a control channel on a hand-driven socket.
class LobbyTest : public testing::ApiFixture {
protected:
    LobbyTest() {
        // The channel enters the same session id that start() and notice() use, and its socket is
        // opened, so notices reach the channel from the first test step.
        auto link = std::make_unique<rt::RtConnection>(QUrl("ws://h/edu/ws"), rt::testing::fixedSubprotocols({"velinora.rt.v1"}),
                                                       sockets, time, random);
        client = std::make_unique<rt::RtClient>(std::move(link));
        channel = std::make_unique<rt::SessionChannel>(*client, time, random);
        channel->enter("ses-1", {.message = {}, .resync = [] {}, .offlinePoll = [] {}}, true);
        sockets.last().open();
    }
    ~LobbyTest() override {
        // The offline callback captures this and calls into lobby, so it is cleared first. The
        // lobby is then destroyed before the channel, which owns the lobby's paced refetch.
        channel->setOfflineChanged({});
        lobby.reset();
        channel.reset();
    }

    LobbyController& make() {
        LobbySetup setup;
        setup.api = &api;
        setup.channel = channel.get();
        setup.texts = &appTable();
        setup.clock = &time.clock();
        setup.timers = &time;
        setup.admitted = [this] { ++admittedCalls; };
        lobby = std::make_unique<LobbyController>(std::move(setup));
        // start() comes before the offline callback is set, and flush() lets the first read go out
        // so shown() can answer it.
        lobby->start("ses-1");
        channel->setOfflineChanged([this](bool offline) { lobby->setOffline(offline); });
        flush();
        return *lobby;
    }
    // A lobby showing `entries` after its first read.
    LobbyController& shown(const QJsonArray& entries) {
        LobbyController& l = make();
        EXPECT_TRUE(answerData("ClassroomLobby", lobbyData(entries)));
        return l;
    }
    void notice(const char* type) {
        // Notices carry the session id the channel entered; the channel decides by type whether
        // the lobby re-reads.
        sockets.last().receive(QJsonObject{{"type", type}, {"session_id", "ses-1"}});
        flush();
    }
    QStringList admittedIds() const {
        const FakeTransport::Sent* s = last("ClassroomAdmit");
        if (!s) return {};
        QStringList ids;
        // Reads the ids from the last ClassroomAdmit request's variables, so tests see exactly
        // what was asked for.
        for (const QJsonValue& v : s->body.value("variables").toObject().value("entryIds").toArray()) ids << v.toString();
        return ids;
    }

    rt::testing::FakeRtSockets sockets;
    std::unique_ptr<rt::RtClient> client;
    std::unique_ptr<rt::SessionChannel> channel;
    std::unique_ptr<LobbyController> lobby;
    int admittedCalls = 0;
};

TEST_F(LobbyTest, ShowsTheWaitingStudentsWithThePillAndRows) {
    // The fixture's clock reads three to four minutes after the first request and under a minute
    // after the second, so one row shows three minutes and the other a fresh arrival.
    LobbyController& l = shown({waiting("lb-1", "Nguyễn Minh An", at(17, 27)), waiting("lb-2", "Trần Bảo", at(17, 30))});
    EXPECT_EQ(l.waiting(), 2);
    EXPECT_EQ(l.pillText(), QString::fromUtf8("2 em đang chờ"));
    EXPECT_EQ(l.pillAction(), QString::fromUtf8("Cho vào tất cả"));
    const QVariantList rows = l.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value("initials").toString(), "NA");
    EXPECT_EQ(rows[0].toMap().value("waited").toString(), QString::fromUtf8("chờ 3 phút"));
    EXPECT_EQ(rows[1].toMap().value("waited").toString(), QString::fromUtf8("vừa vào"));

    // The minutes move on without a new read.
    QSignalSpy changed(&l, &LobbyController::changed);
    // Two timer periods add one minute, moving the second row from under a minute to one.
    advance(kLobbyMinuteMs * 2);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(l.rows()[1].toMap().value("waited").toString(), QString::fromUtf8("chờ 1 phút"));
    // Only the first read went out: the ticks redraw, they never query.
    EXPECT_EQ(sent("ClassroomLobby"), 1);
}

TEST_F(LobbyTest, ABurstOfLobbyNoticesCostsAtMostTwoPacedReads) {
    LobbyController& l = shown({});
    EXPECT_EQ(l.waiting(), 0);
    EXPECT_EQ(l.pillText(), "");
    notice("lobby.changed");
    notice("lobby.changed");
    notice("roster.changed");  // not the lobby's
    EXPECT_EQ(open("ClassroomLobby"), 0) << "the re-read waits a moment for more notices";
    // After the 500 ms pause the two lobby notices yield a single read, and the roster notice adds
    // none.
    advance(500);
    ASSERT_EQ(open("ClassroomLobby"), 1);
    // A notice during a read is not lost: it queues one more read, sent after this one settles and
    // the pause passes.
    notice("lobby.changed");  // during the read: one more read after it
    ASSERT_TRUE(answerData("ClassroomLobby", lobbyData({waiting("lb-1", "Lê Vy", at(17, 30))})));
    EXPECT_EQ(l.waiting(), 1);
    EXPECT_EQ(l.pillText(), QString::fromUtf8("1 em đang chờ"));
    EXPECT_EQ(l.pillAction(), QString::fromUtf8("Cho vào"));
    advance(500);
    EXPECT_EQ(sent("ClassroomLobby"), 3) << "the first read, then at most two for the burst";
}

TEST_F(LobbyTest, ThePillLetsInExactlyTheStudentsShownAndOneAdmissionAtATime) {
    LobbyController& l = shown({waiting("lb-1", "Lê Vy", at(17, 20)), waiting("lb-2", "Trần Bảo", at(17, 21))});
    ASSERT_TRUE(l.admitShown());
    EXPECT_EQ(admittedIds(), (QStringList{"lb-1", "lb-2"}));
    EXPECT_TRUE(l.admitting());
    EXPECT_TRUE(l.rows()[0].toMap().value("admitting").toBool());

    // Someone queues while the admission is on its way: the list grows, the request does not.
    notice("lobby.changed");
    advance(500);
    ASSERT_TRUE(answerData("ClassroomLobby", lobbyData({waiting("lb-1", "Lê Vy", at(17, 20)), waiting("lb-2", "Trần Bảo", at(17, 21)),
                                                        waiting("lb-3", "Phạm Hà", at(17, 30))})));
    EXPECT_FALSE(l.admit("lb-3")) << "every other button waits for the admission in flight";
    EXPECT_FALSE(l.admitShown());
    EXPECT_EQ(sent("ClassroomAdmit"), 1);

    ASSERT_TRUE(answerData("ClassroomAdmit", admitData()));
    EXPECT_FALSE(l.admitting());
    EXPECT_EQ(admittedCalls, 1) << "the room re-reads the session";
    ASSERT_EQ(open("ClassroomLobby"), 1) << "the lobby is re-read at once";
    ASSERT_TRUE(answerData("ClassroomLobby", lobbyData({waiting("lb-3", "Phạm Hà", at(17, 30))})));
    EXPECT_EQ(lobbyIds(l.items()), QStringList{"lb-3"}) << "the newcomer keeps waiting";

    EXPECT_FALSE(l.admit("lb-9")) << "an entry not shown is never sent";
    ASSERT_TRUE(l.admit("lb-3"));
    EXPECT_EQ(admittedIds(), QStringList{"lb-3"});
}

TEST_F(LobbyTest, AFailedAdmissionSaysSoAndFromThePillOpensThePopup) {
    LobbyController& l = shown({waiting("lb-1", "Lê Vy", at(17, 20)), waiting("lb-2", "Trần Bảo", at(17, 21))});
    QSignalSpy popup(&l, &LobbyController::showPopup);

    ASSERT_TRUE(l.admit("lb-1"));
    ASSERT_TRUE(answer("ClassroomAdmit", FakeTransport::unreachable()));
    EXPECT_EQ(l.error(), QString::fromUtf8("Chưa cho vào được. Kiểm tra mạng rồi thử lại."));
    EXPECT_EQ(popup.count(), 0) << "a row's failure shows in the pop-up already open";
    EXPECT_EQ(admittedCalls, 0);

    ASSERT_TRUE(l.admitShown());
    EXPECT_EQ(l.error(), "") << "a new try clears the old failure";
    // A server refusal fails the same way as a lost network; this time the failure comes through
    // the pill, so the pop-up opens once.
    ASSERT_TRUE(answer("ClassroomAdmit", FakeTransport::refusal("INTERNAL")));
    EXPECT_EQ(popup.count(), 1);
    EXPECT_FALSE(l.admitting());
    EXPECT_EQ(l.waiting(), 2) << "nobody leaves the list on a failure";
}

TEST_F(LobbyTest, NoAdmissionWhileTheControlChannelIsDown) {
    LobbyController& l = shown({waiting("lb-1", "Lê Vy", at(17, 20))});
    EXPECT_FALSE(l.offline());
    // An abnormal close starts the channel's connect grace; only after it passes does the channel
    // report offline, through the callback set in make().
    sockets.last().close(1006);
    advance(rt::kConnectGraceMs);
    EXPECT_TRUE(l.offline());
    EXPECT_FALSE(l.admitShown());
    EXPECT_FALSE(l.admit("lb-1"));
    EXPECT_EQ(sent("ClassroomAdmit"), 0);
}

} // namespace
} // namespace vl::day
