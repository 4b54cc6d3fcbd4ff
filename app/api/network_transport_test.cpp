// The transport over real sockets.
#include "app/api/network_transport.h"

#include "app/api/testing/scripted_http_peer.h"
#include "common/http/testing/http_test_client.h"

#include <gtest/gtest.h>
#include <optional>

namespace vl::api {
namespace {

using testing::ScriptedHttpPeer;
using vl::testing::RawHttpClient;

TransportReply exchange(NetworkTransport& transport, const QUrl& url) {
    TransportRequest request;
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = R"({"operationName":"ClassroomSetRoomLock","query":"mutation ClassroomSetRoomLock { x }"})";
    request.timeoutMs = 10'000;
    std::optional<TransportReply> out;
    transport.send(request, [&out](const TransportReply& r) { out = r; });
    EXPECT_TRUE(RawHttpClient::waitUntil([&] { return out.has_value(); }, 15'000));
    return out.value_or(TransportReply{});
}

TEST(NetworkTransport, ARequestToAHostOutsideTheListFailsWithoutAConnection) {
    ScriptedHttpPeer peer([](int, const QByteArray&) { return ScriptedHttpPeer::answer(200, R"({"data":{}})"); });
    AllowListSources sources;
    sources.apiHosts = {"api.velinora.test"};
    NetworkTransport transport(makeHostAllowList(sources));
    const TransportReply reply = exchange(transport, peer.url("/edu/graphql"));
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.error, "host not allowed");
    EXPECT_EQ(peer.connections(), 0);
}

} // namespace
} // namespace vl::api
