#include "devserver/request_id.h"

#include <gtest/gtest.h>

using vl::devserver::isValidRequestId;
using vl::devserver::requestIdFor;

namespace {

TEST(RequestId, ValidIdsAreShortPrintableAndFromASmallAlphabet) {
    struct Case {
        QByteArray id;
        bool valid;
    };
    const Case cases[] = {
        {"w-0123456789abcdef0123456789abcdef", true},
        {"abcdefgh", true},                 // 8: shortest
        {QByteArray(128, 'x'), true},       // longest
        {"A.b_c:d-9", true},
        {"abcdefg", false},                 // 7
        {QByteArray(129, 'x'), false},
        {"", false},
        {"has space1", false},
        {"slash/inside", false},
        {"semi;colon1", false},
        {"newline\r\nX-Evil: 1", false},
        {"caf\xc3\xa9-latte", false},       // non-ASCII letter
        {"{0123456789}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(isValidRequestId(c.id), c.valid);
    }
}

TEST(RequestId, KeepsAValidIdAndReplacesAnyOther) {
    auto fresh = [] { return QByteArray("fresh-id-1"); };
    EXPECT_EQ(requestIdFor("w-abcdef123456", fresh), "w-abcdef123456");
    EXPECT_EQ(requestIdFor("bad id", fresh), "fresh-id-1");
    EXPECT_EQ(requestIdFor({}, fresh), "fresh-id-1");
}

TEST(RequestId, FreshIdsAreValidAndDistinct) {
    const QByteArray a = vl::devserver::newRequestId();
    const QByteArray b = vl::devserver::newRequestId();
    EXPECT_TRUE(isValidRequestId(a));
    EXPECT_NE(a, b);
}

} // namespace
