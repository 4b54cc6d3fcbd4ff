#pragma once
// A parsed HTTP/1.x request.
#include "common/http/http_headers.h"

#include <QByteArray>
#include <QHostAddress>

namespace vl {

struct HttpRequestHead {
    QByteArray method;   // case-sensitive, as sent ("GET", "POST")
    QByteArray target;   // origin-form target as sent: path and query
    QByteArray path;     // target up to the first '?', not percent-decoded
    QByteArray query;    // after the first '?', without it
    int versionMinor = 1; // HTTP/1.<versionMinor>
    HttpHeaders headers;
    qint64 contentLength = 0;
    bool keepAlive = true;
    bool expectsContinue = false;

    // A GET that asks to switch to the WebSocket protocol (`Upgrade: websocket`, `Connection: upgrade`).
    bool isWebSocketUpgrade() const;
};

struct HttpRequest : HttpRequestHead {
    QByteArray body;
    QHostAddress peerAddress;
    quint16 peerPort = 0;
};

} // namespace vl
