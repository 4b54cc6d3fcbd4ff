/*
 * Tests the request parser with gtest. parseOne() drives one request through advance() and
 * acceptBody(), as a connection would. Each table of valid and malformed requests runs both whole
 * and one byte at a time, so the incremental scan must reach the same result as a single pass. The
 * remaining tests call the parser directly to pin down particular transitions: early failure,
 * waiting on an incomplete head, body limits, pipelining, upgrades and Expect.
 */
#include "common/http/http_request_parser.h"

#include <gtest/gtest.h>

using vl::HttpRequest;
using vl::HttpRequestParser;
using State = vl::HttpRequestParser::State;

namespace {

enum class Feed { Whole, ByteByByte };

// Feeds `raw` and drives the parser to the end of one request (accepting bodies up to `maxBody`).
State parseOne(HttpRequestParser& parser, const QByteArray& raw, Feed mode, qint64 maxBody = 1 << 20) {
    auto drive = [&] {
        State s = parser.advance();
        // The body is accepted as soon as the head is ready, mirroring the connection.
        if (s == State::HeadReady) s = parser.acceptBody(maxBody);
        return s;
    };
    State s = State::Head;
    if (mode == Feed::Whole) {
        parser.feed(raw);
        // One advance is enough when everything is fed at once, because acceptBody() advances into
        // the already buffered body.
        s = drive();
    } else {
        for (char c : raw) {
            parser.feed(QByteArrayView(&c, 1));
            s = drive();
            // Stops at the first final state, so no bytes are fed after a failure or after the
            // request ends.
            if (s == State::Complete || s == State::Failed) break;
        }
    }
    return s;
}

const Feed kModes[] = {Feed::Whole, Feed::ByteByByte};

struct Valid {
    const char* name;
    QByteArray raw;
    QByteArray method, path, query, body;
    bool keepAlive;
};

TEST(HttpRequestParser, ParsesWellFormedRequestsInAnyChunking) {
    // Cases cover query splitting, zero-padded and repeated equal lengths, leading blank lines,
    // "close" inside a token list, HTTP/1.0 defaults and obs-text with tabs trimmed from a value.
    const Valid cases[] = {
        {"get", "GET /healthz HTTP/1.1\r\nHost: a\r\n\r\n", "GET", "/healthz", "", "", true},
        {"query", "GET /p/q?x=1&y=%20 HTTP/1.1\r\nHost: a\r\n\r\n", "GET", "/p/q", "x=1&y=%20", "", true},
        {"post body", "POST /edu/graphql HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\nhello", "POST",
         "/edu/graphql", "", "hello", true},
        {"zero padded length", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 003\r\n\r\nabc", "POST", "/", "", "abc",
         true},
        {"repeated equal length", "PUT / HTTP/1.1\r\nHost: a\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok",
         "PUT", "/", "", "ok", true},
        {"leading blank lines", "\r\n\r\nGET / HTTP/1.1\r\nHost: a\r\n\r\n", "GET", "/", "", "", true},
        {"close", "GET / HTTP/1.1\r\nHost: a\r\nConnection: Upgrade, close\r\n\r\n", "GET", "/", "", "", false},
        {"http/1.0 closes by default", "GET / HTTP/1.0\r\n\r\n", "GET", "/", "", "", false},
        {"http/1.0 keep-alive", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "GET", "/", "", "", true},
        {"obs-text and tabs in value", "GET / HTTP/1.1\r\nHost: a\r\nX-Name:\t Vi\xe1\xbb\x87t \t\r\n\r\n", "GET", "/",
         "", "", true},
    };
    for (const Valid& c : cases) {
        for (Feed mode : kModes) {
            SCOPED_TRACE(std::string(c.name) + (mode == Feed::Whole ? " (whole)" : " (byte by byte)"));
            HttpRequestParser parser;
            ASSERT_EQ(parseOne(parser, c.raw, mode), State::Complete) << parser.error().message.toStdString();
            const HttpRequest r = parser.takeRequest();
            EXPECT_EQ(r.method, c.method);
            EXPECT_EQ(r.path, c.path);
            EXPECT_EQ(r.query, c.query);
            EXPECT_EQ(r.body, c.body);
            EXPECT_EQ(r.keepAlive, c.keepAlive);
            // Nothing left buffered shows that the parser consumed exactly one request.
            EXPECT_EQ(parser.bufferedBytes(), 0);
            EXPECT_EQ(parser.state(), State::Head);
        }
    }
}

TEST(HttpRequestParser, HeaderNamesMatchCaseInsensitivelyAndValuesAreTrimmed) {
    HttpRequestParser parser;
    ASSERT_EQ(parseOne(parser, "GET / HTTP/1.1\r\nhOsT: example\r\nX-Requested-With:   velinora  \r\n\r\n", Feed::Whole),
              State::Complete);
    const HttpRequest r = parser.takeRequest();
    EXPECT_EQ(r.headers.value("Host"), "example");
    EXPECT_EQ(r.headers.value("x-requested-with"), "velinora");
    // Lookup ignores case, but the stored name keeps the case it was sent with.
    EXPECT_EQ(r.headers.entries().front().first, "hOsT");
}

struct Malformed {
    const char* name;
    QByteArray raw;
    int status;
};

TEST(HttpRequestParser, RefusesMalformedRequestsWithTheRightStatus) {
    // A 17 KiB value exceeds the default 16 KiB head limit.
    const QByteArray bigValue(17 * 1024, 'v');
    QByteArray manyFields = "GET / HTTP/1.1\r\nHost: a\r\n";
    // Host plus 101 fields makes 102, over the default of 100.
    for (int i = 0; i < 101; ++i) manyFields += "X-" + QByteArray::number(i) + ": 1\r\n";
    manyFields += "\r\n";

    // The NUL case passes an explicit length of 29, because a literal read as a C string would
    // stop at the NUL. Twenty digits exceed the 18-digit bound and give 413.
    const Malformed cases[] = {
        {"obs-fold", "GET / HTTP/1.1\r\nHost: a\r\nX-A: 1\r\n  continued\r\n\r\n", 400},
        {"bare LF line ends", "GET / HTTP/1.1\nHost: a\n\n", 400},
        {"bare LF before request line", "\nGET / HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"CR inside a value", "GET / HTTP/1.1\r\nHost: a\rb\r\n\r\n", 400},
        {"NUL inside a value", QByteArray("GET / HTTP/1.1\r\nHost: a\0b\r\n\r\n", 29), 400},
        {"control character in a value", "GET / HTTP/1.1\r\nHost: a\x01\r\n\r\n", 400},
        {"space before colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400},
        {"field without colon", "GET / HTTP/1.1\r\nHost a\r\n\r\n", 400},
        {"empty field name", "GET / HTTP/1.1\r\n: a\r\nHost: a\r\n\r\n", 400},
        {"missing Host in HTTP/1.1", "GET / HTTP/1.1\r\n\r\n", 400},
        {"two Host fields", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"non-numeric length", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: abc\r\n\r\n", 400},
        {"negative length", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: -1\r\n\r\n", 400},
        {"signed length", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: +1\r\n\r\n", 400},
        {"length list", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1, 1\r\n\r\n", 400},
        {"empty length", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length:\r\n\r\n", 400},
        {"conflicting lengths", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"length beyond 64 bits", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 99999999999999999999\r\n\r\n", 413},
        {"chunked body", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"chunked and length", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n",
         400},
        {"unknown expectation", "POST / HTTP/1.1\r\nHost: a\r\nExpect: 200-ok\r\n\r\n", 417},
        {"HTTP/2 request line", "GET / HTTP/2.0\r\nHost: a\r\n\r\n", 505},
        {"garbage version", "GET / HTTP/1.1x\r\nHost: a\r\n\r\n", 400},
        {"other protocol", "GET / FOO/1.1\r\nHost: a\r\n\r\n", 400},
        {"absolute-form target", "GET http://a/ HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"asterisk target", "OPTIONS * HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"fragment in target", "GET /a#b HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"non-ASCII target", "GET /\xc3\xa9 HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"double space", "GET  / HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"missing version", "GET /\r\nHost: a\r\n\r\n", 400},
        {"bad method character", "GE(T / HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"head over 16 KiB", "GET / HTTP/1.1\r\nHost: a\r\nX-Big: " + bigValue + "\r\n\r\n", 431},
        {"too many fields", manyFields, 431},
    };
    for (const Malformed& c : cases) {
        for (Feed mode : kModes) {
            SCOPED_TRACE(std::string(c.name) + (mode == Feed::Whole ? " (whole)" : " (byte by byte)"));
            HttpRequestParser parser;
            EXPECT_EQ(parseOne(parser, c.raw, mode), State::Failed);
            EXPECT_EQ(parser.error().status, c.status);
        }
    }
}

TEST(HttpRequestParser, FailsOnABadRequestLineBeforeTheHeadIsComplete) {
    HttpRequestParser parser;
    // With only one space, the request line fails before the blank line arrives.
    parser.feed("HELLO THERE\r\nHost: a\r\n");
    EXPECT_EQ(parser.advance(), State::Failed);
    EXPECT_EQ(parser.error().status, 400);
}

TEST(HttpRequestParser, RefusesAnOversizedHeadThatNeverEnds) {
    HttpRequestParser parser;
    // With no terminator, the 16 KiB value plus the request line already exceed the limit.
    parser.feed("GET / HTTP/1.1\r\nX-Big: " + QByteArray(16 * 1024, 'v'));
    EXPECT_EQ(parser.advance(), State::Failed);
    EXPECT_EQ(parser.error().status, 431);
}

TEST(HttpRequestParser, WaitsForMoreWhileTheHeadIsIncomplete) {
    HttpRequestParser parser;
    // A trailing CR is not yet treated as bare.
    parser.feed("GET / HTTP/1.1\r\nHost: a\r\n\r");
    EXPECT_EQ(parser.advance(), State::Head);
    parser.feed("\n");
    EXPECT_EQ(parser.advance(), State::HeadReady);
    // 16 bytes of request line, 9 of Host and 2 of blank line make 27.
    EXPECT_EQ(parser.headLength(), 27);
}

TEST(HttpRequestParser, RefusesADeclaredBodyOverTheLimitBeforeReadingIt) {
    HttpRequestParser parser;
    parser.feed("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 11\r\n\r\n");
    ASSERT_EQ(parser.advance(), State::HeadReady);
    EXPECT_EQ(parser.head().contentLength, 11);
    // 11 declared bytes exceed the limit of 10.
    EXPECT_EQ(parser.acceptBody(10), State::Failed);
    EXPECT_EQ(parser.error().status, 413);
}

TEST(HttpRequestParser, AcceptsABodyOfExactlyTheLimit) {
    HttpRequestParser parser;
    parser.feed("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\n0123");
    ASSERT_EQ(parser.advance(), State::HeadReady);
    EXPECT_EQ(parser.acceptBody(10), State::Body);
    // The 4 body bytes fed with the head remain, so 10 - 4 = 6 are still to come.
    EXPECT_EQ(parser.bodyBytesRemaining(), 6);
    parser.feed("456789");
    EXPECT_EQ(parser.advance(), State::Complete);
    EXPECT_EQ(parser.takeRequest().body, "0123456789");
}

TEST(HttpRequestParser, KeepsPipelinedBytesForTheNextRequest) {
    HttpRequestParser parser;
    const QByteArray first = "POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc";
    const QByteArray second = "GET /b HTTP/1.1\r\nHost: h\r\n\r\n";
    const QByteArray third = "GET /c HTTP/1.1\r\nHo";
    ASSERT_EQ(parseOne(parser, first + second + third, Feed::Whole), State::Complete);
    EXPECT_EQ(parser.takeRequest().body, "abc");
    // Only the first request is consumed; the second and third stay buffered.
    EXPECT_EQ(parser.bufferedBytes(), second.size() + third.size());

    ASSERT_EQ(parser.advance(), State::HeadReady);
    EXPECT_EQ(parser.head().path, "/b");
    // Without Content-Length the length is 0, so even a limit of 0 completes at once.
    ASSERT_EQ(parser.acceptBody(0), State::Complete);
    parser.takeRequest();

    EXPECT_EQ(parser.advance(), State::Head);
    // The incomplete third head comes back byte for byte.
    EXPECT_EQ(parser.takeBuffered(), third);
}

TEST(HttpRequestParser, RecognisesWebSocketUpgrades) {
    struct Case {
        QByteArray raw;
        bool upgrade;
    };
    // Upgrade and Connection match case-insensitively and inside token lists; a missing
    // Connection, a POST or another Upgrade token does not count as an upgrade.
    const Case cases[] = {
        {"GET /ws HTTP/1.1\r\nHost: a\r\nUpgrade: WebSocket\r\nConnection: keep-alive, Upgrade\r\n\r\n", true},
        {"GET /ws HTTP/1.1\r\nHost: a\r\nUpgrade: websocket\r\n\r\n", false},
        {"POST /ws HTTP/1.1\r\nHost: a\r\nUpgrade: websocket\r\nConnection: upgrade\r\n\r\n", false},
        {"GET /ws HTTP/1.1\r\nHost: a\r\nUpgrade: h2c\r\nConnection: upgrade\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        HttpRequestParser parser;
        parser.feed(c.raw);
        ASSERT_EQ(parser.advance(), State::HeadReady);
        EXPECT_EQ(parser.head().isWebSocketUpgrade(), c.upgrade);
    }
}

TEST(HttpRequestParser, ExpectContinueIsHonouredOnlyForHttp11) {
    HttpRequestParser v11;
    // The Expect value matches case-insensitively.
    v11.feed("POST / HTTP/1.1\r\nHost: a\r\nExpect: 100-Continue\r\nContent-Length: 1\r\n\r\n");
    ASSERT_EQ(v11.advance(), State::HeadReady);
    EXPECT_TRUE(v11.head().expectsContinue);

    HttpRequestParser v10;
    // HTTP/1.0 needs no Host, and its Expect is accepted without being honoured.
    v10.feed("POST / HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 1\r\n\r\n");
    ASSERT_EQ(v10.advance(), State::HeadReady);
    EXPECT_FALSE(v10.head().expectsContinue);
}

} // namespace
