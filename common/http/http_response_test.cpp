/*
 * Checks response construction and wire form against exact byte strings: the date format, field
 * order, the server taking over framing headers, which statuses and options carry a length or
 * body, and the JSON shape of error answers.
 */
#include "common/http/http_response.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using vl::HttpResponse;
using vl::HttpWireOptions;
using vl::serializeHttpResponse;

namespace {

// Whole seconds, since httpDate prints no fraction.
constexpr qint64 kRfcExampleMs = 784'111'777'000; // Sun, 06 Nov 1994 08:49:37 GMT

TEST(HttpResponse, DateIsAnImfFixdate) {
    EXPECT_EQ(vl::httpDate(kRfcExampleMs), "Sun, 06 Nov 1994 08:49:37 GMT");
}

TEST(HttpResponse, SerializesStatusDateHeadersLengthAndBody) {
    HttpResponse r = HttpResponse::json(200, QJsonObject{{"ok", true}});
    r.headers.add("X-Request-ID", "abc-123");
    // Fields keep insertion order after the Content-Type set by json(); Content-Length is 11, the
    // byte length of the compact body.
    const QByteArray wire = serializeHttpResponse(r, {kRfcExampleMs, false, false});
    EXPECT_EQ(wire,
              "HTTP/1.1 200 OK\r\n"
              "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
              "Content-Type: application/json\r\n"
              "X-Request-ID: abc-123\r\n"
              "Content-Length: 11\r\n"
              "\r\n"
              "{\"ok\":true}");
}

TEST(HttpResponse, TheServerOwnsFramingAndDropsUnsafeFields) {
    HttpResponse r = HttpResponse::text(404, "gone");
    r.headers.add("Content-Length", "999");
    r.headers.add("Transfer-Encoding", "chunked");
    r.headers.add("Connection", "keep-alive");
    r.headers.add("Date", "yesterday");
    // Without the value check, the CR LF would split this into a second field on the wire.
    r.headers.add("X-Injected", "a\r\nSet-Cookie: b=c");
    r.headers.add("X-Nul", QByteArray("a\0b", 3));
    r.headers.add("Bad Name", "x");
    r.headers.add("X-Kept", "yes");
    // close is true, so "Connection: close" follows Content-Length, and the handler's keep-alive
    // is gone.
    const QByteArray wire = serializeHttpResponse(r, {kRfcExampleMs, true, false});
    EXPECT_EQ(wire,
              "HTTP/1.1 404 Not Found\r\n"
              "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
              "Content-Type: text/plain; charset=utf-8\r\n"
              "X-Kept: yes\r\n"
              "Content-Length: 4\r\n"
              "Connection: close\r\n"
              "\r\n"
              "gone");
}

TEST(HttpResponse, BodylessAnswers) {
    struct Case {
        int status;
        bool omitBody;
        bool hasLength;
        bool hasBody;
    };
    // Each case gives the status, omitBody, whether "Content-Length: 5" is expected, and whether
    // the five body bytes end the output.
    const Case cases[] = {
        {200, true, true, false},   // answer to HEAD: the GET length, no bytes
        {204, false, false, false},
        {304, false, false, false},
        {101, false, false, false},
        {500, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        HttpResponse r;
        r.status = c.status;
        r.body = "12345";
        const QByteArray wire = serializeHttpResponse(r, {0, false, c.omitBody});
        EXPECT_EQ(wire.contains("Content-Length: 5\r\n"), c.hasLength);
        EXPECT_EQ(wire.endsWith("\r\n\r\n12345"), c.hasBody);
        // Without a body, the output must stop right after the blank line that ends the headers.
        if (!c.hasBody) {
            EXPECT_TRUE(wire.endsWith("\r\n\r\n"));
        }
    }
}

TEST(HttpResponse, ErrorBodyIsSmallJson) {
    const HttpResponse r = HttpResponse::error(413, "request body too large");
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(r.headers.value("content-type"), "application/json");
    // Parses the body back instead of comparing bytes, so key order in the JSON does not matter.
    const QJsonObject error = QJsonDocument::fromJson(r.body).object().value("error").toObject();
    EXPECT_EQ(error.value("status").toInt(), 413);
    EXPECT_EQ(error.value("message").toString(), "request body too large");
}

} // namespace
