#pragma once
// An HTTP response as handlers build it, and its wire form.
#include "common/http/http_headers.h"

#include <QByteArray>
#include <QJsonObject>

namespace vl {

struct HttpResponse {
    int status = 200;
    HttpHeaders headers;
    QByteArray body;

    // `body` as compact JSON, Content-Type application/json.
    static HttpResponse json(int status, const QJsonObject& body);
    // UTF-8 text, Content-Type text/plain.
    static HttpResponse text(int status, const QByteArray& body);
    // The server's own error answers: {"error":{"status":<status>,"message":"<message>"}}.
    static HttpResponse error(int status, const QByteArray& message);
};

// Standard reason phrase, or "Unknown" for codes this server never uses.
QByteArray httpReasonPhrase(int status);

// IMF-fixdate, as in "Sun, 06 Nov 1994 08:49:37 GMT".
QByteArray httpDate(qint64 epochMs);

// Statuses that never carry a body or Content-Length (1xx, 204, 304).
bool httpStatusHasNoBody(int status);

struct HttpWireOptions {
    qint64 nowMs = 0;         // for the Date header
    bool close = false;       // adds `Connection: close`
    bool omitBody = false;    // answer to HEAD: headers as for GET, no body bytes
};

// Status line and headers, then the body. Framing headers (Content-Length, Transfer-Encoding,
// Connection, Date) are the server's: the response's own are dropped and the server's are written.
// Fields whose name is not a token or whose value holds CR, LF or NUL are dropped as well.
QByteArray serializeHttpResponse(const HttpResponse& response, const HttpWireOptions& options);

} // namespace vl
