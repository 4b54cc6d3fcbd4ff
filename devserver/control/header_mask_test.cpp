/*
 * Checks that masking hides secret header values, keeps an authorization scheme, leaves other
 * headers as sent, and keeps order and repeats across a whole header list.
 */
#include "devserver/control/header_mask.h"

#include <gtest/gtest.h>

using namespace vl::devserver;

namespace {

TEST(HeaderMask, HidesSecretsAndKeepsTheRest) {
    struct Case {
        QByteArray name;
        QByteArray value;
        QByteArray logged;
    };
    // Each case is a header name, the value as sent, and the value as logged.
    const Case cases[] = {
        {"Authorization", "Bearer abc.def", "Bearer ***"},
        {"authorization", "bearer   tok", "bearer ***"},
        {"Authorization", "tokenwithoutscheme", "***"},
        {"Authorization", "Bearer", "***"},
        {"Authorization", "Weird!Scheme tok", "***"},
        {"Proxy-Authorization", "Basic dXNlcjpwYXNz", "Basic ***"},
        {"X-Velinora-Device", "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcde", "***"},
        {"x-velinora-device", "k", "***"},
        {"Cookie", "sid=1; other=2", "***"},
        {"X-Control-Secret", "00ff", "***"},
        {"X-Request-ID", "w-0123", "w-0123"},
        {"X-Requested-With", "velinora", "velinora"},
        {"Content-Type", "application/json", "application/json"},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, since all cases share one assertion.
        SCOPED_TRACE(c.name.toStdString() + ": " + c.value.toStdString());
        EXPECT_EQ(maskedHeaderValue(c.name, c.value), c.logged);
    }
}

// The two Cookie fields are masked one by one rather than merged, and Host stays first.
// values("cookie") shows the lookup ignores case.
TEST(HeaderMask, KeepsOrderAndRepeatedFields) {
    vl::HttpHeaders headers;
    headers.add("Host", "127.0.0.1");
    headers.add("Cookie", "a=1");
    headers.add("Cookie", "b=2");
    const vl::HttpHeaders masked = maskedHeaders(headers);
    ASSERT_EQ(masked.size(), 3);
    EXPECT_EQ(masked.entries()[0], std::make_pair(QByteArray("Host"), QByteArray("127.0.0.1")));
    EXPECT_EQ(masked.values("cookie"), QList<QByteArray>({"***", "***"}));
}

} // namespace
