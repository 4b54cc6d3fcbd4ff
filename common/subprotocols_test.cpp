/*
 * Checks the HTTP token character set and the order of the subprotocol list with and without a
 * token. Also checks that a token with invalid characters is refused and kept out of the log.
 */
#include "common/subprotocols.h"

#include "app/bridge/testing/log_capture.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(Subprotocols, HttpTokenCharacters) {
    struct Case {
        QString text;
        bool token;
    };
    // Each rejected case has a character outside the token set: "=", a space, a comma, a slash, a
    // quote, CR LF, a non-ASCII letter or ";".
    const Case cases[] = {
        {"abcXYZ019", true},
        {"Zm9v-YmFy_YmF6", true},  // base64url
        {"a.b!#$%&'*+-^_`|~", true},
        {"", false},
        {"ab=", false},
        {"a b", false},
        {"a,b", false},
        {"a/b", false},
        {"a\"b", false},
        {"a\r\nb", false},
        {"tên", false},
        {"a=b;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isHttpToken(c.text), c.token);
    }
}

TEST(Subprotocols, BearerGoesBeforeTheChannelProtocol) {
    struct Case {
        const char* protocol;
        QString token;
        std::optional<QStringList> expected;
    };
    // Null and empty tokens both give the channel protocol alone.
    const Case cases[] = {
        {kRtProtocol, "tok_1", QStringList{"bearer.tok_1", "velinora.rt.v1"}},
        {kCollabProtocol, "tok_1", QStringList{"bearer.tok_1", "velinora.collab.v1"}},
        {kRtProtocol, QString(), QStringList{"velinora.rt.v1"}},
        {kCollabProtocol, QStringLiteral(""), QStringList{"velinora.collab.v1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        EXPECT_EQ(subprotocolsFor(c.protocol, c.token), c.expected);
    }
}

TEST(Subprotocols, TokenThatIsNotAnHttpTokenIsNeverSentNorLogged) {
    const QString token = "secret value,with=odd\"chars";
    // Exactly one log line is expected, and it must not contain the token's word "secret".
    bridge::testing::LogCapture log;
    EXPECT_EQ(subprotocolsFor(kRtProtocol, token), std::nullopt);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_FALSE(log.text().contains("secret"));
}

} // namespace
} // namespace vl
