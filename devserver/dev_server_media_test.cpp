// The media stand-in in process, over real sockets: clients speaking the media server's signalling
// (room/signal) and reading the side channel, test control driving the school's side, time from
// fakes. A Monday at 10:07:42 at school: 3A's Tiếng Việt (Hương) runs from 09:47.
#include "devserver/dev_server.h"

#include "common/http/testing/http_test_client.h"
#include "common/school_time.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "devserver/control/dev_control.h"
#include "devserver/domain/sign_in.h"
#include "devserver/school_api.h"
#include "room/signal/signal_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QWebSocket>
#include <gtest/gtest.h>

namespace vl::devserver {
namespace {
namespace media_stand_in {  // apart from the other files of this test's unity batch

namespace signal = vl::room::signal;
using vl::testing::RawHttpClient;

// Turns an ISO time with offset into the milliseconds the fake time starts from; the value is
// dereferenced unchecked, so only well-formed literals are passed.
qint64 at(const char* iso) { return *parseServerTime(QString::fromLatin1(iso)); }

// Class session ids of the demo school; kThreeA runs at the fixture's start time, and one test
// ends kThreeB to get a closed class.
const QString kThreeA = QStringLiteral("cs-mon-3a-tv-20260928-0947");
const QString kThreeB = QStringLiteral("cs-mon-3b-ta-20260928-0947");

// Polls the condition while Qt events run; every wait in these tests goes through it.
bool waitUntil(const std::function<bool()>& condition) { return RawHttpClient::waitUntil(condition); }

// A participant's signal connection: every response that arrives, decoded, and how it closed.
struct SignalPeer {
    SignalPeer() {
        // Each binary frame is decoded as a signal response; a frame that fails to decode only
        // bumps undecoded, which the first test expects to stay zero.
        QObject::connect(&ws, &QWebSocket::binaryMessageReceived, [this](const QByteArray& bytes) {
            signal::Decoded<signal::Response> decoded = signal::decodeResponse(bytes);
            if (decoded.ok()) got.push_back(std::move(*decoded.message));
            else ++undecoded;
        });
        // The close code is read when the socket reports the disconnect, and closed is what
        // waitClosed polls.
        QObject::connect(&ws, &QWebSocket::disconnected, [this] {
            closed = true;
            closeCode = int(ws.closeCode());
        });
    }
    void open(const QString& url) { ws.open(QUrl(url)); }
    void send(const signal::Request& request) { ws.sendBinaryMessage(signal::encodeRequest(request)); }

    // Picks one alternative of the response variant from everything received, in arrival order.
    template <class T>
    std::vector<T> all() const {
        std::vector<T> out;
        for (const signal::Response& r : got)
            if (const T* m = std::get_if<T>(&r)) out.push_back(*m);
        return out;
    }
    // Counts are cumulative over the connection's whole life, not since the last wait.
    template <class T>
    int count() const {
        return int(all<T>().size());
    }
    // Returns a default-constructed T when none arrived, so a comparison fails instead of the call
    // throwing.
    template <class T>
    T last() const {
        const std::vector<T> list = all<T>();
        return list.empty() ? T{} : list.back();
    }
    template <class T>
    bool waitFor(int n = 1) {
        return waitUntil([&] { return count<T>() >= n; });
    }
    // Everything the server sent before answering a ping sent now has arrived.
    bool settle() {
        const int pongs = count<signal::Pong>();
        send(signal::Ping{++stamp, 12});
        return waitFor<signal::Pong>(pongs + 1);
    }
    bool waitClosed() { return waitUntil([&] { return closed; }); }

    // Assumes the join response came first: got.at throws when nothing arrived, and std::get
    // throws when the first message is of another type.
    const signal::JoinResponse& joined() const { return std::get<signal::JoinResponse>(got.at(0)); }
    QString sid() const { return joined().participant.sid; }
    // "identity:in|gone:version" of each participant in the ParticipantUpdates so far.
    QStringList updates() const {
        QStringList out;
        for (const signal::ParticipantUpdate& u : all<signal::ParticipantUpdate>())
            for (const signal::Participant& p : u.participants)
                out << QStringLiteral("%1:%2:%3")
                           .arg(p.identity, p.state == signal::ParticipantState::Disconnected ? "gone" : "in")
                           .arg(p.version);
        return out;
    }

    QWebSocket ws;
    std::vector<signal::Response> got;
    int undecoded = 0;
    bool closed = false;
    int closeCode = 0;
    qint64 stamp = 1000;
};

// A side channel: its JSON lines.
struct SimPeer {
    SimPeer() {
        QObject::connect(&ws, &QWebSocket::textMessageReceived,
                         [this](const QString& t) { lines.push_back(QJsonDocument::fromJson(t.toUtf8()).object()); });
    }
    std::vector<QJsonObject> of(const QString& type, const QString& identity) const {
        std::vector<QJsonObject> out;
        for (const QJsonObject& l : lines)
            if (l.value("type") == type && l.value("identity") == identity) out.push_back(l);
        return out;
    }
    bool waitFor(const QString& type, const QString& identity, int n = 1) {
        return waitUntil([&] { return int(of(type, identity).size()) >= n; });
    }

    QWebSocket ws;
    std::vector<QJsonObject> lines;
};

// Each test gets its own server on a free port with the demo school, a control file in a temporary
// directory and the school's time on a fake clock.
class DevServerMediaTest : public ::testing::Test {
protected:
    // dir is checked first because the control file the server writes on start lies in it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    }

    // A token of this school's key, valid from now (moved by `notBeforeMs`) for `validMs`.
    QString tokenFor(const QString& identity, const QString& room, qint64 validMs = 3600'000, qint64 notBeforeMs = 0) {
        const qint64 now = server.clock().wallMs();
        return server.api().media().sign({identity, room, now + validMs, identity.toUpper(), now + notBeforeMs});
    }
    // `more` is appended unchanged after protocol=15, so it has to start with "&".
    QString signalUrl(const QString& token, const QString& more = {}) const {
        return QStringLiteral("ws://127.0.0.1:%1/rtc?access_token=%2&auto_subscribe=1&protocol=15%3")
            .arg(server.port())
            .arg(token, more);
    }
    QString simUrl(const QString& token) const {
        return QStringLiteral("ws://127.0.0.1:%1/edu/media-sim?access_token=%2").arg(server.port()).arg(token);
    }
    // Connects and waits for the join response.
    void join(SignalPeer& peer, const QString& token) {
        peer.open(signalUrl(token));
        ASSERT_TRUE(peer.waitFor<signal::JoinResponse>());
    }
    // The status of an upgrade request for `target`: 101 when switched, else the refusal.
    int upgradeStatus(const QString& target) {
        RawHttpClient client;
        if (!client.connectTo(server.port())) return -1;
        client.send("GET " + target.toUtf8() +
                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        const auto response = client.readResponse();
        return response ? response->status : -1;
    }
    // A test-control command on a connection of its own (the server's idle timeout runs on fake time).
    QJsonObject control(const QByteArray& method, const QByteArray& name, const QJsonObject& body = {},
                        int expectedStatus = 200) {
        RawHttpClient client;
        EXPECT_TRUE(client.connectTo(server.port()));
        const QByteArray payload = body.isEmpty() && method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        client.send(method + " /edu/_control/" + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Control-Secret: " +
                    server.control()->secret() + "\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(payload.size()) + "\r\n\r\n" + payload);
        const auto response = client.readResponse();
        EXPECT_TRUE(response);
        if (!response) return {};
        EXPECT_EQ(response->status, expectedStatus) << name.toStdString() << ": " << response->body.toStdString();
        return QJsonDocument::fromJson(response->body).object();
    }
    // Scans every room listed by the control API; an empty object means the identity is in no
    // room, which tests use to check that a participant is gone.
    QJsonObject participantInRooms(const QString& identity) {
        for (const QJsonValue& room : control("GET", "media/rooms").value("rooms").toArray())
            for (const QJsonValue& p : room["participants"].toArray())
                if (p["identity"].toString() == identity) return p.toObject();
        return {};
    }
    // Moves the school's time on in steps of at most 5 s; before each step every peer in `alive`
    // pings and has its answer (a connection silent for 20 s is dropped).
    void advance(qint64 ms, std::initializer_list<SignalPeer*> alive) {
        while (ms > 0) {
            for (SignalPeer* peer : alive) ASSERT_TRUE(peer->settle());
            const qint64 step = std::min<qint64>(ms, 5'000);
            time.advance(step);
            ms -= step;
        }
    }
    // Signs a seeded teacher in through the API itself, then asks GraphQL to join 3A's subject
    // with that session's bearer token and the same device key. The media URL is written to
    // livekitUrl and the token returned; a failed sign-in returns an empty token.
    QString joinTokenThroughTheSchool(QString* livekitUrl) {
        dev::LoginInput input;
        input.username = QStringLiteral("huong.nguyen");
        input.password = QStringLiteral("Bangxanh2025");
        input.schoolCode = QStringLiteral("demo");
        input.client = dev::ClientKind::Web;
        input.surface = dev::Surface::Classroom;
        input.device = dev::DeviceInput{dev::DevicePlatform::MacOs, QStringLiteral("Máy thử")};
        const QString key = QStringLiteral("device-key-of-huong-aaaaaaaaaaaaaaaaaaaaaaaaaaaa");
        const dev::LoginAnswer answer = server.api().signIn().login(input, key);
        const auto* login = std::get_if<dev::LoginResult>(&answer);
        EXPECT_TRUE(login && login->status == dev::LoginStatus::Ok);
        if (!login) return {};
        const QByteArray body =
            QJsonDocument(QJsonObject{{"operationName", "ClassroomJoinSession"},
                                      {"query", "mutation ClassroomJoinSession { joinClassSession(subjectId: \"mon-3a-tv\", "
                                                "switchDevice: false) { outcome token { livekitUrl token } } }"}})
                .toJson(QJsonDocument::Compact);
        RawHttpClient http;
        EXPECT_TRUE(http.connectTo(server.port()));
        http.send("POST /edu/graphql HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                  "X-Requested-With: velinora\r\nAuthorization: Bearer " + login->sessionToken.toLatin1() +
                  "\r\nX-Velinora-Device: " + key.toLatin1() + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\n\r\n" + body);
        const auto response = http.readResponse();
        EXPECT_TRUE(response);
        const QJsonObject result = QJsonDocument::fromJson(response ? response->body : QByteArray())
                                       .object()
                                       .value("data")
                                       .toObject()
                                       .value("joinClassSession")
                                       .toObject();
        EXPECT_EQ(result["outcome"].toString(), "TOKEN");
        *livekitUrl = result["token"]["livekitUrl"].toString();
        return result["token"]["token"].toString();
    }

    QTemporaryDir dir;
    // The fake time drives both the server's timers and its clock, so the tests move time only
    // through it.
    vl::testing::FakeTime time{at("2026-09-28T10:07:42+07:00")};
    // Port 0 lets the system pick a free port; demo seeds the school, and the control file makes
    // control() non-null.
    DevServer server{DevServerOptions{.port = 0, .demo = true, .controlFile = dir.filePath("control")}, time,
                     time.clock()};
};

TEST_F(DevServerMediaTest, JoiningSeesTheOthersAndEveryChangeOfTheirs) {
    QString url;
    const QString teacherToken = joinTokenThroughTheSchool(&url);
    // No media URL is configured here, so start pointed the tokens at this server's own ws origin.
    EXPECT_EQ(url, QStringLiteral("ws://127.0.0.1:%1").arg(server.port()));
    SignalPeer teacher;
    teacher.open(url + "/rtc?access_token=" + teacherToken + "&auto_subscribe=1&protocol=15&reconnect=0");
    ASSERT_TRUE(teacher.waitFor<signal::JoinResponse>());
    const signal::JoinResponse& answer = teacher.joined();
    EXPECT_EQ(answer.room.name, kThreeA);
    EXPECT_FALSE(answer.room.sid.isEmpty());
    EXPECT_EQ(answer.participant.identity, "gv-huong");
    EXPECT_EQ(answer.participant.name, QStringLiteral("Nguyễn Thị Thanh Hương"));
    EXPECT_EQ(answer.participant.state, signal::ParticipantState::Active);
    ASSERT_TRUE(answer.participant.permission);
    EXPECT_TRUE(answer.participant.permission->canPublish);
    EXPECT_TRUE(answer.otherParticipants.isEmpty());
    // Pings every 10 s with a 20 s timeout are what advance's 5 s steps keep within.
    EXPECT_EQ(answer.pingIntervalSec, 10);
    EXPECT_EQ(answer.pingTimeoutSec, 20);
    EXPECT_FALSE(answer.serverVersion.isEmpty());

    // A student of the roster played by the school, with camera and microphone.
    const QJsonObject added = control("POST", "media/participants/add", {{"sessionId", kThreeA}, {"username", "hs3a01"}});
    EXPECT_EQ(added["identity"].toString(), "hs-3a-01");
    // The scripted student arrives as three successive updates of the same participant, versions 1
    // to 3, the last carrying both tracks.
    ASSERT_TRUE(teacher.waitFor<signal::ParticipantUpdate>(3));
    EXPECT_EQ(teacher.updates(), (QStringList{"hs-3a-01:in:1", "hs-3a-01:in:2", "hs-3a-01:in:3"}));
    const signal::Participant scripted = teacher.last<signal::ParticipantUpdate>().participants.at(0);
    ASSERT_EQ(scripted.tracks.size(), 2);
    EXPECT_EQ(scripted.tracks[0].source, signal::TrackSource::Camera);
    EXPECT_EQ(scripted.tracks[1].source, signal::TrackSource::Microphone);
    EXPECT_EQ(scripted.name, QStringLiteral("Phan Đức Phong"));

    // A student on a connection of her own sees both with their tracks; the teacher sees her come.
    SignalPeer student;
    join(student, tokenFor("hs-3a-02", kThreeA));
    QStringList others;
    for (const signal::Participant& p : student.joined().otherParticipants) others << p.identity;
    // The joining student is told of the teacher and the scripted student in that order, each with
    // their tracks.
    EXPECT_EQ(others, (QStringList{"gv-huong", "hs-3a-01"}));
    EXPECT_EQ(student.joined().otherParticipants[1].tracks.size(), 2);
    ASSERT_TRUE(teacher.waitFor<signal::ParticipantUpdate>(4));
    EXPECT_EQ(teacher.updates().back(), "hs-3a-02:in:1");

    // Publishing and muting.
    teacher.send(signal::AddTrack{"cam-local", "camera", signal::TrackKind::Video, signal::TrackSource::Camera, 1280, 720});
    ASSERT_TRUE(teacher.waitFor<signal::TrackPublished>());
    const signal::TrackPublished published = teacher.last<signal::TrackPublished>();
    EXPECT_EQ(published.cid, "cam-local");
    EXPECT_TRUE(published.track.sid.startsWith("TR_"));
    teacher.send(signal::MuteTrack{published.track.sid, true});
    // Two updates reach the student: the publication (version 2) and then the mute (version 3).
    ASSERT_TRUE(student.waitFor<signal::ParticipantUpdate>(2));
    EXPECT_EQ(student.updates(), (QStringList{"gv-huong:in:2", "gv-huong:in:3"}));
    EXPECT_TRUE(student.last<signal::ParticipantUpdate>().participants.at(0).tracks.at(0).muted);

    // What the teacher wants to receive is recorded.
    const QString scriptedCamera = scripted.tracks[0].sid;
    // An unsubscribe and a disabled low-quality setting for the scripted camera; settle makes sure
    // both were handled before the control API is read.
    teacher.send(signal::UpdateSubscription{{scriptedCamera}, false});
    teacher.send(signal::UpdateTrackSettings{{scriptedCamera}, true, signal::VideoQuality::Low, 160, 90, 0});
    ASSERT_TRUE(teacher.settle());
    // The pong echoes the stamp of the ping just sent.
    EXPECT_EQ(teacher.last<signal::Pong>().lastPingTimestamp, teacher.stamp);
    const QJsonArray wishes = participantInRooms("gv-huong")["subscriptions"].toArray();
    ASSERT_EQ(wishes.size(), 1);
    EXPECT_EQ(wishes[0]["trackSid"].toString(), scriptedCamera);
    EXPECT_FALSE(wishes[0]["subscribed"].toBool(true));
    EXPECT_TRUE(wishes[0]["disabled"].toBool());
    EXPECT_EQ(wishes[0]["width"].toInt(), 160);

    // A clean leave.
    student.send(signal::Leave{false, signal::DisconnectReason::ClientInitiated, signal::LeaveAction::Disconnect});
    ASSERT_TRUE(student.waitClosed());
    ASSERT_TRUE(teacher.settle());
    // Its own publication and mute reached the teacher too.
    EXPECT_EQ(teacher.updates().mid(4), (QStringList{"gv-huong:in:2", "gv-huong:in:3", "hs-3a-02:gone:2"}));
    EXPECT_EQ(teacher.last<signal::ParticipantUpdate>().participants.at(0).disconnectReason,
              signal::DisconnectReason::ClientInitiated);
    EXPECT_TRUE(participantInRooms("hs-3a-02").isEmpty());
    EXPECT_EQ(teacher.undecoded, 0);
}

TEST_F(DevServerMediaTest, ASecondConnectionOfAnIdentityPushesTheFirstOut) {
    const QString token = tokenFor("gv-huong", kThreeA);
    SignalPeer first;
    join(first, token);
    SignalPeer student;
    join(student, tokenFor("hs-3a-02", kThreeA));
    SignalPeer second;
    // The second connection reuses the first's token, so both carry the same identity in the same
    // room.
    join(second, token);
    EXPECT_NE(second.sid(), first.sid());

    ASSERT_TRUE(first.waitFor<signal::Leave>());
    EXPECT_EQ(first.last<signal::Leave>(),
              (signal::Leave{false, signal::DisconnectReason::DuplicateIdentity, signal::LeaveAction::Disconnect}));
    EXPECT_TRUE(first.waitClosed());
    ASSERT_TRUE(student.settle());
    // The student sees the first connection go at version 2, then the second arrive as a new
    // participant at version 1 with its own sid.
    EXPECT_EQ(student.updates(), (QStringList{"gv-huong:gone:2", "gv-huong:in:1"}));
    EXPECT_EQ(student.all<signal::ParticipantUpdate>().back().participants.at(0).sid, second.sid());
    EXPECT_EQ(participantInRooms("gv-huong")["sid"].toString(), second.sid());
}

TEST_F(DevServerMediaTest, ProbeRoomsArePrivate) {
    SignalPeer teacher;
    join(teacher, tokenFor("gv-huong", kThreeA));
    SignalPeer probe;
    // A room named "probe_" plus the identity belongs to that identity alone; its holder sees no
    // one else there.
    join(probe, tokenFor("hs-3a-02", QStringLiteral("probe_hs-3a-02")));
    EXPECT_EQ(probe.joined().room.name, "probe_hs-3a-02");
    EXPECT_TRUE(probe.joined().otherParticipants.isEmpty());
    // The same account in the class room too: each room is its own.
    SignalPeer student;
    join(student, tokenFor("hs-3a-02", kThreeA));
    EXPECT_EQ(probe.count<signal::Leave>(), 0);
    ASSERT_TRUE(control("POST", "media/participants/add", {{"sessionId", kThreeA}, {"fullName", "Lê Bảo Ngọc"}})["ok"].toBool());

    // Two seconds of school time include one quality round, which produces the
    // ConnectionQualityUpdate counts checked below.
    advance(2'000, {&teacher, &probe, &student});
    ASSERT_TRUE(probe.settle());
    ASSERT_TRUE(teacher.settle());
    EXPECT_TRUE(probe.updates().isEmpty());
    // The student in class, the visitor coming with two tracks; never the probe.
    EXPECT_EQ(teacher.updates().size(), 4);
    for (const signal::ParticipantUpdate& update : teacher.all<signal::ParticipantUpdate>())
        for (const signal::Participant& p : update.participants) EXPECT_NE(p.sid, probe.sid());
    ASSERT_EQ(probe.count<signal::ConnectionQualityUpdate>(), 1);
    const auto probeQuality = probe.last<signal::ConnectionQualityUpdate>().updates;
    ASSERT_EQ(probeQuality.size(), 1);
    EXPECT_EQ(probeQuality[0].participantSid, probe.sid());
    // The teacher's round covers the three in the class room; the probe's covers only its holder.
    EXPECT_EQ(teacher.last<signal::ConnectionQualityUpdate>().updates.size(), 3);

    // The room claim decides: a probe room is only its holder's, a class room never a probe room.
    EXPECT_EQ(upgradeStatus("/rtc?access_token=" + tokenFor("hs-3a-01", "probe_hs-3a-02")), 401);
    EXPECT_EQ(upgradeStatus("/rtc?access_token=" + tokenFor("hs-3a-02", kThreeA) + "&reconnect=1&sid=" + probe.sid()), 401);
    // Test control cannot add participants to a probe room; the 404 is the expected status passed
    // to control.
    control("POST", "media/participants/add", {{"sessionId", "probe_hs-3a-02"}, {"fullName", "Ai đó"}}, 404);

    SimPeer sim;
    sim.ws.open(QUrl(simUrl(tokenFor("hs-3a-02", "probe_hs-3a-02"))));
    ASSERT_TRUE(sim.waitFor("net", "hs-3a-02"));
    ASSERT_TRUE(probe.settle());
    // The side channel opened with a probe token reports only its holder.
    for (const QJsonObject& line : sim.lines) EXPECT_EQ(line.value("identity").toString(), "hs-3a-02");

    bool probeListed = false;
    for (const QJsonValue& room : control("GET", "media/rooms")["rooms"].toArray())
        if (room["name"].toString() == "probe_hs-3a-02") probeListed = room["probe"].toBool();
    EXPECT_TRUE(probeListed);
}

TEST_F(DevServerMediaTest, BadTokensAreRefusedBeforeTheUpgrade) {
    const QString good = tokenFor("gv-huong", kThreeA);
    QString tampered = good;
    // Changes the character three past the first dot, e.g. an "A" there becomes "B" and anything
    // else becomes "A", so the token no longer matches its signature.
    const qsizetype payload = good.indexOf(u'.') + 3;
    tampered[payload] = tampered[payload] == u'A' ? u'B' : u'A';
    vl::testing::FakeRandom otherRandom;
    // A separate MediaTokens object with its own random source signs the "another key" row, which
    // this server refuses.
    dev::MediaTokens otherSchool(otherRandom);
    const qint64 now = server.clock().wallMs();
    // Ending kThreeB first gives the "an ended class" row a room whose session has ended.
    ASSERT_TRUE(control("POST", "classSessions/end", {{"sessionId", kThreeB}})["ended"].toBool());

    const struct Row {
        const char* label;
        QString target;
        int status;
    } rows[] = {
        {"good", "/rtc?access_token=" + good, 101},
        {"no token", "/rtc?auto_subscribe=1", 401},
        {"not a token", "/rtc?access_token=abc", 401},
        {"tampered", "/rtc?access_token=" + tampered, 401},
        {"expired", "/rtc?access_token=" + tokenFor("gv-huong", kThreeA, -1000), 401},
        {"not valid yet", "/rtc?access_token=" + tokenFor("gv-huong", kThreeA, 3600'000, 5 * 60'000), 401},
        {"another key", "/rtc?access_token=" + otherSchool.sign({"gv-huong", kThreeA, now + 60'000, "x", now}), 401},
        {"a room the school does not hold", "/rtc?access_token=" + tokenFor("gv-huong", "cs-nobody"), 401},
        {"an ended class", "/rtc?access_token=" + tokenFor("gv-minh", kThreeB), 401},
        {"someone else's probe room", "/rtc?access_token=" + tokenFor("gv-huong", "probe_gv-minh"), 401},
        {"side channel, good", "/edu/media-sim?access_token=" + good, 101},
        {"side channel, expired", "/edu/media-sim?access_token=" + tokenFor("gv-huong", kThreeA, -1000), 401},
        {"side channel, no token", "/edu/media-sim", 401},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(upgradeStatus(row.target), row.status);
    }

    // Test control refuses the next connection, whatever it brings, and only that one.
    EXPECT_EQ(control("POST", "media/refuseNext", {})["status"].toInt(), 401);
    EXPECT_EQ(upgradeStatus("/rtc?access_token=" + good), 401);
    EXPECT_EQ(upgradeStatus("/rtc?access_token=" + good), 101);
    control("POST", "media/refuseNext", {{"status", 503}});
    EXPECT_EQ(upgradeStatus("/rtc?access_token=" + good), 503);
    control("POST", "media/refuseNext", {{"status", 200}}, 400);

    // Neither the tokens nor the queries reach the request log.
    const QByteArray log = QJsonDocument(server.control()->log().toJson()).toJson();
    EXPECT_TRUE(log.contains("/rtc"));
    EXPECT_FALSE(log.contains("access_token"));
    EXPECT_FALSE(log.contains(good.section(u'.', 2).toLatin1()));
}

TEST_F(DevServerMediaTest, ADroppedSignalResumesItsPlaceUnseen) {
    SignalPeer teacher;
    join(teacher, tokenFor("gv-huong", kThreeA));
    const QString studentToken = tokenFor("hs-3a-02", kThreeA);
    SignalPeer student;
    join(student, studentToken);
    const QString sid = student.sid();
    ASSERT_TRUE(teacher.waitFor<signal::ParticipantUpdate>());

    // Dropping the signal closes the socket without a Leave, and for 5 s a resume is answered 503.
    EXPECT_EQ(control("POST", "media/dropSignal", {{"identity", "hs-3a-02"}, {"seconds", 5}})["dropped"].toInt(), 1);
    ASSERT_TRUE(student.waitClosed());
    EXPECT_EQ(student.count<signal::Leave>(), 0);  // as a broken network would: not a word
    EXPECT_FALSE(participantInRooms("hs-3a-02")["connected"].toBool(true));
    const QString resumeQuery = "/rtc?access_token=" + studentToken + "&auto_subscribe=1&protocol=15&reconnect=1&sid=" + sid;
    EXPECT_EQ(upgradeStatus(resumeQuery), 503);

    // Only the teacher pings here; the dropped student has no connection during these 5 s.
    advance(5'000, {&teacher});
    SignalPeer again;
    again.open(signalUrl(studentToken, "&reconnect=1&sid=" + sid));
    ASSERT_TRUE(again.waitFor<signal::ParticipantUpdate>());
    EXPECT_EQ(again.count<signal::JoinResponse>(), 0);
    // A resume gets no join response; its first update lists the student's own place, same sid,
    // then the teacher.
    EXPECT_EQ(again.updates(), (QStringList{"hs-3a-02:in:1", "gv-huong:in:1"}));
    EXPECT_EQ(again.all<signal::ParticipantUpdate>()[0].participants[0].sid, sid);
    ASSERT_TRUE(teacher.settle());
    EXPECT_EQ(teacher.updates(), QStringList{"hs-3a-02:in:1"});  // no leave, no second join
    EXPECT_TRUE(participantInRooms("hs-3a-02")["connected"].toBool());

    // Silent for 20 s: dropped, its place kept 20 s more, then gone for everyone.
    advance(20'000, {&teacher});
    ASSERT_TRUE(again.waitClosed());
    advance(19'000, {&teacher});
    ASSERT_TRUE(teacher.settle());
    EXPECT_EQ(teacher.updates().size(), 1);
    advance(1'000, {&teacher});
    ASSERT_TRUE(teacher.waitFor<signal::ParticipantUpdate>(2));
    EXPECT_EQ(teacher.updates().back(), "hs-3a-02:gone:2");

    // A resume of a place no longer kept is told to join again.
    SignalPeer late;
    // Resuming a sid the server no longer keeps gets a Leave with StateMismatch and the Reconnect
    // action, then the close.
    late.open(signalUrl(studentToken, "&reconnect=1&sid=" + sid));
    ASSERT_TRUE(late.waitFor<signal::Leave>());
    EXPECT_EQ(late.last<signal::Leave>(),
              (signal::Leave{true, signal::DisconnectReason::StateMismatch, signal::LeaveAction::Reconnect}));
    EXPECT_TRUE(late.waitClosed());
}

TEST_F(DevServerMediaTest, TestControlReachesTheClient) {
    const QString token = tokenFor("gv-huong", kThreeA);
    SignalPeer teacher;
    join(teacher, token);
    SimPeer sim;
    sim.ws.open(QUrl(simUrl(token)));
    ASSERT_TRUE(sim.waitFor("net", "gv-huong"));
    // The side channel's first line for a participant is its starting network figures.
    EXPECT_EQ(sim.of("net", "gv-huong")[0],
              (QJsonObject{{"type", "net"}, {"identity", "gv-huong"}, {"loss", 0}, {"jitterMs", 5}, {"rttMs", 40}}));

    const QJsonObject added = control("POST", "media/participants/add",
                                      {{"sessionId", kThreeA}, {"fullName", "  Lê  Bảo Ngọc "}, {"camera", false}});
    const QString visitor = added["identity"].toString();
    EXPECT_TRUE(visitor.startsWith("visitor-"));
    ASSERT_TRUE(teacher.waitFor<signal::ParticipantUpdate>(2));
    const signal::Participant seen = teacher.last<signal::ParticipantUpdate>().participants.at(0);
    EXPECT_EQ(seen.name, QStringLiteral("Lê Bảo Ngọc"));
    ASSERT_EQ(seen.tracks.size(), 1);
    EXPECT_EQ(seen.tracks[0].source, signal::TrackSource::Microphone);
    ASSERT_TRUE(sim.waitFor("net", visitor));

    // Speaking: SpeakersChanged on the signal, the level every 100 ms on the side channel.
    control("POST", "media/speak", {{"sessionId", kThreeA}, {"identity", visitor}, {"level", 0.7}});
    ASSERT_TRUE(teacher.waitFor<signal::SpeakersChanged>());
    EXPECT_EQ(teacher.last<signal::SpeakersChanged>().speakers,
              (QList<signal::Speaker>{{seen.sid, 0.7f, true}}));
    // The side channel reports the level every 100 ms, so 300 ms gives three lines.
    time.advance(300);
    ASSERT_TRUE(sim.waitFor("level", visitor, 3));
    EXPECT_DOUBLE_EQ(sim.of("level", visitor).back()["level"].toDouble(), 0.7);
    // Setting the level to 0 sends one more line at once and then no more: after another 300 ms
    // there are still four.
    control("POST", "media/speak", {{"sessionId", kThreeA}, {"identity", visitor}, {"level", 0}});
    ASSERT_TRUE(teacher.waitFor<signal::SpeakersChanged>(2));
    EXPECT_FALSE(teacher.last<signal::SpeakersChanged>().speakers.at(0).active);
    ASSERT_TRUE(sim.waitFor("level", visitor, 4));
    EXPECT_EQ(sim.of("level", visitor).back()["level"].toDouble(), 0.0);
    time.advance(300);
    ASSERT_TRUE(teacher.settle());
    EXPECT_EQ(sim.of("level", visitor).size(), 4u);

    // Quality: the side channel at once, the signal at its next 2 s round; the teacher's own too.
    control("POST", "media/quality", {{"sessionId", kThreeA}, {"identity", visitor}, {"quality", "POOR"}, {"loss", 0.3}});
    ASSERT_TRUE(sim.waitFor("net", visitor, 2));
    EXPECT_DOUBLE_EQ(sim.of("net", visitor).back()["loss"].toDouble(), 0.3);
    EXPECT_EQ(sim.of("net", visitor).back()["rttMs"].toInt(), 700);
    control("POST", "media/quality", {{"sessionId", kThreeA}, {"identity", "gv-huong"}, {"quality", "GOOD"}});
    ASSERT_TRUE(sim.waitFor("net", "gv-huong", 2));
    EXPECT_DOUBLE_EQ(sim.of("net", "gv-huong").back()["loss"].toDouble(), 0.04);
    const int rounds = teacher.count<signal::ConnectionQualityUpdate>();
    advance(2'000, {&teacher});
    ASSERT_TRUE(teacher.waitFor<signal::ConnectionQualityUpdate>(rounds + 1));
    EXPECT_EQ(teacher.last<signal::ConnectionQualityUpdate>().updates,
              (QList<signal::QualityInfo>{{teacher.sid(), signal::ConnectionQuality::Good, 3.5f},
                                          {seen.sid, signal::ConnectionQuality::Poor, 2.0f}}));

    // Errors: an unknown identity gives 404, an unknown quality 400, a level of 2 is out of range
    // with 400, and a student of another class gives 404.
    control("POST", "media/quality", {{"sessionId", kThreeA}, {"identity", "nobody"}, {"quality", "POOR"}}, 404);
    control("POST", "media/quality", {{"sessionId", kThreeA}, {"identity", visitor}, {"quality", "BAD"}}, 400);
    control("POST", "media/speak", {{"sessionId", kThreeA}, {"identity", visitor}, {"level", 2}}, 400);
    control("POST", "media/participants/add", {{"sessionId", kThreeA}, {"username", "hs3b01"}}, 404);  // not of 3A

    // The visitor leaves on its own.
    EXPECT_TRUE(control("POST", "media/participants/remove", {{"sessionId", kThreeA}, {"identity", visitor}})["removed"].toBool());
    ASSERT_TRUE(teacher.settle());
    // The visitor joined at version 1 and its microphone came at 2, so its removal is version 3.
    EXPECT_EQ(teacher.updates().back(), visitor + ":gone:3");
}

TEST_F(DevServerMediaTest, RemovalAndRoomDeletionSendEveryoneAway) {
    SignalPeer teacher;
    join(teacher, tokenFor("gv-huong", kThreeA));
    SignalPeer student;
    join(student, tokenFor("hs-3a-02", kThreeA));

    // Removing a participant sends it a Leave with ParticipantRemoved and the others an update
    // with it gone.
    EXPECT_TRUE(control("POST", "media/removeParticipant", {{"sessionId", kThreeA}, {"identity", "hs-3a-02"}})["removed"].toBool());
    ASSERT_TRUE(student.waitFor<signal::Leave>());
    EXPECT_EQ(student.last<signal::Leave>(),
              (signal::Leave{false, signal::DisconnectReason::ParticipantRemoved, signal::LeaveAction::Disconnect}));
    EXPECT_TRUE(student.waitClosed());
    ASSERT_TRUE(teacher.waitFor<signal::ParticipantUpdate>(2));
    EXPECT_EQ(teacher.updates().back(), "hs-3a-02:gone:2");

    SignalPeer other;
    join(other, tokenFor("hs-3a-03", kThreeA));
    // Deleting the room sends every connection in it a Leave with RoomDeleted; deleting it again
    // answers false.
    EXPECT_TRUE(control("POST", "media/deleteRoom", {{"sessionId", kThreeA}})["deleted"].toBool());
    for (SignalPeer* peer : {&teacher, &other}) {
        ASSERT_TRUE(peer->waitFor<signal::Leave>());
        EXPECT_EQ(peer->last<signal::Leave>(),
                  (signal::Leave{false, signal::DisconnectReason::RoomDeleted, signal::LeaveAction::Disconnect}));
        EXPECT_TRUE(peer->waitClosed());
    }
    EXPECT_TRUE(control("GET", "media/rooms")["rooms"].toArray().isEmpty());
    EXPECT_FALSE(control("POST", "media/deleteRoom", {{"sessionId", kThreeA}})["deleted"].toBool());

    // Reset closes whatever is left.
    SignalPeer last;
    join(last, tokenFor("gv-huong", kThreeA));
    // The control reset closes every connection still open and leaves no rooms.
    control("POST", "reset");
    EXPECT_TRUE(last.waitClosed());
    EXPECT_TRUE(control("GET", "media/rooms")["rooms"].toArray().isEmpty());
}

} // namespace media_stand_in
} // namespace
} // namespace vl::devserver
