/*
 * Table test for checkWebSocketHandshake: each case builds a GET /ws head with chosen headers,
 * HTTP minor version and Content-Length, then expects either acceptance or one error status.
 */
#include "common/http/websocket_handshake.h"

#include <gtest/gtest.h>

namespace {

// Headers are added in order, so repeating a name yields repeated values, as in the two-key case;
// the defaults give an HTTP/1.1 request with no body.
vl::HttpRequestHead handshake(std::initializer_list<std::pair<QByteArray, QByteArray>> headers, int minor = 1,
                              qint64 contentLength = 0) {
    vl::HttpRequestHead head;
    head.method = "GET";
    head.path = "/ws";
    head.versionMinor = minor;
    head.contentLength = contentLength;
    for (const auto& [name, value] : headers) head.headers.add(name, value);
    return head;
}

TEST(WebSocketHandshake, ChecksKeyVersionAndFraming) {
    const QByteArray key = "dGhlIHNhbXBsZSBub25jZQ=="; // 16 bytes
    struct Case {
        const char* name;
        vl::HttpRequestHead head;
        int status; // 0: accepted
    };
    // Each invalid case changes one thing from "valid": the version cases expect 426 and all the
    // others expect 400.
    const Case cases[] = {
        {"valid", handshake({{"Sec-WebSocket-Key", key}, {"Sec-WebSocket-Version", "13"}}), 0},
        {"no key", handshake({{"Sec-WebSocket-Version", "13"}}), 400},
        {"two keys", handshake({{"Sec-WebSocket-Key", key}, {"Sec-WebSocket-Key", key}, {"Sec-WebSocket-Version", "13"}}),
         400},
        {"key not base64", handshake({{"Sec-WebSocket-Key", "not*base64*at*all*!!"}, {"Sec-WebSocket-Version", "13"}}),
         400},
        {"unpadded key", handshake({{"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ"}, {"Sec-WebSocket-Version", "13"}}),
         400},
        {"key of 12 bytes", handshake({{"Sec-WebSocket-Key", "AAAAAAAAAAAAAAAA"}, {"Sec-WebSocket-Version", "13"}}), 400},
        {"no version", handshake({{"Sec-WebSocket-Key", key}}), 426},
        {"old version", handshake({{"Sec-WebSocket-Key", key}, {"Sec-WebSocket-Version", "8"}}), 426},
        {"HTTP/1.0", handshake({{"Sec-WebSocket-Key", key}, {"Sec-WebSocket-Version", "13"}}, 0), 400},
        {"with a body", handshake({{"Sec-WebSocket-Key", key}, {"Sec-WebSocket-Version", "13"}}, 1, 5), 400},
    };
    // SCOPED_TRACE names the failing case; acceptance maps to 0, so one EXPECT_EQ covers both
    // outcomes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = vl::checkWebSocketHandshake(c.head);
        EXPECT_EQ(error ? error->status : 0, c.status);
    }
}

} // namespace
