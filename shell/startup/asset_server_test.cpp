/*
 * Drives the asset server with raw HTTP over a real loopback socket. The fixture binds on port 0
 * and builds the matching Host value, and each request opens a fresh client. The tests check
 * status codes, policy headers, Host filtering, the refusal of odd paths, and how binding behaves
 * when the port is taken or already held.
 */
#include "shell/startup/asset_server.h"

#include "common/http/testing/http_test_client.h"
#include "common/testing/qt_printers.h"
#include "shell/startup/local_origin.h"

#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

using vl::shell::AssetServer;
using vl::shell::AssetSource;
using vl::testing::RawHttpClient;

namespace {

const QByteArray kPolicy = "default-src 'self'; style-src 'self' 'unsafe-inline'";

QByteArray indexHtml() {
    // The reference copy comes from the source web folder. An unreadable file gives an empty
    // array, which then fails the body comparisons.
    QFile f(QStringLiteral(VELINORA_TEST_WEB_DIR "/index.html"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AssetServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port. The chosen port is read back to build the Host
        // value.
        ASSERT_TRUE(server.listen(0));
        port = server.port();
        host = "127.0.0.1:" + QByteArray::number(port);
    }

    std::optional<vl::testing::RawHttpResponse> request(const QByteArray& method, const QByteArray& target,
                                                        const QByteArray& hostHeader) {
        RawHttpClient client;
        if (!client.connectTo(port)) return std::nullopt;
        client.send(method + ' ' + target + " HTTP/1.1\r\nHost: " + hostHeader + "\r\n\r\n");
        // A HEAD response has headers but no body, so the client is told not to wait for one.
        return client.readResponse(method == "HEAD");
    }

    AssetServer server{AssetSource::embedded(), kPolicy};
    quint16 port = 0;
    QByteArray host;
};

} // namespace

TEST_F(AssetServerTest, ServesIndexDecompressedWithThePolicy) {
    // These cover the root alias, the direct name and a query string, and all three must yield the
    // same index bytes.
    for (const QByteArray target : {"/", "/index.html", "/index.html?v=3"}) {
        const auto r = request("GET", target, host);
        ASSERT_TRUE(r) << target.toStdString();
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, indexHtml());
        EXPECT_EQ(r->headers.value("content-type"), "text/html; charset=utf-8");
        EXPECT_EQ(r->headers.value("content-security-policy"), kPolicy);
        EXPECT_EQ(r->headers.value("x-content-type-options"), "nosniff");
        // The source decompresses the stored Brotli stream itself, so no content-encoding header
        // may appear.
        EXPECT_FALSE(r->headers.contains("content-encoding"));
    }
    const auto icon = request("GET", "/assets/icon.svg", "localhost:" + QByteArray::number(port));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->status, 200);
    EXPECT_EQ(icon->headers.value("content-type"), "image/svg+xml");
    const auto head = request("HEAD", "/index.html", host);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // HEAD reports the length of the full body without sending it.
    EXPECT_EQ(head->headers.value("content-length"), QByteArray::number(indexHtml().size()));
}

TEST_F(AssetServerTest, RefusesForeignHosts) {
    const QByteArray p = QByteArray::number(port);
    // Each value fails for its own reason: no port, the wrong port, a foreign name, a name that
    // only begins with "localhost", or another loopback or wildcard address form.
    const QByteArray foreign[] = {
        "evil.example",
        "evil.example:" + p,
        "127.0.0.1",
        "localhost",
        "127.0.0.1:" + QByteArray::number(port + 1),
        "localhost.evil.example:" + p,
        "127.0.0.2:" + p,
        "[::1]:" + p,
        "0.0.0.0:" + p,
    };
    for (const QByteArray& h : foreign) {
        const auto r = request("GET", "/index.html", h);
        ASSERT_TRUE(r) << h.toStdString();
        EXPECT_EQ(r->status, 403) << h.toStdString();
        // A refused request must not carry the page body.
        EXPECT_NE(r->body, indexHtml());
        EXPECT_EQ(r->headers.value("content-security-policy"), kPolicy);
    }
    // Letter case is ignored for the name "localhost".
    const auto upper = request("GET", "/index.html", "LocalHost:" + p);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->status, 200);
}

TEST_F(AssetServerTest, ServesNothingOutsideTheEmbeddedSet) {
    // Encoded, backslash, drive-letter and traversal forms are refused by assetPathFor, while
    // well-formed names outside the set are simply not stored. Both give 404.
    const QByteArray targets[] = {
        "/etc/passwd",
        "//etc/passwd",
        "/../../../../etc/passwd",
        "/assets/../index.html",
        "/%2e%2e/%2e%2e/etc/passwd",
        "/assets%2Ficon.svg",
        "/assets%2ficon.svg",
        "/..%2F..%2Fetc%2Fpasswd",
        "/assets\\icon.svg",
        "/..\\..\\etc\\passwd",
        "/C:/Windows/win.ini",
        "/index.html/",
        "/assets/",
        "/CMakeLists.txt",
    };
    for (const QByteArray& t : targets) {
        const auto r = request("GET", t, host);
        ASSERT_TRUE(r) << t.toStdString();
        EXPECT_EQ(r->status, 404) << t.toStdString();
        EXPECT_EQ(r->headers.value("content-security-policy"), kPolicy) << t.toStdString();
    }
    // Other methods are not served either, and carry the policy as well.
    const auto post = request("POST", "/index.html", host);
    ASSERT_TRUE(post);
    // Only GET is routed, so POST gets the server's own 405, and the response filter still adds
    // the policy.
    EXPECT_EQ(post->status, 405);
    EXPECT_EQ(post->headers.value("content-security-policy"), kPolicy);
    // An absolute-form target is not an origin-form path: refused by the server.
    const auto absolute = request("GET", "http://" + host + "/index.html", host);
    ASSERT_TRUE(absolute);
    EXPECT_EQ(absolute->status, 400);
}

TEST(AssetServerPort, TakenPortTurnsLocalOriginOff) {
    QTcpServer other;
    // Another listener holds the port, so the asset server's bind must fail.
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    AssetServer server(AssetSource::embedded(), kPolicy);
    const vl::shell::LocalOrigin mode = vl::shell::bindLocalOrigin(server, other.serverPort());
    EXPECT_FALSE(mode.on);
    EXPECT_FALSE(server.isListening());
    // With local origin off, the window content URL uses the application's own scheme instead of
    // http.
    EXPECT_EQ(vl::shell::windowContentUrl(mode, QStringLiteral("velinora-app"), QStringLiteral("index.html")).scheme(),
              QStringLiteral("velinora-app"));
    // The same assets remain readable in-process.
    EXPECT_EQ(AssetSource::embedded().find("/index.html").asset.body, indexHtml());
}

TEST(AssetServerPort, BindsOnceOnLoopbackAndKeepsTheSocket) {
    // Listening on port 0 and closing again yields a port that was free a moment ago, which the
    // asset server then binds.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    AssetServer server(AssetSource::embedded(), kPolicy);
    const vl::shell::LocalOrigin mode = vl::shell::bindLocalOrigin(server, port);
    ASSERT_TRUE(mode.on);
    EXPECT_EQ(mode.port, port);
    // Nobody else can take the port while the server lives.
    QTcpServer late;
    // A second listener on the same port fails while the server keeps its socket.
    EXPECT_FALSE(late.listen(QHostAddress::LocalHost, port));
    RawHttpClient client;
    ASSERT_TRUE(client.connectTo(port));
    client.send("GET / HTTP/1.1\r\nHost: localhost:" + QByteArray::number(port) + "\r\n\r\n");
    const auto r = client.readResponse();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST(AssetHost, AllowedHostValues) {
    struct Case { const char* host; bool ok; };
    // With port 47871, a leading zero, a trailing space, a character before "localhost", an empty
    // name and a missing port all fail, because the code compares exact text.
    const Case cases[] = {
        {"127.0.0.1:47871", true}, {"localhost:47871", true}, {"LOCALHOST:47871", true},
        {"127.0.0.1:47872", false}, {"127.0.0.1", false}, {"localhost:047871", false},
        {"localhost:47871 ", false}, {"xlocalhost:47871", false}, {":47871", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(vl::shell::isAllowedAssetHost(c.host, 47871), c.ok) << c.host;
}
