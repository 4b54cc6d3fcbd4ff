/*
 * Wraps a QWebSocket as a SignalSocket and forwards its open, frame and close signals to the
 * owner's callbacks. Each close is reported once, with whether the socket had opened, the close
 * code and any HTTP status read from a refused handshake. The factory checks the scheme and the
 * address before creating and connecting a socket, so a later connection failure arrives only as a
 * closed event. Destroying a socket cuts off its events; a connected one is closed with a
 * going-away code and its QWebSocket lingers until it disconnects or the grace runs out.
 */
#include "room/media/engine/websocket_signal_socket.h"

#include <QRegularExpression>
#include <QTimer>
#include <QWebSocket>

namespace vl::room {
namespace {

// How long a dropped socket may take to finish its closing handshake before it is aborted.
constexpr int kClosingGraceMs = 3'000;

class WebSocketSignalSocket final : public SignalSocket {
public:
    explicit WebSocketSignalSocket(SignalSocketEvents events) : events_(std::move(events)) {
        // The QWebSocket has no parent and is freed only through deleteLater, so it can outlive
        // this object while it closes.
        ws_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest);
        ws_->setMaxAllowedIncomingMessageSize(quint64(kMaxMediaSocketMessageBytes));
        ws_->setMaxAllowedIncomingFrameSize(quint64(kMaxMediaSocketMessageBytes));
        // Every connection uses ws_ as its context, so the lambdas capturing this are cut off by
        // the destructor's disconnect() on ws_.
        QObject::connect(ws_, &QWebSocket::connected, ws_, [this] {
            opened_ = true;
            if (auto f = events_.opened) f();
        });
        QObject::connect(ws_, &QWebSocket::binaryMessageReceived, ws_, [this](const QByteArray& frame) {
            if (auto f = events_.binary) f(frame);
        });
        QObject::connect(ws_, &QWebSocket::textMessageReceived, ws_, [this](const QString& frame) {
            if (auto f = events_.text) f(frame);
        });
        // Qt 6.4 names the signal error() (errorOccurred() from 6.5 on).
        QObject::connect(ws_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), ws_, [this](QAbstractSocket::SocketError) {
            // Only the first error before opening is parsed, so a later error text cannot replace
            // the handshake's status.
            if (!opened_ && !httpStatus_) httpStatus_ = handshakeHttpStatus(ws_->errorString());
        });
        // Both disconnected and a move to the unconnected state lead here; the closed_ flag lets
        // the owner hear of only one.
        QObject::connect(ws_, &QWebSocket::disconnected, ws_, [this] { reportClosed(); });
        QObject::connect(ws_, &QWebSocket::stateChanged, ws_, [this](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::UnconnectedState) reportClosed();
        });
    }

    ~WebSocketSignalSocket() override {
        // Expires the weak pointers held by pending deferred close reports, so none of them runs
        // after destruction.
        alive_.reset();
        QWebSocket* ws = ws_;
        ws->disconnect(); // no event reaches the owner any more
        // A socket that is not connected, including one already closing, is aborted and deleted on
        // the next turn of the event loop.
        if (ws->state() != QAbstractSocket::ConnectedState) {
            ws->abort();
            ws->deleteLater();
            return;
        }
        ws->close(QWebSocketProtocol::CloseCodeGoingAway); // no effect when a close is already under way
        ws->flush();
        // A connected socket is deleted when the peer completes the close or when the grace timer
        // fires, whichever comes first; the timer is tied to ws and does not fire once ws is gone.
        QObject::connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
        QTimer::singleShot(kClosingGraceMs, ws, [ws] {
            ws->abort();
            ws->deleteLater();
        });
    }

    void connectTo(const QUrl& url) {
        // opening_ marks the span of open(), so a close reported synchronously from inside it is
        // deferred.
        opening_ = true;
        ws_->open(url);
        opening_ = false;
    }

    void sendBinary(const QByteArray& frame) override {
        // Frames sent before the connection opens or after it drops are discarded without notice.
        if (ws_->state() != QAbstractSocket::ConnectedState) return;
        ws_->sendBinaryMessage(frame);
        ws_->flush();
    }

    void close() override {
        closed_ = true; // asked for here: no event
        if (ws_->state() == QAbstractSocket::ConnectedState) {
            ws_->close(QWebSocketProtocol::CloseCodeNormal);
            ws_->flush();
        } else {
            // Without an open connection there is no closing handshake to run, so the socket is
            // aborted at once.
            ws_->abort();
        }
    }

private:
    void reportClosed() {
        if (closed_) return;
        closed_ = true;
        SocketClose close;
        close.opened = opened_;
        // A socket that never opened has no close frame, so it reports the abnormal-disconnection
        // code instead of closeCode().
        close.code = opened_ ? int(ws_->closeCode()) : int(QWebSocketProtocol::CloseCodeAbnormalDisconnection);
        close.httpStatus = httpStatus_;
        if (opening_) {
            // Never from inside open(): the owner does not hold the socket yet.
            std::weak_ptr<bool> alive = alive_;
            QTimer::singleShot(0, ws_, [this, alive, close] {
                if (alive.expired()) return;
                if (auto f = events_.closed) f(close);
            });
            return;
        }
        if (auto f = events_.closed) f(close);
    }

    QWebSocket* ws_;
    SignalSocketEvents events_;
    bool opening_ = false;
    bool opened_ = false;
    bool closed_ = false;
    std::optional<int> httpStatus_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::optional<int> handshakeHttpStatus(const QString& errorText) {
    // Matches "status code:", optional spaces and three digits: "…status code: 401 (Unauthorized)"
    // gives 401, and text without that phrase gives none.
    static const QRegularExpression status(QStringLiteral("status code:\\s*(\\d{3})"));
    const QRegularExpressionMatch m = status.match(errorText);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

std::unique_ptr<SignalSocket> WebSocketSignalSockets::open(const QUrl& url, SignalSocketEvents events) {
    // Invalid addresses and schemes other than ws and wss are refused with null before the address
    // check is consulted.
    if (!url.isValid() || (url.scheme() != QLatin1String("ws") && url.scheme() != QLatin1String("wss")))
        return nullptr;
    if (admit_ && !admit_(url)) return nullptr;
    auto socket = std::make_unique<WebSocketSignalSocket>(std::move(events));
    // The socket connects before it is handed back; a close raised at once reaches the owner only
    // after this returns.
    socket->connectTo(url);
    return socket;
}

} // namespace vl::room
