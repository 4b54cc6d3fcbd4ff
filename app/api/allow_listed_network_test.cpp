// The allow-listed network access manager over real sockets: a local server on a host or port
// that is not allowed sees no connection, and the reply fails as a network failure.
#include "app/api/allow_listed_network.h"

#include "app/api/allow_listed_qml_network.h"
#include "app/api/testing/scripted_http_peer.h"
#include "common/http/testing/http_test_client.h"
#include "rt/websocket_port.h"

#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>

namespace vl::api {
namespace {

using testing::ScriptedHttpPeer;
using vl::testing::RawHttpClient;

// Only the given loopback ports (and no other loopback address) are allowed.
HostAllowList onlyPorts(std::initializer_list<quint16> ports) {
    AllowListSources sources;
    for (quint16 port : ports) sources.endpoints << QStringLiteral("http://127.0.0.1:%1/").arg(port);
    sources.apiHosts = {"api.velinora.test"};
    return makeHostAllowList(sources);
}

// Every peer answers 200 with a small JSON body, so a refused reply is recognised by its missing
// status and body, not by anything the peer said.
ScriptedHttpPeer::Script answerOk() {
    return [](int, const QByteArray&) { return ScriptedHttpPeer::answer(200, R"({"ok":true})"); };
}

// The ASSERTs around this fail the test when waitUntil returns false.
bool waitFinished(QNetworkReply* reply) {
    return RawHttpClient::waitUntil([reply] { return reply->isFinished(); });
}

// Two peers, with only allowedPeer's port in the list; refusedPeer's counters show whether
// anything left the process.
TEST(AllowListedNetwork, ARequestToAHostOutsideTheListNeverLeaves) {
    ScriptedHttpPeer refusedPeer(answerOk());
    ScriptedHttpPeer allowedPeer(answerOk());
    AllowListedNetworkAccessManager manager(onlyPorts({allowedPeer.port()}));
    auto request = [](const QUrl& u) {
        QNetworkRequest r(u);
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return r;
    };
    using Send = std::function<QNetworkReply*(const QUrl&)>;
    // Each row uses a different QNetworkAccessManager entry point. Each of these reaches
    // createRequest, so each must be refused the same way.
    const std::pair<const char*, Send> operations[] = {
        {"GET", [&](const QUrl& u) { return manager.get(request(u)); }},
        {"POST", [&](const QUrl& u) { return manager.post(request(u), QByteArray("{}")); }},
        {"PUT", [&](const QUrl& u) { return manager.put(request(u), QByteArray("{}")); }},
        {"custom", [&](const QUrl& u) { return manager.sendCustomRequest(request(u), "PATCH", "{}"); }},
    };
    for (const auto& [name, send] : operations) {
        SCOPED_TRACE(name);
        std::unique_ptr<QNetworkReply> refused(send(refusedPeer.url("/refused?signature=abc")));
        std::unique_ptr<QNetworkReply> allowed(send(allowedPeer.url("/allowed")));
        bool finishedSignal = false;
        // The handler is connected after the reply exists. That works only because the refused
        // reply emits finished on a later event-loop turn, although isFinished() is already true;
        // the wait below checks the signal itself.
        QObject::connect(refused.get(), &QNetworkReply::finished, [&] { finishedSignal = true; });
        ASSERT_TRUE(waitFinished(refused.get()));
        ASSERT_TRUE(waitFinished(allowed.get()));
        ASSERT_TRUE(RawHttpClient::waitUntil([&] { return finishedSignal; }));

        // A refused reply is flagged, carries an error, has no HTTP status and gives no bytes,
        // just like a network failure. The allowed reply from the same manager got the peer's 200.
        EXPECT_TRUE(refusedByAllowList(*refused));
        EXPECT_NE(refused->error(), QNetworkReply::NoError);
        EXPECT_FALSE(refused->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        EXPECT_TRUE(refused->readAll().isEmpty());
        EXPECT_FALSE(refusedByAllowList(*allowed));
        EXPECT_EQ(allowed->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }
    // The allowed requests all arrived; the refused ones did not even connect.
    EXPECT_EQ(allowedPeer.requests(), 4);
    // A connection count of zero shows no socket was even opened, which is stronger than no
    // request being parsed.
    EXPECT_EQ(refusedPeer.connections(), 0);
    EXPECT_EQ(refusedPeer.requests(), 0);
}

// Runs twice: once with the redirect target's port outside the list and once inside it.
TEST(AllowListedNetwork, ARedirectIsFollowedOnlyToAnAllowedHost) {
    for (const bool targetAllowed : {false, true}) {
        SCOPED_TRACE(targetAllowed ? "target allowed" : "target outside the list");
        ScriptedHttpPeer target(answerOk());
        const QByteArray location = target.url("/landing").toEncoded();
        ScriptedHttpPeer redirecting([location](int, const QByteArray&) {
            // The Location is absolute and points at the target peer, whose port differs from the
            // start URL's.
            return ScriptedHttpPeer::answer(302, {}, "Location: " + location + "\r\n");
        });
        AllowListedNetworkAccessManager manager(targetAllowed ? onlyPorts({redirecting.port(), target.port()})
                                                              : onlyPorts({redirecting.port()}));
        // The manager's own policy (Qt follows same-or-safer redirects by itself) and a request's.
        QNetworkRequest asking(redirecting.url("/start"));
        asking.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // The first request has no redirect attribute, so the manager's own policy applies; the
        // second asks for NoLessSafe explicitly. Both redirects go from http to http, so the
        // policy allows them and only the list decides.
        for (const QNetworkRequest& request : {QNetworkRequest(redirecting.url("/start")), asking}) {
            std::unique_ptr<QNetworkReply> reply(manager.get(request));
            ASSERT_TRUE(waitFinished(reply.get()));
            if (targetAllowed) {
                EXPECT_EQ(reply->error(), QNetworkReply::NoError);
                EXPECT_EQ(reply->url(), target.url("/landing"));
            } else {
                EXPECT_NE(reply->error(), QNetworkReply::NoError);
            }
        }
        // Both requests reach the redirecting peer. When the target is allowed, its two follow-up
        // requests are expected over one connection.
        EXPECT_EQ(redirecting.requests(), 2);
        EXPECT_EQ(target.connections(), targetAllowed ? 1 : 0);
        EXPECT_EQ(target.requests(), targetAllowed ? 2 : 0);
    }
}

TEST(AllowListedNetwork, ManualRedirectsAreLeftToTheCaller) {
    ScriptedHttpPeer target(answerOk());
    const QByteArray location = target.url("/landing").toEncoded();
    ScriptedHttpPeer redirecting([location](int, const QByteArray&) {
        return ScriptedHttpPeer::answer(302, {}, "Location: " + location + "\r\n");
    });
    AllowListedNetworkAccessManager manager(onlyPorts({redirecting.port(), target.port()}));
    QNetworkRequest request(redirecting.url("/start"));
    // With ManualRedirectPolicy, createRequest passes the request to Qt unchanged. The 302 comes
    // back as the reply's own status, and the allowed target is never contacted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    ASSERT_TRUE(waitFinished(reply.get()));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
    EXPECT_EQ(target.connections(), 0);
}

// The control channel's socket asks the same rule before it connects.
TEST(AllowListedNetwork, AControlChannelSocketToAHostOutsideTheListIsNeverOpened) {
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "outside the list");
        ScriptedHttpPeer peer(answerOk());
        AllowListSources sources;
        // Only in the allowed run does the peer's URL, rewritten from http to ws, become the sole
        // endpoint; otherwise the sources stay empty.
        if (allowed) sources.endpoints = {peer.url().toString().replace("http", "ws")};
        const HostAllowList list = makeHostAllowList(sources);
        // The socket factory is gated by admitHost, the same check the network manager applies.
        rt::WebSocketFactory sockets([list](const QUrl& url) { return admitHost(list, url, "a control channel"); });
        QUrl url = peer.url("/edu/ws");
        url.setScheme("ws");
        std::unique_ptr<rt::RtSocket> socket = sockets.open(url, {"velinora.rt.v1"}, {});
        // A refused socket comes back as null. An allowed one opens, and its handshake reaches the
        // peer as one request.
        EXPECT_EQ(socket != nullptr, allowed);
        if (allowed) {
            ASSERT_TRUE(RawHttpClient::waitUntil([&] { return peer.requests() == 1; }));
        }
        EXPECT_EQ(peer.connections(), allowed ? 1 : 0);
    }
}

// A QML engine fetches remote images (a school's logo) on its loader thread with the managers
// its factory makes.
TEST(AllowListedNetwork, AQmlImageFromAHostOutsideTheListIsNeverFetched) {
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "outside the list");
        ScriptedHttpPeer peer(answerOk());
        AllowListedQmlNetworkFactory factory(allowed ? onlyPorts({peer.port()}) : onlyPorts({}));
        QQmlEngine engine;
        engine.setNetworkAccessManagerFactory(&factory);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { source: \"" + peer.url("/edu/school-logo/demo").toEncoded() + "\" }",
                          QUrl());
        std::unique_ptr<QObject> image(component.create());
        ASSERT_TRUE(image) << component.errorString().toStdString();
        // Both runs end in Image.Error, either because the fetch was refused or because the peer's
        // JSON is not an image, so the peer's counters tell the two apart.
        constexpr int kError = 3;  // Image.Error: refused, or (when fetched) not an image
        ASSERT_TRUE(RawHttpClient::waitUntil([&] { return image->property("status").toInt() == kError; }));
        EXPECT_EQ(peer.requests(), allowed ? 1 : 0);
        if (!allowed) {
            EXPECT_EQ(peer.connections(), 0);
        }
    }
}

} // namespace
} // namespace vl::api
