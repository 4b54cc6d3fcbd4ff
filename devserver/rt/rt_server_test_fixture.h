/*
 * RtPeer wraps one QWebSocket whose signal handlers fill frames, opened, closed, code and reason.
 * Tests open it, send compact JSON frames, and poll with waitFor or waitClosed, which wait through
 * RawHttpClient::waitUntil.
 */
#pragma once
// A raw WebSocket peer of the live channel for in-process tests: records every frame that
// arrives and how the socket closed.
#include "common/http/testing/http_test_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>
#include <algorithm>
#include <vector>

namespace vl::rt::server::testing {

struct RtPeer {
    RtPeer() {
        QObject::connect(&ws, &QWebSocket::connected, [this] { opened = true; });
        QObject::connect(&ws, &QWebSocket::textMessageReceived,
                         [this](const QString& t) { frames.push_back(QJsonDocument::fromJson(t.toUtf8()).object()); });
        QObject::connect(&ws, &QWebSocket::disconnected, [this] {
            closed = true;
            // The close code and reason are read when the disconnect happens, so they stay
            // readable after the socket has closed.
            code = int(ws.closeCode());
            reason = ws.closeReason();
        });
    }
    void open(quint16 port, const QStringList& protocols) {
        QWebSocketHandshakeOptions options;
        options.setSubprotocols(protocols);
        ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/edu/ws").arg(port)), options);
    }
    // Opens with `token` offered the way the client offers it.
    void openWithToken(quint16 port, const QString& token) {
        open(port, {QStringLiteral("bearer.") + token, QStringLiteral("velinora.rt.v1")});
    }
    void send(const QJsonObject& frame) { ws.sendTextMessage(QJsonDocument(frame).toJson(QJsonDocument::Compact)); }
    int count(const QString& type) const {
        return int(std::count_if(frames.begin(), frames.end(),
                                 [&](const QJsonObject& f) { return f.value(QStringLiteral("type")) == type; }));
    }
    // The count covers every frame since the peer opened, so waiting for a second frame of a type
    // needs n = 2.
    bool waitFor(const QString& type, int n = 1) {
        return vl::testing::RawHttpClient::waitUntil([&] { return count(type) >= n; });
    }
    QJsonObject last(const QString& type) const {
        for (auto it = frames.rbegin(); it != frames.rend(); ++it)
            if (it->value(QStringLiteral("type")) == type) return *it;
        // An empty object when no frame of that type has arrived, so value() reads on it return
        // undefined values.
        return {};
    }
    bool waitClosed() { return vl::testing::RawHttpClient::waitUntil([&] { return closed; }); }

    QWebSocket ws;
    std::vector<QJsonObject> frames;
    bool opened = false;
    bool closed = false;
    int code = 0;
    QString reason;
};

} // namespace vl::rt::server::testing
