/*
 * Builds response values and turns them into HTTP/1.1 bytes. The json, text and error factories
 * set the status, Content-Type and body. serializeHttpResponse then writes the status line with
 * its reason phrase, a Date from the caller's clock and the response's own headers after the
 * checks below. Content-Length and Connection follow as the status and options decide.
 */
#include "common/http/http_response.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>

namespace vl {
namespace {

bool isHeaderNameSafe(const QByteArray& name) {
    if (name.isEmpty()) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Rejects control bytes, space, DEL, bytes above ASCII and the colon; for example "Bad
        // Name" fails on its space, and an empty name has already failed above.
        if (u <= 0x20 || u >= 0x7f || c == ':') return false;
    }
    return true;
}

bool isHeaderValueSafe(const QByteArray& value) {
    for (char c : value) {
        // A CR or LF would end the field early and start a new line in the output, so such values
        // are skipped rather than escaped.
        if (c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}

bool isFramingHeader(const QByteArray& name) {
    // Names the serializer writes itself. They are matched through httpNameEquals, so
    // "Content-Length" as a handler spells it is still caught.
    return httpNameEquals(name, "content-length") || httpNameEquals(name, "transfer-encoding") ||
           httpNameEquals(name, "connection") || httpNameEquals(name, "date");
}

} // namespace

HttpResponse HttpResponse::json(int status, const QJsonObject& body) {
    HttpResponse r;
    r.status = status;
    r.headers.set("Content-Type", "application/json");
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return r;
}

HttpResponse HttpResponse::text(int status, const QByteArray& body) {
    HttpResponse r;
    r.status = status;
    r.headers.set("Content-Type", "text/plain; charset=utf-8");
    r.body = body;
    return r;
}

HttpResponse HttpResponse::error(int status, const QByteArray& message) {
    // The message is decoded as UTF-8 into a JSON string, so the JSON writer escapes any quotes in
    // it.
    return json(status, QJsonObject{{"error", QJsonObject{{"status", status}, {"message", QString::fromUtf8(message)}}}});
}

QByteArray httpReasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 422: return "Unprocessable Content";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

QByteArray httpDate(qint64 epochMs) {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC);
    // The C locale keeps English day and month names whatever the system locale is; for example
    // 784111777000 ms gives "Sun, 06 Nov 1994 08:49:37 GMT".
    return QLocale::c().toString(utc, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

bool httpStatusHasNoBody(int status) {
    // Only 1xx, 204 and 304; every other code gets a Content-Length and a body.
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

QByteArray serializeHttpResponse(const HttpResponse& response, const HttpWireOptions& options) {
    const bool noBody = httpStatusHasNoBody(response.status);
    QByteArray out;
    // The 256 bytes cover the status line and typical headers; body space is reserved only when
    // the body will be written.
    out.reserve(256 + (options.omitBody || noBody ? 0 : response.body.size()));
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + httpReasonPhrase(response.status) + "\r\n";
    out += "Date: " + httpDate(options.nowMs) + "\r\n";
    for (const auto& [name, value] : response.headers.entries()) {
        // Rejected fields are dropped without a trace, and the rest keep their order.
        if (isFramingHeader(name) || !isHeaderNameSafe(name) || !isHeaderValueSafe(value)) continue;
        out += name + ": " + value + "\r\n";
    }
    // Also written when omitBody is set, so a HEAD client sees the length the GET would have.
    if (!noBody) out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (options.close) out += "Connection: close\r\n";
    out += "\r\n";
    // A body set on a 204 or 304 response is discarded here.
    if (!noBody && !options.omitBody) out += response.body;
    return out;
}

} // namespace vl
