// The window's control channel, as the application builds it, against the local school running as
// its own process: a demo assistant signs in over GraphQL, finds her class that is open now, and the
// channel connects with that token and watches that class's session.
// Waits run the event loop until the awaited thing happened; nothing sleeps.
#include "app/api/documents.h"
#include "common/http/testing/http_test_client.h"
#include "common/testing/qt_printers.h"
#include "rt/rt_subprotocols.h"
#include "rt/session_channel.h"
#include "rt/window_channel.h"
#include "tests/devserver/devserver_suite.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTimer>

namespace vl::rt {
namespace {

using vl::testing::DevServerSuite;
using vl::testing::RawHttpClient;

// Assistant of 3A's Tiếng Việt, which the demo school runs around the hour it started at. An
// assistant is not the class's host, so the school does not hold her to the host's pings.
constexpr char kUsername[] = "maianh.bui";
constexpr char kPassword[] = "Hocvui-2025";
constexpr char kSubject[] = "mon-3a-tv";

// Draws 0 every time: reconnections and resyncs happen without a random wait.
class ZeroRandom final : public Random {
public:
    QByteArray bytes(int count) override { return QByteArray(count, '\0'); }
};

// Posts the client's own document of `operation`; the answer's data.
QJsonObject post(const QUrl& graphqlUrl, const QByteArray& deviceKey, const QString& token, const QString& operation,
                 const QJsonObject& variables) {
    const QJsonObject body{{"operationName", operation},
                           {"query", api::Documents::builtIn().documentFor(operation)},
                           {"variables", variables}};
    QNetworkAccessManager nam;
    QNetworkRequest request(graphqlUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("X-Requested-With", "velinora");
    request.setRawHeader("X-Velinora-Device", deviceKey);
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    QNetworkReply* reply = nam.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    const QJsonObject data = QJsonDocument::fromJson(reply->readAll()).object().value("data").toObject();
    delete reply;
    return data;
}

// Signs in over GraphQL with the client's own ClassroomLogin document on the machine `deviceKey`;
// the session token, or empty.
QString signIn(const QUrl& graphqlUrl, const QByteArray& deviceKey, const QString& username, const QString& password) {
    const QJsonObject input{{"username", username},
                            {"password", password},
                            {"schoolCode", "demo"},
                            {"surface", "CLASSROOM"},
                            {"client", "WEB"},
                            {"device", QJsonObject{{"platform", "MACOS"}, {"label", "Máy thử"}}}};
    const QJsonObject login = post(graphqlUrl, deviceKey, {}, "ClassroomLogin", {{"input", input}}).value("login").toObject();
    return login.value("status").toString() == "OK" ? login.value("sessionToken").toString() : QString();
}

// The session of today's lesson of `subjectId` whose room is open, read with ClassroomMyDay; empty if none.
QString openSessionOf(const QUrl& graphqlUrl, const QByteArray& deviceKey, const QString& token, const QString& subjectId) {
    const QJsonObject day = post(graphqlUrl, deviceKey, token, "ClassroomMyDay", {}).value("myDay").toObject();
    for (const QJsonValue& lesson : day.value("lessons").toArray()) {
        const QJsonObject entry = lesson.toObject().value("entry").toObject();
        if (lesson.toObject().value("subjectId") == subjectId && entry.value("state") == "OPEN")
            return entry.value("sessionId").toString();
    }
    return {};
}

class WindowChannelOverDevserver : public DevServerSuite {
protected:
    void SetUp() override {
        DevServerSuite::SetUp();
        if (HasFatalFailure()) return;
        QByteArray key(32, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), key.size() / 4);
        const QByteArray deviceKey = key.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        token = signIn(server().graphqlUrl(), deviceKey, kUsername, kPassword);
        ASSERT_FALSE(token.isEmpty());
        session = openSessionOf(server().graphqlUrl(), deviceKey, token, kSubject);
        ASSERT_FALSE(session.isEmpty());
        channel = std::make_unique<WindowChannel>(
            server().rtUrl(), rtSubprotocols([this](auto answer) { answer(token); }), workerRandom);
        channel->setSessionLost([this](const QString& reason) { lost << reason; });
        screen = std::make_unique<SessionChannel>(channel->client(), QtTimerFactory::instance(), uiRandom);
    }
    void TearDown() override {
        screen.reset();
        channel.reset();
    }

    // Signs in the channel and mounts a screen on the session; true once the server saw the watch.
    bool startWatching(SessionChannelHandlers handlers = {}) {
        channel->start();
        screen->enter(session, std::move(handlers), false);
        return RawHttpClient::waitUntil([&] { return watches(control().rtFrames()) == 1 && channel->client().online(); });
    }
    int watches(const QJsonArray& frames) const {
        int n = 0;
        for (const QJsonValue& f : frames) {
            const QJsonObject frame = f.toObject();
            const QJsonObject sent = QJsonDocument::fromJson(frame.value("text").toString().toUtf8()).object();
            if (frame.value("kind") == "in" && sent.value("type") == "watch" && sent.value("session_id") == session) ++n;
        }
        return n;
    }
    static int count(const QJsonArray& frames, const QString& kind) {
        return int(std::count_if(frames.begin(), frames.end(), [&](const QJsonValue& f) { return f.toObject().value("kind") == kind; }));
    }
    // Kinds of the frames, with the type of each frame the client sent ("in:watch").
    static QStringList outline(const QJsonArray& frames) {
        QStringList out;
        for (const QJsonValue& f : frames) {
            const QJsonObject frame = f.toObject();
            const QString kind = frame.value("kind").toString();
            if (kind == "in")
                out << "in:" + QJsonDocument::fromJson(frame.value("text").toString().toUtf8()).object().value("type").toString();
            else if (kind == "close")
                out << QStringLiteral("close:%1").arg(frame.value("code").toInt());
            else if (kind == "open")
                out << kind;
        }
        return out;
    }
    static quint64 lastSeq(const QJsonArray& frames) {
        return frames.isEmpty() ? 0 : quint64(frames.last().toObject().value("seq").toInteger());
    }
    // Asks the channel to come back every way a screen or the network could.
    void tryToRevive() {
        channel->client().setNetworkAvailable(false);
        channel->client().setNetworkAvailable(true);
        screen->leave();
        screen->enter(session, {}, true);
    }

    ZeroRandom workerRandom;
    ZeroRandom uiRandom;
    QString token;
    QString session;
    std::unique_ptr<WindowChannel> channel;
    std::unique_ptr<SessionChannel> screen;
    QStringList lost;
};

TEST_F(WindowChannelOverDevserver, APasswordResetIsOneSessionLossWithoutReconnection) {
    ASSERT_TRUE(startWatching());
    ASSERT_GT(control().revokeSessions(kUsername, "PASSWORD_RESET"), 0) << control().errorString().toStdString();
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return !lost.isEmpty(); }));
    EXPECT_EQ(lost, QStringList{"PASSWORD_RESET"});

    tryToRevive();
    const std::optional<RtState> state = channel->linkState(); // after every command posted above
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->stopped);
    EXPECT_EQ(state->socket, 0u);
    EXPECT_EQ(state->attempt, 0); // no retry was scheduled
    EXPECT_FALSE(channel->client().online());

    const QJsonArray frames = control().rtFrames();
    EXPECT_EQ(count(frames, "open"), 1);
    ASSERT_EQ(count(frames, "close"), 1);
    for (const QJsonValue& f : frames) {
        const QJsonObject frame = f.toObject();
        if (frame.value("kind") != "close") continue;
        EXPECT_EQ(frame.value("code").toInt(), 4401);
        EXPECT_EQ(frame.value("text").toString(), "SESSION_REVOKED:password_reset");
        EXPECT_EQ(frame.value("byServer"), true);
    }
    EXPECT_EQ(control().rtConnectionCount(), 0);
    EXPECT_EQ(lost, QStringList{"PASSWORD_RESET"});
}

TEST_F(WindowChannelOverDevserver, APlainCloseReconnectsRewatchesAndResyncs) {
    int resyncs = 0;
    std::vector<RtMessage> messages;
    ASSERT_TRUE(startWatching(
        {.message = [&](const RtMessage& m) { messages.push_back(m); }, .resync = [&] { ++resyncs; }}));
    const quint64 before = lastSeq(control().rtFrames());

    ASSERT_EQ(control().closeRtConnections(4000, "test restart", kUsername), 1) << control().errorString().toStdString();
    QJsonArray after;
    ASSERT_TRUE(RawHttpClient::waitUntil([&] {
        after = control().rtFrames(before);
        return resyncs == 1 && watches(after) == 1;
    }));
    const QStringList seen = outline(after);
    ASSERT_GE(seen.size(), 3) << seen.join(' ').toStdString();
    EXPECT_EQ(seen.mid(0, 3), (QStringList{"close:4000", "open", "in:watch"})) << seen.join(' ').toStdString();
    EXPECT_EQ(watches(after), 1);
    EXPECT_TRUE(channel->client().online());
    EXPECT_EQ(control().rtConnectionCount(), 1);
    EXPECT_TRUE(lost.isEmpty());

    // Notices reach the screen on the new connection.
    ASSERT_TRUE(control().rtNotice(session, {{"type", "roster.changed"}}));
    ASSERT_TRUE(RawHttpClient::waitUntil([&] {
        return std::any_of(messages.begin(), messages.end(), [](const RtMessage& m) { return m.type == "roster.changed"; });
    }));
}

TEST_F(WindowChannelOverDevserver, ShutdownSaysByeThenCloses1000) {
    ASSERT_TRUE(startWatching());
    const quint64 before = lastSeq(control().rtFrames());

    channel->shutdown();
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return count(control().rtFrames(before), "close") == 1; }));
    const QJsonArray after = control().rtFrames(before);
    EXPECT_EQ(outline(after), (QStringList{"in:bye", "close:1000"}));
    const QJsonObject close = after.last().toObject();
    EXPECT_EQ(close.value("text").toString(), "bye");
    EXPECT_EQ(close.value("byServer"), false);
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return control().rtConnectionCount() == 0; }));

    channel->start();
    tryToRevive();
    const std::optional<RtState> state = channel->linkState();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->stopped);
    EXPECT_EQ(state->socket, 0u);
    EXPECT_TRUE(lost.isEmpty());
}

} // namespace
} // namespace vl::rt
