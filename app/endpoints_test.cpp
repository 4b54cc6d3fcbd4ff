#include "app/endpoints.h"

#include <gtest/gtest.h>
#include <map>

using namespace vl;

namespace {
const QString kGraphql = QStringLiteral("https://api.example.test/ostrel-conf-bff-school/graphql");
const QString kRt = QStringLiteral("wss://api.example.test/ostrel-conf-bff-school/ws");

std::function<QString(const char*)> envOf(std::map<std::string, QString> values) {
    return [values](const char* name) {
        auto it = values.find(name);
        return it == values.end() ? QString() : it->second;
    };
}
} // namespace

TEST(Endpoints, DerivesTheCollaborationUrls) {
    struct Case { QString rt; QString collab; };
    const Case cases[] = {
        {kRt, QStringLiteral("wss://api.example.test/ostrel-conf-bff-school/collab")},
        {QStringLiteral("ws://127.0.0.1:58081/edu/ws?x=1"), QStringLiteral("ws://127.0.0.1:58081/edu/collab?x=1")},
        // Only the last "/ws" that ends the path is replaced.
        {QStringLiteral("wss://h/ws/ctx/ws"), QStringLiteral("wss://h/ws/ctx/collab")},
        {QStringLiteral("wss://h/wsx"), QStringLiteral("wss://h/wsx")},
    };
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
