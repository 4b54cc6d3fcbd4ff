#include "app/api/host_allow_list.h"

#include "common/testing/qt_printers.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace vl::api {
namespace {

AllowListSources sources(bool development) {
    AllowListSources s;
    s.endpoints = {"https://api.velinora.vn/ostrel-conf-bff-school/graphql",
                   "wss://api.velinora.vn/ostrel-conf-bff-school/ws", "http://10.0.0.5:58081/edu/graphql"};
    s.apiHosts = {"edu-api.velinora.vn", "API2.velinora.vn:8443"};
    s.mediaHosts = {"live.velinora.vn"};
    s.storageHosts = {"*.r2.cloudflarestorage.com"};
    s.loopback = development;
    return s;
}

TEST(HostAllowList, DecidesEachAddressBySchemeHostAndPort) {
    enum Build { Both, DevOnly, Neither };
    struct Case {
        const char* url;
        Build allowedIn;
    };
    const Case cases[] = {
        // The endpoints: exactly their scheme, host and port.
        {"https://api.velinora.vn/ostrel-conf-bff-school/graphql", Both},
        {"wss://api.velinora.vn/ostrel-conf-bff-school/ws", Both},
        {"https://api.velinora.vn:443/other/path?x=1", Both},
        {"http://api.velinora.vn/ostrel-conf-bff-school/graphql", Neither},
        {"ws://api.velinora.vn/ostrel-conf-bff-school/ws", Neither},
        {"https://api.velinora.vn:8443/", Neither},
        {"http://10.0.0.5:58081/edu/collab", Both},
        {"ws://10.0.0.5:58081/edu/ws", Neither},
        {"http://10.0.0.5:58082/edu/graphql", Neither},
        // Case and one trailing dot name the same host; anything else is another host.
        {"https://API.Velinora.VN/x", Both},
        {"https://api.velinora.vn./x", Both},
        {"https://api.velinora.vn../x", Neither},
        {"https://api.velinora.vn.evil.example/", Neither},
        {"https://evilapi.velinora.vn/", Neither},
        {"https://www.api.velinora.vn/", Neither},
        {"https://\u0430pi.velinora.vn/", Neither},  // Cyrillic "а": punycode, another host
        // Configured API hosts: https and wss on their port.
        {"https://edu-api.velinora.vn/graphql", Both},
        {"wss://edu-api.velinora.vn/ws", Both},
        {"http://edu-api.velinora.vn/graphql", Neither},
        {"https://api2.velinora.vn:8443/graphql", Both},
        {"https://api2.velinora.vn/graphql", Neither},
        // Media hosts.
        {"wss://live.velinora.vn/rtc?access_token=t", Both},
        {"https://live.velinora.vn/", Both},
        {"ws://live.velinora.vn/rtc", Neither},
        // Storage: any name under the domain, https only.
        {"https://bucket.r2.cloudflarestorage.com/o?X-Amz-Signature=abc", Both},
        {"https://a.b.r2.cloudflarestorage.com/", Both},
        {"https://r2.cloudflarestorage.com/", Neither},
        {"https://evilr2.cloudflarestorage.com/", Neither},
        {"http://bucket.r2.cloudflarestorage.com/", Neither},
        {"wss://bucket.r2.cloudflarestorage.com/", Neither},
        // Loopback: development builds only, any port.
        {"http://127.0.0.1:58081/edu/graphql", DevOnly},
        {"ws://127.0.0.1:58081/edu/ws", DevOnly},
        {"http://localhost:7880/", DevOnly},
        {"http://LOCALHOST./", DevOnly},
        {"https://127.8.9.10:1/", DevOnly},
        {"ws://[::1]:9/", DevOnly},
        {"http://0.0.0.0:58081/", Neither},
        {"http://localhost.evil.example/", Neither},
        {"http://127.0.0.1.evil.example/", Neither},
        // User info: the host is what follows "@", and credentials never travel in an address.
        {"http://127.0.0.1@evil.example/", Neither},
        {"http://127.0.0.1:58081@evil.example/", Neither},
        {"https://api.velinora.vn@evil.example/", Neither},
        {"https://user:pw@api.velinora.vn/", Neither},
        {"http://user@127.0.0.1/", Neither},
        {"http://evil.example#@127.0.0.1/", Neither},
        {"http://evil.example?@127.0.0.1/", Neither},
        // Other schemes and addresses without a host.
        {"ftp://api.velinora.vn/", Neither},
        {"file:///etc/passwd", Neither},
        {"data:text/plain,hello", Neither},
        {"/edu/graphql", Neither},
        {"", Neither},
    };
    const HostAllowList development = makeHostAllowList(sources(true));
    const HostAllowList release = makeHostAllowList(sources(false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(decideHost(development, url).allowed, c.allowedIn != Neither);
        EXPECT_EQ(decideHost(release, url).allowed, c.allowedIn == Both);
    }
}

TEST(HostAllowList, ConfiguredEntriesThatAreNoHostNamesAreLeftOut) {
    AllowListSources s;
    s.endpoints = {"ftp://files.example/", "not a url", "https://user@api.example/x"};
    s.apiHosts = {"evil.example/path", "a@evil.example", "*.", "", "ok.example"};
    const HostAllowList list = makeHostAllowList(s);
    ASSERT_EQ(list.hosts.size(), 1);
    EXPECT_EQ(list.hosts[0].host, "ok.example");
    EXPECT_FALSE(decideHost(list, QUrl("https://files.example/")).allowed);
    EXPECT_FALSE(decideHost(list, QUrl("https://evil.example/path")).allowed);
}

TEST(HostAllowList, TheFallbackReachesLoopbackOnlyInDevelopmentBuilds) {
    const HostAllowList fallback = HostAllowList::buildFallback();
    EXPECT_TRUE(fallback.hosts.isEmpty());
#ifdef VELINORA_RELEASE_BUILD
    EXPECT_FALSE(decideHost(fallback, QUrl("http://127.0.0.1:58081/edu/graphql")).allowed);
#else
    EXPECT_TRUE(decideHost(fallback, QUrl("http://127.0.0.1:58081/edu/graphql")).allowed);
#endif
    EXPECT_FALSE(decideHost(fallback, QUrl("https://api.velinora.vn/")).allowed);
}

// Log lines go here while a test runs.
QStringList* capturedLines = nullptr;
void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (capturedLines) capturedLines->append(message);
}

TEST(HostAllowList, ARefusalIsLoggedByHostWithoutTheRestOfTheAddress) {
    QStringList lines;
    capturedLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    const HostAllowList list = makeHostAllowList(sources(false));
    EXPECT_FALSE(admitHost(list, QUrl("https://evil.example/o/secret-path?X-Amz-Signature=sig123&token=tok456"),
                           "a request"));
    EXPECT_FALSE(admitHost(list, QUrl("https://user:pw123@api.velinora.vn/x"), "a request"));
    EXPECT_TRUE(admitHost(list, QUrl("https://api.velinora.vn/x?token=tok789"), "a request"));
    qInstallMessageHandler(previous);
    capturedLines = nullptr;

    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "[net] refused a request to host evil.example");
    EXPECT_EQ(lines[1], "[net] refused a request to host api.velinora.vn");
    for (const char* secret : {"secret-path", "sig123", "tok456", "pw123", "user", "tok789"})
        EXPECT_FALSE(lines.join('\n').contains(QLatin1String(secret))) << secret;
}

} // namespace
} // namespace vl::api
