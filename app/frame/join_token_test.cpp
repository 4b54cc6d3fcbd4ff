/*
 * Boundary cases for isJoinTokenShape: lengths 15/16 and 128/129 on each side of the limits, then
 * single bad characters inside otherwise valid tokens.
 */
#include "app/frame/join_token.h"

#include <QString>
#include <gtest/gtest.h>

using vl::frame::isJoinTokenShape;

TEST(JoinToken, Shape) {
    struct Case { QString token; bool ok; };
    const Case cases[] = {
        {QStringLiteral("t") + QString(43, u'A'), true},  // a normal token: role prefix + 43 base64url characters
        {QString(16, u'a'), true},
        {QString(15, u'a'), false},
        {QString(128, u'_'), true},
        {QString(129, u'-'), false},
        {QStringLiteral("tAbc-def_GHI0123456"), true},
        {QStringLiteral("tAbc-def_GHI01234+/"), false},  // base64, not base64url
        {QStringLiteral("tAbc-def GHI012345"), false},
        {QStringLiteral("tÂbc-def_GHI012345"), false},   // letters outside ASCII
        {QStringLiteral("not-a-token"), false},
        {QString(), false},
    };
    // Prints the token on failure, so a failing row can be identified without an index.
    for (const auto& c : cases) EXPECT_EQ(isJoinTokenShape(c.token), c.ok) << c.token.toStdString();
}
