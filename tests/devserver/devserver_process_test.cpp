// The devserver executable as launchers and cross-module suites see it.
#include "tests/support/dev_server_process.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <gtest/gtest.h>

using vl::testing::DevServerProcess;

namespace {

// Outcome of one HTTP exchange; status stays 0 when the reply carried no HTTP status, for example
// after a timeout.
struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray requestId;
};

// Unlike DevServerSuite, this fixture starts its own process in each test's SetUp, so every test
// begins with a fresh server.
class DevServerProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorString().toStdString(); }

    // Sends any verb and runs a local event loop for up to 15 seconds; a reply still unfinished is
    // flagged, yet still read, giving status 0 and an empty body.
    Reply fetch(QNetworkRequest request, const QByteArray& verb, const QByteArray& body = {}) {
        QNetworkReply* reply = nam.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15'000, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) loop.exec();
        EXPECT_TRUE(reply->isFinished());
        Reply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        out.requestId = reply->rawHeader("X-Request-ID");
        reply->deleteLater();
        return out;
    }

    // Posts JSON to the GraphQL address with the given headers; the default body is a small query
    // used only to see whether a request passes the HTTP checks.
    Reply graphql(const QList<std::pair<QByteArray, QByteArray>>& headers,
                  const QByteArray& body = R"({"query":"{ raisedHands(sessionId: \"s1\") { __typename } }"})") {
        QNetworkRequest request(server.graphqlUrl());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        return fetch(request, "POST", body);
    }

    DevServerProcess server;
    QNetworkAccessManager nam;
};

TEST_F(DevServerProcessTest, ServesHealthzOnTheReportedPort) {
    EXPECT_NE(server.port(), 0);
    EXPECT_EQ(server.graphqlUrl().toString(), QStringLiteral("http://127.0.0.1:%1/edu/graphql").arg(server.port()));
    EXPECT_EQ(server.rtUrl().toString(), QStringLiteral("ws://127.0.0.1:%1/edu/ws").arg(server.port()));

    const Reply r = fetch(QNetworkRequest(server.baseUrl().resolved(QUrl("/healthz"))), "GET");
    EXPECT_EQ(r.status, 200);
    const QJsonObject health = QJsonDocument::fromJson(r.body).object();
    EXPECT_EQ(health.value("ok"), QJsonValue(true));
    EXPECT_EQ(health.value("version").toString(), "1.0.0");
}

TEST_F(DevServerProcessTest, GraphqlNeedsTheCrossSiteGuard) {
    // Without the guard header the request is refused with 403; with it the request reaches
    // GraphQL, which answers 200 with an UNAVAILABLE error code.
    EXPECT_EQ(graphql({}).status, 403);
    const Reply r = graphql({{"X-Requested-With", "velinora"}});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(r.body).object().value("errors")[0]["extensions"]["code"].toString(),
              "UNAVAILABLE");
}

TEST_F(DevServerProcessTest, GraphqlRefusesBodiesOverOneMebibyte) {
    // The body is 1048577 bytes, one byte over 1 MiB, and must be refused with 413.
    const Reply r = graphql({{"X-Requested-With", "velinora"}}, QByteArray(1024 * 1024 + 1, ' '));
    EXPECT_EQ(r.status, 413);
}

TEST_F(DevServerProcessTest, EchoesValidRequestIdsAndMintsFreshOnes) {
    // A well-formed id is echoed unchanged; a malformed one is replaced by a server-made id of at
    // least 8 bytes, different for each request.
    const QByteArray id = "w-00112233445566778899aabbccddeeff";
    EXPECT_EQ(graphql({{"X-Requested-With", "velinora"}, {"X-Request-ID", id}}).requestId, id);

    const Reply replaced = graphql({{"X-Requested-With", "velinora"}, {"X-Request-ID", "not valid!"}});
    EXPECT_NE(replaced.requestId, "not valid!");
    EXPECT_GE(replaced.requestId.size(), 8);
    const Reply other = graphql({{"X-Requested-With", "velinora"}, {"X-Request-ID", "not valid!"}});
    EXPECT_NE(other.requestId, replaced.requestId);
}

TEST(DevServerExecutable, RefusesToBindOutsideLoopback) {
    QProcess process;
    // Asks the executable to bind a non-loopback address; it must exit normally with a non-zero
    // code, name the address on stderr and never report that it is listening.
    process.start(DevServerProcess::executablePath(), {"--port", "0", "--bind", "10.0.0.1"});
    ASSERT_TRUE(process.waitForFinished(15'000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardError().contains("10.0.0.1"));
    EXPECT_FALSE(process.readAllStandardOutput().contains("listening on"));
}

} // namespace
