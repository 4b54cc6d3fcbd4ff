/*
 * Tests the WebSocket signal socket at three levels: parsing of the handshake status text, refusal
 * of unfit addresses, and a live exchange over loopback. In the live test, a plain TCP server
 * refuses the upgrade with 401 and a WebSocket server echoes binary frames with "!" appended. The
 * test waits on the event loop with QTest::qWaitFor, then tears the sockets down.
 */
#include "room/media/engine/websocket_signal_socket.h"

#include "common/testing/qt_printers.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <gtest/gtest.h>

namespace vl::room {
namespace {

TEST(WebSocketSignalSocket, ReadsTheHttpStatusOfARefusedUpgrade) {
    EXPECT_EQ(handshakeHttpStatus("QWebSocketPrivate::processHandshake: Unhandled http status code: 401 (Unauthorized)."), 401);
    EXPECT_EQ(handshakeHttpStatus("Unhandled http status code: 503 (Service Unavailable)."), 503);
    // Text without the status phrase, and empty text, both give none.
    EXPECT_EQ(handshakeHttpStatus("Connection refused"), std::nullopt);
    EXPECT_EQ(handshakeHttpStatus(""), std::nullopt);
}

TEST(WebSocketSignalSocket, RefusesAddressesThatAreNotWebSocketsOrNotAdmitted) {
    WebSocketSignalSockets any;
    SignalSocketEvents none;
    // An http address is refused before any connection is tried, since only ws and wss pass.
    EXPECT_FALSE(any.open(QUrl("http://127.0.0.1:1/rtc"), none));
    EXPECT_FALSE(any.open(QUrl("not a url"), none));
    WebSocketSignalSockets onlyLoopback([](const QUrl& url) { return url.host() == "127.0.0.1"; });
    EXPECT_FALSE(onlyLoopback.open(QUrl("ws://media.example/rtc"), none));
}

// The real socket against servers on loopback: one refuses the upgrade with 401, one echoes.
TEST(WebSocketSignalSocket, ReportsA401AndCarriesBinaryFrames) {
    QTcpServer refusing;
    ASSERT_TRUE(refusing.listen(QHostAddress::LocalHost));
    // This server reads the upgrade request, answers with a plain HTTP 401 and closes, so the
    // client's handshake fails before it opens.
    QObject::connect(&refusing, &QTcpServer::newConnection, &refusing, [&] {
        QTcpSocket* c = refusing.nextPendingConnection();
        QObject::connect(c, &QTcpSocket::readyRead, c, [c] {
            c->readAll();
            c->write("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            c->disconnectFromHost();
        });
    });
    WebSocketSignalSockets sockets;
    std::optional<SocketClose> closed;
    bool opened = false;
    SignalSocketEvents events;
    events.opened = [&] { opened = true; };
    events.closed = [&](const SocketClose& c) { closed = c; };
    auto refused = sockets.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/rtc?access_token=x").arg(refusing.serverPort())), events);
    ASSERT_TRUE(refused);
    // The closed event arrives through the event loop, so the test spins it for up to 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.has_value(); }, 5'000));
    EXPECT_FALSE(opened);
    EXPECT_FALSE(closed->opened);
    // The status reaches SocketClose through the error handler, which parses the handshake's error
    // text.
    EXPECT_EQ(closed->httpStatus, 401);

    QWebSocketServer echo(QStringLiteral("echo"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(echo.listen(QHostAddress::LocalHost));
    QObject::connect(&echo, &QWebSocketServer::newConnection, &echo, [&] {
        QWebSocket* c = echo.nextPendingConnection();
        c->setParent(&echo);
        QObject::connect(c, &QWebSocket::binaryMessageReceived, c, [c](const QByteArray& b) { c->sendBinaryMessage(b + "!"); });
    });
    QByteArray received;
    SignalSocketEvents echoEvents;
    std::unique_ptr<SignalSocket> socket;
    // The callback uses socket, which the open() below assigns before the event loop can deliver
    // the connection.
    echoEvents.opened = [&] { socket->sendBinary(QByteArray("\x00\x01hi", 4)); };
    echoEvents.binary = [&](const QByteArray& b) { received = b; };
    socket = sockets.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/rtc").arg(echo.serverPort())), echoEvents);
    ASSERT_TRUE(socket);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 5'000));
    // The echo server appends "!", so the four bytes sent come back as five.
    EXPECT_EQ(received, QByteArray("\x00\x01hi!", 5));
    socket->close();
    // The sockets' QWebSocket objects go with the next turn of the event loop.
    socket.reset();
    refused.reset();
    // Runs the deletions the destructors posted before the servers on the stack are destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace vl::room
