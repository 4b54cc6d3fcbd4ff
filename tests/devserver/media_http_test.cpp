// The media stand-in of the devserver process: the room token from the client's own join document
// opens the signalling at the address it names, and the test-control helpers reach the client.
#include "room/signal/signal_codec.h"
#include "tests/devserver/devserver_suite.h"
#include "tests/devserver/school_client.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>
#include <QWebSocket>

using namespace vl::testing;
namespace sig = vl::room::signal;

namespace {

// Polls the condition every 5 ms inside a local event loop so socket signals keep being delivered,
// and returns the condition's final value, so a timeout simply yields false; checking first skips
// the loop when the condition already holds.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10'000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    if (!condition()) loop.exec();
    return condition();
}

// A signal connection that keeps every response.
struct Peer {
    // Decodes each binary frame into a signal response; frames that fail to decode are dropped
    // without a trace, and disconnect and socket-error signals only set the flags.
    Peer() {
        QObject::connect(&ws, &QWebSocket::binaryMessageReceived, [this](const QByteArray& bytes) {
            sig::Decoded<sig::Response> decoded = sig::decodeResponse(bytes);
            if (decoded.ok()) got.push_back(std::move(*decoded.message));
        });
        QObject::connect(&ws, &QWebSocket::disconnected, [this] { closed = true; });
        QObject::connect(&ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), [this] { failed = true; });
    }
    template <class T>
    std::vector<T> all() const {
        std::vector<T> out;
        for (const sig::Response& r : got)
            if (const T* m = std::get_if<T>(&r)) out.push_back(*m);
        return out;
    }
    template <class T>
    bool waitFor(int n = 1) {
        return waitUntil([&] { return int(all<T>().size()) >= n; });
    }

    QWebSocket ws;
    std::vector<sig::Response> got;
    bool closed = false;
    bool failed = false;
};

class MediaOverHttp : public DevServerSuite {
protected:
    // Hương's room token for 3A's Tiếng Việt and the session id.
    void joinAsHuong(QString* url, QString* token, QString* sessionId) {
        // Signs in the demo teacher, joins the mon-3a-tv lesson and copies the signalling address,
        // room token and session id out of the join answer; those fields are only present when the
        // outcome is TOKEN.
        SchoolClient client(server().graphqlUrl());
        const ApiAnswer login = client.run("ClassroomLogin", SchoolClient::loginVariables("huong.nguyen", "Bangxanh2025"));
        client.setToken(login.data().value("login").toObject().value("sessionToken").toString());
        const QJsonObject joined = client.run("ClassroomJoinSession", {{"subjectId", "mon-3a-tv"}, {"switchDevice", false}})
                                       .data()
                                       .value("joinClassSession")
                                       .toObject();
        ASSERT_EQ(joined.value("outcome").toString(), "TOKEN");
        *url = joined.value("token").toObject().value("livekitUrl").toString();
        *token = joined.value("token").toObject().value("token").toString();
        *sessionId = joined.value("session").toObject().value("id").toString();
    }
};

TEST_F(MediaOverHttp, TheSchoolsTokenOpensItsOwnStandInAndControlReachesTheRoom) {
    QString url, token, sessionId;
    joinAsHuong(&url, &token, &sessionId);
    // The join answer must point at the devserver's own port, so signalling is served by the same
    // process.
    EXPECT_EQ(url, QStringLiteral("ws://127.0.0.1:%1").arg(server().port()));
    const QUrl signalUrl(url + "/rtc?access_token=" + token + "&auto_subscribe=1&protocol=15&reconnect=0");

    // Refused once on request, then in.
    ASSERT_TRUE(control().mediaRefuseNext(401));
    Peer refused;
    refused.ws.open(signalUrl);
    ASSERT_TRUE(waitUntil([&] { return refused.failed || refused.closed; }));
    EXPECT_TRUE(refused.got.empty());

    Peer teacher;
    teacher.ws.open(signalUrl);
    ASSERT_TRUE(teacher.waitFor<sig::JoinResponse>());
    // The room is named after the class session id.
    EXPECT_EQ(teacher.all<sig::JoinResponse>()[0].room.name, sessionId);

    // Adds a participant for username hs3a01, whose returned identity must be hs-3a-01, then reads
    // its sid from the first participant update the teacher received.
    const QString student = control().mediaAddParticipant(sessionId, "hs3a01", {}, false, true);
    ASSERT_EQ(student, "hs-3a-01") << control().errorString().toStdString();
    ASSERT_TRUE(teacher.waitFor<sig::ParticipantUpdate>(2));
    const QString studentSid = teacher.all<sig::ParticipantUpdate>()[0].participants.at(0).sid;
    // A speaking level of 0.5 must reach the teacher as a SpeakersChanged naming that sid; quality
    // POOR with loss 0.25 is accepted and the unknown AWFUL is rejected.
    ASSERT_TRUE(control().mediaSpeak(sessionId, student, 0.5));
    ASSERT_TRUE(teacher.waitFor<sig::SpeakersChanged>());
    EXPECT_EQ(teacher.all<sig::SpeakersChanged>()[0].speakers.at(0).participantSid, studentSid);
    ASSERT_TRUE(control().mediaSetQuality(sessionId, student, "POOR", 0.25));
    EXPECT_FALSE(control().mediaSetQuality(sessionId, student, "AWFUL"));

    // The room listing shows one room with two participants, the second carrying the quality, loss
    // and level just set.
    const std::optional<QJsonArray> rooms = control().mediaRooms();
    ASSERT_TRUE(rooms);
    ASSERT_EQ(rooms->size(), 1);
    const QJsonArray participants = rooms->at(0)["participants"].toArray();
    ASSERT_EQ(participants.size(), 2);
    EXPECT_EQ(participants[1]["quality"].toString(), "POOR");
    EXPECT_DOUBLE_EQ(participants[1]["loss"].toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(participants[1]["level"].toDouble(), 0.5);

    // Removing the participant twice succeeds only the first time, and the teacher's third update
    // shows it as Disconnected.
    EXPECT_TRUE(control().mediaRemoveParticipant(sessionId, student));
    EXPECT_FALSE(control().mediaRemoveParticipant(sessionId, student));
    ASSERT_TRUE(teacher.waitFor<sig::ParticipantUpdate>(3));
    EXPECT_EQ(teacher.all<sig::ParticipantUpdate>().back().participants.at(0).state, sig::ParticipantState::Disconnected);

    // Deleting the room sends the teacher a Leave with reason RoomDeleted and then closes the
    // socket.
    EXPECT_TRUE(control().mediaDeleteRoom(sessionId));
    ASSERT_TRUE(teacher.waitFor<sig::Leave>());
    EXPECT_EQ(teacher.all<sig::Leave>()[0].reason, sig::DisconnectReason::RoomDeleted);
    EXPECT_TRUE(waitUntil([&] { return teacher.closed; }));
}

TEST_F(MediaOverHttp, ADroppedSignalIsRefusedForAWhile) {
    QString url, token, sessionId;
    joinAsHuong(&url, &token, &sessionId);
    Peer teacher;
    teacher.ws.open(QUrl(url + "/rtc?access_token=" + token));
    ASSERT_TRUE(teacher.waitFor<sig::JoinResponse>());
    // Dropping the teacher's signal reports one connection dropped and asks for a refusal window
    // of 60.
    EXPECT_EQ(control().mediaDropSignal("gv-huong", 60), 1);
    EXPECT_TRUE(waitUntil([&] { return teacher.closed; }));

    const QString sid = teacher.all<sig::JoinResponse>()[0].participant.sid;
    Peer again;
    // A reconnect with the old sid inside that window is refused before any response is sent.
    again.ws.open(QUrl(url + "/rtc?access_token=" + token + "&reconnect=1&sid=" + sid));
    ASSERT_TRUE(waitUntil([&] { return again.failed || again.closed; }));
    EXPECT_TRUE(again.got.empty());
    // Kicking an unknown identity reports false, while kicking the teacher reports true.
    EXPECT_FALSE(control().mediaKickParticipant(sessionId, "nobody"));
    EXPECT_TRUE(control().mediaKickParticipant(sessionId, "gv-huong"));
}

} // namespace
