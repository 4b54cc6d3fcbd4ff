/*
 * Adapts a QWebSocket to RtSocket: the factory refuses non-ws/wss or unadmitted addresses, then
 * builds a port that opens the handshake with the given subprotocols. The socket's signals become
 * the owner's opened, text, binary and closed events, with closed reported once. Destroying a port
 * detaches those events and leaves the QWebSocket to delete itself, at once or after a close
 * handshake bounded by a timer.
 */
#include "rt/websocket_port.h"

#include <QPointer>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

namespace vl::rt {
namespace {

// How long a dropped socket may take to finish its closing handshake before it is aborted.
constexpr int kClosingGraceMs = 3'000;

class WebSocketPort final : public RtSocket {
public:
    WebSocketPort(qsizetype maxFrameBytes, RtSocketEvents events) : events_(std::move(events)) {
        // No parent and no owning pointer: the destructor hands the socket its own deferred
        // deletion, so it can outlive the port.
        ws_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest);
        ws_->setMaxAllowedIncomingMessageSize(quint64(maxFrameBytes));
        ws_->setMaxAllowedIncomingFrameSize(quint64(maxFrameBytes));
        // The socket is the context of every connection, and the lambdas capture this, which is
        // why the destructor disconnects before anything else.
        QObject::connect(ws_, &QWebSocket::connected, ws_, [this] {
            opened_ = true;
            if (events_.opened) events_.opened();
        });
        QObject::connect(ws_, &QWebSocket::textMessageReceived, ws_, [this](const QString& text) {
            if (events_.text) events_.text(text);
        });
        QObject::connect(ws_, &QWebSocket::binaryMessageReceived, ws_, [this](const QByteArray&) {
            if (events_.binary) events_.binary();
        });
        // Both disconnected and a change to UnconnectedState can come for one drop; the closed_
        // flag in reportClosed keeps it to one closed event.
        QObject::connect(ws_, &QWebSocket::disconnected, ws_, [this] { reportClosed(); });
        QObject::connect(ws_, &QWebSocket::stateChanged, ws_, [this](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::UnconnectedState) reportClosed();
        });
    }

    ~WebSocketPort() override {
        QWebSocket* ws = ws_;
        ws->disconnect(); // no event reaches the owner any more
        // Not connected means there is no handshake to wait for, so the socket is aborted and
        // deleted on a later event loop turn.
        if (ws->state() != QAbstractSocket::ConnectedState) {
            ws->abort();
            ws->deleteLater();
            return;
        }
        // Let the closing handshake finish, then go; abort if the server does not answer.
        ws->close(QWebSocketProtocol::CloseCodeGoingAway); // no effect when a close is already under way
        ws->flush();
        // Whichever comes first, the server's disconnect or the 3 s timer, schedules the deletion;
        // the timer has ws as context, so it does not run once ws is gone.
        QObject::connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
        QTimer::singleShot(kClosingGraceMs, ws, [ws] {
            ws->abort();
            ws->deleteLater();
        });
    }

    void connectTo(const QUrl& url, const QStringList& subprotocols) {
        QWebSocketHandshakeOptions options;
        options.setSubprotocols(subprotocols);
        ws_->open(url, options);
    }

    void send(const QByteArray& frame) override {
        if (ws_->state() != QAbstractSocket::ConnectedState) return;
        ws_->sendTextMessage(QString::fromUtf8(frame));
        ws_->flush();
    }

    void close(int code, const QString& reason) override {
        if (ws_->state() == QAbstractSocket::ConnectedState) {
            ws_->close(QWebSocketProtocol::CloseCode(code), reason);
            ws_->flush();
        } else {
            // Without an open connection there is no close handshake to start, so the attempt is
            // aborted.
            ws_->abort();
        }
    }

private:
    void reportClosed() {
        if (closed_) return;
        closed_ = true;
        // An attempt that never opened has no close code of its own.
        const int code = opened_ ? int(ws_->closeCode()) : int(QWebSocketProtocol::CloseCodeAbnormalDisconnection);
        const QString reason = opened_ ? ws_->closeReason() : QString();
        if (events_.closed) events_.closed(code, reason);
    }

    QWebSocket* ws_;
    RtSocketEvents events_;
    bool opened_ = false;
    bool closed_ = false;
};

} // namespace

std::unique_ptr<RtSocket> WebSocketFactory::open(const QUrl& url, const QStringList& subprotocols,
                                                 RtSocketEvents events) {
    if (!url.isValid() || (url.scheme() != QLatin1String("ws") && url.scheme() != QLatin1String("wss")))
        return nullptr;
    if (admit_ && !admit_(url)) return nullptr;
    auto port = std::make_unique<WebSocketPort>(maxFrameBytes_, std::move(events));
    port->connectTo(url, subprotocols);
    return port;
}

} // namespace vl::rt
