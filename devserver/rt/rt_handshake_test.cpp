/*
 * Checks, case by case, the subprotocols read from Sec-WebSocket-Protocol fields and the bearer
 * token found among them.
 */
#include "devserver/rt/rt_handshake.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::rt::server {
namespace {

TEST(RtHandshake, BearerTokenAmongTheOfferedSubprotocols) {
    struct Case {
        QList<QByteArray> fields;
        QStringList offered;
        std::optional<QString> token;
    };
    // The cases cover a token listed first, a token in a second field, no token, an empty token,
    // blank items between commas, and no field at all.
    const Case cases[] = {
        {{"bearer.abc-DEF_1, velinora.rt.v1"}, {"bearer.abc-DEF_1", "velinora.rt.v1"}, QString("abc-DEF_1")},
        {{"velinora.rt.v1", "bearer.t2"}, {"velinora.rt.v1", "bearer.t2"}, QString("t2")},
        {{"velinora.rt.v1"}, {"velinora.rt.v1"}, std::nullopt},
        {{"bearer., velinora.rt.v1"}, {"bearer.", "velinora.rt.v1"}, std::nullopt},
        {{" , bearer.x ,"}, {"bearer.x"}, QString("x")},
        {{}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        HttpHeaders headers;
        for (const QByteArray& f : c.fields) headers.add("Sec-WebSocket-Protocol", f);
        EXPECT_EQ(offeredSubprotocols(headers), c.offered);
        EXPECT_EQ(bearerToken(headers), c.token);
    }
}

} // namespace
} // namespace vl::rt::server
