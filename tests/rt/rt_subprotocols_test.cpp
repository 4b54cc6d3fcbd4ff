/*
 * Checks that rtSubprotocols turns the token a TokenReader yields into the WebSocket subprotocol
 * list. A usable token gives a bearer entry followed by the channel protocol, and an empty token
 * gives the channel protocol alone. A token with a space or comma, or a read that failed, gives no
 * list at all. The second test drives an RtConnection over fake sockets, time and random to show
 * that a rejected token opens no socket, leaves a retry scheduled, and never appears in the log.
 */
#include "rt/rt_subprotocols.h"

#include "app/bridge/bridge.h"
#include "app/bridge/session_token.h"
#include "app/bridge/testing/capture.h"
#include "app/bridge/testing/log_capture.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "rt/rt_connection.h"
#include "rt/testing/fake_rt_socket.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vl::rt {
namespace {

// Answers synchronously, inside the call, with the same fixed token each time.
TokenReader tokenIs(std::optional<QString> token) {
    return [token](std::function<void(std::optional<QString>)> answer) { answer(token); };
}

// Relies on the reader answering before rtSubprotocols returns; if the answer were deferred,
// answered stays false and the expectation fails.
std::optional<QStringList> listFor(const TokenReader& reader) {
    std::optional<QStringList> out;
    bool answered = false;
    rtSubprotocols(reader)([&](std::optional<QStringList> list) {
        answered = true;
        out = std::move(list);
    });
    EXPECT_TRUE(answered);
    return out;
}

TEST(RtSubprotocols, BearerTokenThenTheChannelProtocol) {
    struct Case {
        std::optional<QString> token;
        std::optional<QStringList> list;
    };
    const Case cases[] = {
        {QString("Zm9v-YmFy_YmF6"), QStringList{"bearer.Zm9v-YmFy_YmF6", "velinora.rt.v1"}},
        {QString(""), QStringList{"velinora.rt.v1"}},     // no token stored
        {QString("has space"), std::nullopt},             // cannot travel as a subprotocol
        {QString("a,b"), std::nullopt},
        {std::nullopt, std::nullopt},                     // the store could not be read
    };
    for (const Case& c : cases) EXPECT_EQ(listFor(tokenIs(c.token)), c.list);
}

TEST(RtSubprotocols, AnUnusableTokenIsNeverSentAndNeverLogged) {
    bridge::testing::LogCapture log;
    vl::testing::FakeTime time;
    vl::testing::FakeRandom random;
    testing::FakeRtSockets sockets;
    QString token = "secret token";
    RtConnection connection(QUrl("ws://h/edu/ws"), rtSubprotocols([&](auto answer) { answer(token); }), sockets, time,
                            random);
    random.pushUniform(0.0);
    connection.start();
    // The first attempt reads "secret token", which has a space, so no socket opens and the
    // attempt counter moves on to 2.
    time.advance(0);
    EXPECT_EQ(sockets.count(), 0); // no unauthenticated attempt either
    EXPECT_EQ(connection.state().attempt, 2);
    EXPECT_FALSE(log.text().isEmpty());
    EXPECT_FALSE(log.text().contains("secret"));

    token = "good-token";
    // Jumping the clock to the next timer fires the scheduled retry, which reads the token again
    // and now gets "good-token".
    time.advance(time.msToNextTimer());
    ASSERT_EQ(sockets.count(), 1);
    EXPECT_EQ(sockets.last().subprotocols, (QStringList{"bearer.good-token", "velinora.rt.v1"}));
}

} // namespace
} // namespace vl::rt
