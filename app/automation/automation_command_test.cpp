/*
 * Checks parseCommand and keyFromName against tables of input lines. Each row runs in a loop and
 * is streamed into the failure message, so a failure names its case. Refusals are matched on a
 * fragment of the message, not the whole text.
 */
#include "app/automation/automation_command.h"

#include <gtest/gtest.h>

using namespace vl::automation;

TEST(AutomationCommand, ParsesEachVerb) {
    struct Case { const char* line; Verb verb; };
    const Case cases[] = {
        {R"({"cmd":"find","objectName":"a"})", Verb::Find},
        {R"({"cmd":"read","objectName":"a","id":3})", Verb::Read},
        {R"({"cmd":"click","objectName":"a"})", Verb::Click},
        {R"({"cmd":"type","text":"xin chào"})", Verb::Type},
        {R"({"cmd":"key","key":"Escape","modifiers":["ctrl","shift"]})", Verb::Key},
        {R"({"cmd":"route"})", Verb::Route},
        {R"({"cmd":"navigate","path":"/dev/ui"})", Verb::Navigate},
        {R"({"cmd":"screenshot","path":"/tmp/a.png"})", Verb::Screenshot},
    };
    for (const auto& c : cases) {
        const auto parsed = parseCommand(QByteArray(c.line));
        // gtest evaluates the streamed message only when the assertion fails. At that point the
        // variant holds a ParseError, so this std::get is valid.
        ASSERT_TRUE(std::holds_alternative<Command>(parsed)) << c.line << " : "
            << std::get<ParseError>(parsed).message.toStdString();
        EXPECT_EQ(std::get<Command>(parsed).verb, c.verb) << c.line;
    }
}

TEST(AutomationCommand, RefusesMalformedCommandsWithAReason) {
    struct Case { const char* line; const char* reasonPart; };
    // The three screenshot rows each hit one branch of the path rule: a relative path, a wrong
    // extension, and a "/../" segment.
    const Case cases[] = {
        {"not json", "malformed"},
        {"[1,2]", "malformed"},
        {R"({"objectName":"a"})", "cmd"},
        {R"({"cmd":"explode"})", "unknown command"},
        {R"({"cmd":"click"})", "objectName"},
        {R"({"cmd":"click","objectName":""})", "objectName"},
        {R"({"cmd":"read","objectName":5})", "objectName"},
        {R"({"cmd":"type"})", "text"},
        {R"({"cmd":"key","key":"NoSuchKey"})", "unknown key"},
        {R"({"cmd":"key","key":"A","modifiers":["hyper"]})", "modifier"},
        {R"({"cmd":"navigate","path":"dev/ui"})", "path"},
        {R"({"cmd":"screenshot","path":"relative.png"})", "absolute"},
        {R"({"cmd":"screenshot","path":"/tmp/a.jpg"})", "absolute"},
        {R"({"cmd":"screenshot","path":"/tmp/../etc/a.png"})", "absolute"},
        {R"({"cmd":"route","id":{"x":1}})", "id"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseCommand(QByteArray(c.line));
        ASSERT_TRUE(std::holds_alternative<ParseError>(parsed)) << c.line;
        EXPECT_TRUE(std::get<ParseError>(parsed).message.contains(QLatin1String(c.reasonPart))) << c.line;
    }
}

TEST(AutomationCommand, EchoesTheIdOfARefusedCommand) {
    // The id is well-formed, so it is echoed even though the cmd is unknown.
    const auto parsed = parseCommand(R"({"id":"x-1","cmd":"explode"})");
    ASSERT_TRUE(std::holds_alternative<ParseError>(parsed));
    EXPECT_EQ(std::get<ParseError>(parsed).id.toString(), QStringLiteral("x-1"));
    const QJsonObject answer = errorAnswer(std::get<ParseError>(parsed).id, QStringLiteral("nope"));
    EXPECT_EQ(answer.value("id").toString(), QStringLiteral("x-1"));
    EXPECT_FALSE(answer.value("ok").toBool());
}

TEST(AutomationCommand, KeyNames) {
    EXPECT_EQ(keyFromName("Escape"), int(Qt::Key_Escape));
    EXPECT_EQ(keyFromName("enter"), int(Qt::Key_Return));
    EXPECT_EQ(keyFromName("a"), int(Qt::Key_A));
    EXPECT_EQ(keyFromName("F5"), int(Qt::Key_F5));
    // 25 lies beyond the F1..F24 range, and an empty name matches no rule.
    EXPECT_EQ(keyFromName("F25"), 0);
    EXPECT_EQ(keyFromName(""), 0);
}
