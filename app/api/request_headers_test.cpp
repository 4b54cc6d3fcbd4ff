#include "app/api/request_headers.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vl::api {
namespace {

TEST(RequestHeaders, RequestIdIsW32LowerHexFromSixteenRandomBytes) {
    vl::testing::FakeRandom random;
    random.push(QByteArray::fromHex("00112233445566778899aabbccddeeff"));
    EXPECT_EQ(newRequestId(random), "w-00112233445566778899aabbccddeeff");
    const QByteArray next = newRequestId(random);  // counter bytes after the script
    EXPECT_TRUE(QRegularExpression("^w-[0-9a-f]{32}$").match(QString::fromLatin1(next)).hasMatch());
    EXPECT_NE(next, newRequestId(random));
}

TEST(RequestHeaders, ExactlyTheTableOfFields) {
    struct Case {
        const char* name;
        std::optional<QString> token;
        QString deviceKey;
        HeaderList expected;
    };
    const HeaderList base{{"Content-Type", "application/json"},
                          {"Accept", "application/json"},
                          {"X-Requested-With", "velinora"},
                          {"X-Request-ID", "w-0123"}};
    const Case cases[] = {
        {"token and key", QString("tok.EN-_~+/="), "dk_abc-1",
         base + HeaderList{{"Authorization", "Bearer tok.EN-_~+/="}, {"X-Velinora-Device", "dk_abc-1"}}},
        {"no token stored", std::nullopt, "dk", base + HeaderList{{"X-Velinora-Device", "dk"}}},
        {"empty token", QString(""), "dk", base + HeaderList{{"X-Velinora-Device", "dk"}}},
        {"token that would split a header", QString("abc\r\nCookie: x=1"), "dk", base + HeaderList{{"X-Velinora-Device", "dk"}}},
        {"token with a space", QString("a b"), "dk", base + HeaderList{{"X-Velinora-Device", "dk"}}},
        {"token beyond ASCII", QString("tökén"), "dk", base + HeaderList{{"X-Velinora-Device", "dk"}}},
        {"device key with a line break", QString("t"), "dk\n", base + HeaderList{{"Authorization", "Bearer t"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(requestHeaders({"w-0123", c.token, c.deviceKey}), c.expected);
    }
}

TEST(RequestHeaders, BodyNamesTheOperation) {
    const QByteArray body = requestBody("ClassroomGiveStar", "mutation ClassroomGiveStar { x }",
                                        QJsonObject{{"idempotencyKey", "k-1"}});
    const QJsonObject parsed = QJsonDocument::fromJson(body).object();
    EXPECT_EQ(parsed.value("operationName").toString(), "ClassroomGiveStar");
    EXPECT_EQ(parsed.value("query").toString(), "mutation ClassroomGiveStar { x }");
    EXPECT_EQ(parsed.value("variables").toObject().value("idempotencyKey").toString(), "k-1");
    EXPECT_FALSE(body.contains('\n'));
}

} // namespace
} // namespace vl::api
