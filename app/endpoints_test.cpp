/*
 * Tests the endpoint helpers: deriving the collaboration URLs from the realtime and GraphQL URLs,
 * resolving the endpoints from build values and an environment lookup, and building the host
 * allow-list that api::decideHost checks. resolveEndpoints takes the build GraphQL and realtime
 * URLs, a lookup function and a flag; the flag true means the lookup is not used. clientAllowList
 * combines the resolved endpoints with API, media and storage host lists, and its last flag marks
 * a development list.
 */
#include "app/endpoints.h"

#include <gtest/gtest.h>
#include <map>

using namespace vl;

namespace {
const QString kGraphql = QStringLiteral("https://api.example.test/ostrel-conf-bff-school/graphql");
const QString kRt = QStringLiteral("wss://api.example.test/ostrel-conf-bff-school/ws");

// Captures the map by value, so the returned lookup stays valid after the call. A name not in the
// map gives a null QString, which resolveEndpoints treats as unset: an empty map keeps both build
// values.
std::function<QString(const char*)> envOf(std::map<std::string, QString> values) {
    return [values](const char* name) {
        auto it = values.find(name);
        return it == values.end() ? QString() : it->second;
    };
}
} // namespace

// Each realtime case is either a final "/ws" segment swapped for "/collab" with the query kept
// ("/edu/ws?x=1" → "/edu/collab?x=1"), or no match, as in "/wsx", which comes back unchanged. A
// final "/graphql" becomes "/collab" in the same way.
TEST(Endpoints, DerivesTheCollaborationUrls) {
    struct Case { QString rt; QString collab; };
    const Case cases[] = {
        {kRt, QStringLiteral("wss://api.example.test/ostrel-conf-bff-school/collab")},
        {QStringLiteral("ws://127.0.0.1:58081/edu/ws?x=1"), QStringLiteral("ws://127.0.0.1:58081/edu/collab?x=1")},
        // Only the last "/ws" that ends the path is replaced.
        {QStringLiteral("wss://h/ws/ctx/ws"), QStringLiteral("wss://h/ws/ctx/collab")},
        {QStringLiteral("wss://h/wsx"), QStringLiteral("wss://h/wsx")},
    };
    // Streaming the input URL labels the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(collabWsFromRt(c.rt), c.collab) << c.rt.toStdString();
    EXPECT_EQ(collabHttpFromGraphql(kGraphql), QStringLiteral("https://api.example.test/ostrel-conf-bff-school/collab"));
    EXPECT_EQ(collabHttpFromGraphql(QStringLiteral("http://h/graphqlx")), QStringLiteral("http://h/graphqlx"));
}

TEST(Endpoints, DevelopmentBuildsTakeTheEnvironment) {
    const auto e = resolveEndpoints(kGraphql, kRt,
        envOf({{"VELINORA_GRAPHQL_URL", "http://127.0.0.1:6000/edu/graphql"},
               {"VELINORA_RT_URL", "ws://127.0.0.1:6000/edu/ws"}}), false);
    EXPECT_EQ(e.graphql, QStringLiteral("http://127.0.0.1:6000/edu/graphql"));
    EXPECT_EQ(e.rt, QStringLiteral("ws://127.0.0.1:6000/edu/ws"));
    EXPECT_EQ(e.collabWs, QStringLiteral("ws://127.0.0.1:6000/edu/collab"));
    EXPECT_EQ(e.collabHttp, QStringLiteral("http://127.0.0.1:6000/edu/collab"));
}

// With the flag true, a variable that is set is still ignored, and the build values come back
// unchanged.
TEST(Endpoints, ReleaseBuildsIgnoreTheEnvironment) {
    const auto e = resolveEndpoints(kGraphql, kRt,
        envOf({{"VELINORA_GRAPHQL_URL", "http://evil.test/graphql"}}), true);
    EXPECT_EQ(e.graphql, kGraphql);
    EXPECT_EQ(e.rt, kRt);
}

TEST(Endpoints, UnsetVariablesKeepTheBuildValues) {
    const auto e = resolveEndpoints(kGraphql, kRt, envOf({}), false);
    EXPECT_EQ(e.graphql, kGraphql);
    EXPECT_EQ(e.rt, kRt);
}

// The release list comes from build values and the development list from environment values. The
// cases show that scheme and port are both matched: port 6001 and plain http to the API host are
// refused in both lists. The loopback address on port 58081 is admitted by the development list
// only, although this test's environment does not name it.
TEST(Endpoints, TheAllowListHoldsTheEndpointsAndTheConfiguredHosts) {
    const Endpoints fromBuild = resolveEndpoints(kGraphql, kRt, envOf({}), true);
    const Endpoints fromEnvironment = resolveEndpoints(kGraphql, kRt,
        envOf({{"VELINORA_GRAPHQL_URL", "http://192.168.1.20:6000/edu/graphql"},
               {"VELINORA_RT_URL", "ws://192.168.1.20:6000/edu/ws"}}), false);
    const QStringList api{"api.example.test"};
    const QStringList media{"live.example.test"};
    const QStringList storage{"*.r2.cloudflarestorage.com"};
    const api::HostAllowList release = clientAllowList(fromBuild, api, media, storage, false);
    const api::HostAllowList development = clientAllowList(fromEnvironment, api, media, storage, true);
    struct Case {
        const char* url;
        bool inRelease;
        bool inDevelopment;
    };
    const Case cases[] = {
        {"https://api.example.test/ostrel-conf-bff-school/graphql", true, true},
        {"wss://api.example.test/ostrel-conf-bff-school/ws", true, true},
        {"wss://api.example.test/ostrel-conf-bff-school/collab", true, true},
        {"https://api.example.test/ostrel-conf-bff-school/collab/boards/b1/ops", true, true},
        {"wss://live.example.test/rtc", true, true},
        {"https://bucket.r2.cloudflarestorage.com/o?X-Amz-Signature=s", true, true},
        // The development endpoints from the environment, with their scheme and port.
        {"http://192.168.1.20:6000/edu/graphql", false, true},
        {"ws://192.168.1.20:6000/edu/collab", false, true},
        {"http://192.168.1.20:6001/edu/graphql", false, false},
        {"http://127.0.0.1:58081/edu/graphql", false, true},
        {"http://api.example.test/ostrel-conf-bff-school/graphql", false, false},
        {"https://evil.example/", false, false},
    };
    for (const Case& c : cases) {
        // Names the URL in every failure, so one failing case does not hide which of the two lists
        // refused it.
        SCOPED_TRACE(c.url);
        EXPECT_EQ(api::decideHost(release, QUrl(c.url)).allowed, c.inRelease);
        EXPECT_EQ(api::decideHost(development, QUrl(c.url)).allowed, c.inDevelopment);
    }
    // This build's list admits this build's endpoints.
    for (const QString& url : {currentEndpoints().graphql, currentEndpoints().rt, currentEndpoints().collabWs,
                               currentEndpoints().collabHttp})
        EXPECT_TRUE(api::decideHost(currentAllowList(), QUrl(url)).allowed) << url.toStdString();
}
