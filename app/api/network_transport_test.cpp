// The transport over real sockets against a server that closes a connection after reading a
// request and before answering it. Qt's HTTP/1 channel then sends the request again on its own;
// a request that is not resendable must reach the server once and end as a failure.
#include "app/api/network_transport.h"

#include "app/api/testing/scripted_http_peer.h"
#include "common/http/testing/http_test_client.h"

#include <gtest/gtest.h>
#include <iostream>
#include <optional>

namespace vl::api {
namespace {

using testing::ScriptedHttpPeer;
using vl::testing::RawHttpClient;

HostAllowList loopback() { return {{}, true}; }

TransportReply exchange(NetworkTransport& transport, const QUrl& url, bool resendable) {
    TransportRequest request;
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = R"({"operationName":"ClassroomSetRoomLock","query":"mutation ClassroomSetRoomLock { x }"})";
    request.timeoutMs = 10'000;
    request.resendable = resendable;
    std::optional<TransportReply> out;
    transport.send(request, [&out](const TransportReply& r) { out = r; });
    EXPECT_TRUE(RawHttpClient::waitUntil([&] { return out.has_value(); }, 15'000));
    return out.value_or(TransportReply{});
}

TEST(NetworkTransport, ARequestThatIsNotResendableReachesTheServerOnceWhenItsConnectionCloses) {
    struct Case {
        const char* name;
        int answeredFirst;  // requests answered before the one whose connection closes
    };
    const Case cases[] = {{"fresh connection", 0}, {"reused keep-alive connection", 1}};
    for (const Case& c : cases) {
        for (const bool resendable : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (resendable ? ", resendable" : ", not resendable"));
            // Every request after the answered ones has its connection closed unanswered, so each
            // time Qt sends it again is counted.
            ScriptedHttpPeer peer([answered = c.answeredFirst](int index, const QByteArray&) {
                return index < answered ? ScriptedHttpPeer::answer(200, R"({"data":{}})") : QByteArray();
            });
            NetworkTransport transport(loopback());
            for (int i = 0; i < c.answeredFirst; ++i) ASSERT_EQ(exchange(transport, peer.url("/g"), true).status, 200);
            ASSERT_EQ(peer.connections(), c.answeredFirst > 0 ? 1 : 0);

            const TransportReply reply = exchange(transport, peer.url("/g"), resendable);
            const int arrivals = peer.requests() - c.answeredFirst;
            std::cout << "[ measured ] " << c.name << (resendable ? ", resendable: " : ", not resendable: ")
                      << arrivals << " arrival(s), error \"" << reply.error.toStdString() << "\"\n";
            EXPECT_EQ(reply.status, 0);
            EXPECT_FALSE(reply.error.isEmpty());
            if (resendable) {
                // What a query gets from Qt 6.4, and what a command must not: the same request again.
                EXPECT_GT(arrivals, 1);
            } else {
                EXPECT_EQ(arrivals, 1);
                EXPECT_EQ(reply.error, "connection lost before the answer (not sent again)");
            }
        }
    }
}

TEST(NetworkTransport, ARequestToAHostOutsideTheListFailsWithoutAConnection) {
    ScriptedHttpPeer peer([](int, const QByteArray&) { return ScriptedHttpPeer::answer(200, R"({"data":{}})"); });
    AllowListSources sources;
    sources.apiHosts = {"api.velinora.test"};
    NetworkTransport transport(makeHostAllowList(sources));
    for (const bool resendable : {true, false}) {
        const TransportReply reply = exchange(transport, peer.url("/edu/graphql"), resendable);
        EXPECT_EQ(reply.status, 0);
        EXPECT_EQ(reply.error, "host not allowed");
    }
    EXPECT_EQ(peer.connections(), 0);
}

} // namespace
} // namespace vl::api
