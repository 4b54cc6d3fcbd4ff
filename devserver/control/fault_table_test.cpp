/*
 * GoogleTest cases for the fault rules: a table of accepted and refused rule bodies, a JSON round
 * trip, the precedence of code and reason in forced errors, and FaultTable's lookup, countdown and
 * replacement.
 */
#include "devserver/control/fault_table.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vl::devserver;

namespace {

// Invalid text yields an empty object, which parseFault refuses for lacking an operation.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

// Each case checks both results, so an accepted rule must also come with an empty error and a
// refused one with a message.
TEST(FaultParse, AcceptsOneOutcomeAfterAnOptionalDelayAndOneKindOfHold) {
    struct Case {
        const char* json;
        bool ok;
    };
    const Case cases[] = {
        {R"({"operation":"ClassroomMe","delayMs":250})", true},
        {R"({"operation":"ClassroomMe","hold":true})", true},
        {R"({"operation":"ClassroomSession","holdAnswer":true,"times":1})", true},
        {R"({"operation":"ClassroomMe","holdAnswer":true,"delayMs":10,"status":503})", true},
        {R"({"operation":"ClassroomMe","status":503,"times":1})", true},
        {R"({"operation":"*","error":{"code":"RATE_LIMITED"}})", true},
        {R"({"operation":"ClassroomLogin","drop":true,"delayMs":10,"hold":true})", true},
        {R"({"operation":"ClassroomMe","error":{"code":"UNAUTHENTICATED","reason":"SESSION_REVOKED","extensions":{"revokedReason":"password_reset"}}})", true},
        {R"({"operation":"ClassroomMe"})", false},                              // does nothing
        {R"({"operation":"","status":500})", false},
        {R"({"operation":"Classroom Me","status":500})", false},
        {R"({"status":500})", false},
        {R"({"operation":"ClassroomMe","status":503,"drop":true})", false},   // two outcomes
        {R"({"operation":"ClassroomMe","status":99})", false},
        {R"({"operation":"ClassroomMe","status":600})", false},
        {R"({"operation":"ClassroomMe","status":"503"})", false},
        {R"({"operation":"ClassroomMe","delayMs":-1})", false},
        {R"({"operation":"ClassroomMe","delayMs":1.5})", false},
        {R"({"operation":"ClassroomMe","delayMs":600001})", false},
        {R"({"operation":"ClassroomMe","hold":"yes"})", false},
        {R"({"operation":"ClassroomMe","holdAnswer":1})", false},
        {R"({"operation":"ClassroomMe","holdAnswer":false})", false},               // does nothing
        {R"({"operation":"ClassroomMe","hold":true,"holdAnswer":true})", false},    // two kinds of hold
        {R"({"operation":"ClassroomMe","error":{"code":"lower"}})", false},
        {R"({"operation":"ClassroomMe","error":{}})", false},
        {R"({"operation":"ClassroomMe","error":{"code":"X","extensions":[]}})", false},
        {R"({"operation":"ClassroomMe","status":500,"times":0})", false},
        {R"({"operation":"ClassroomMe","status":500,"bogus":1})", false},
    };
    // SCOPED_TRACE attaches the rule's text to any failure, so a failing row can be identified.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const FaultParse parsed = parseFault(json(c.json));
        EXPECT_EQ(parsed.fault.has_value(), c.ok) << parsed.error.toStdString();
        EXPECT_EQ(parsed.error.isEmpty(), c.ok);
    }
}

// The second rule shows that holdAnswer combines with a drop outcome, and that "times" survives
// the round trip.
TEST(FaultParse, RoundTripsThroughJson) {
    const char* rules[] = {
        R"({"operation":"ClassroomMe","delayMs":5,"hold":true,"error":{"code":"FORBIDDEN","reason":"ROOM_FORBIDDEN","message":"Nope","extensions":{"sessionId":"s1"}},"times":2})",
        R"({"operation":"ClassroomSession","delayMs":5,"holdAnswer":true,"drop":true,"times":1})",
    };
    for (const char* rule : rules) {
        SCOPED_TRACE(rule);
        const auto parsed = parseFault(json(rule));
        ASSERT_TRUE(parsed.fault);
        EXPECT_EQ(parseFault(faultJson(*parsed.fault)).fault, parsed.fault);
    }
}

// Compact output lists keys in sorted order. The "IGNORED" code in the extensions is overwritten
// by the error's own code.
TEST(ForcedError, PutsCodeAndReasonOverTheOtherExtensions) {
    const ForcedGraphqlError error{"UNAUTHENTICATED", "Gone", "SESSION_REVOKED",
                                   QJsonObject{{"revokedReason", "password_reset"}, {"code", "IGNORED"}}};
    EXPECT_EQ(QJsonDocument(forcedErrorBody(error)).toJson(QJsonDocument::Compact),
              R"({"data":null,"errors":[{"extensions":{"code":"UNAUTHENTICATED","reason":"SESSION_REVOKED",)"
              R"("revokedReason":"password_reset"},"message":"Gone"}]})");
}

// The rule with times 2 serves two requests, and from then on "*" answers. The empty name has no
// rule of its own, so it also falls to "*". Once "*" is cleared the table is empty, because the
// counted rule already removed itself.
TEST(FaultTable, OwnRuleBeforeWildcardAndCountsDown) {
    FaultTable table;
    table.set(*parseFault(json(R"({"operation":"*","status":500})")).fault);
    table.set(*parseFault(json(R"({"operation":"ClassroomMe","status":503,"times":2})")).fault);

    EXPECT_EQ(table.take("ClassroomMe")->status, 503);
    EXPECT_EQ(table.take("ClassroomMe")->status, 503);
    EXPECT_EQ(table.take("ClassroomMe")->status, 500);  // its own rule is used up
    EXPECT_EQ(table.take("ClassroomLogin")->status, 500);
    EXPECT_EQ(table.take("")->status, 500);

    EXPECT_TRUE(table.clear("*"));
    EXPECT_FALSE(table.clear("*"));
    EXPECT_FALSE(table.take("ClassroomMe"));
    EXPECT_TRUE(table.isEmpty());
}

// The second rule replaces the first whole, so the earlier status does not survive alongside the
// drop.
TEST(FaultTable, ASecondRuleForAnOperationReplacesTheFirst) {
    FaultTable table;
    table.set(*parseFault(json(R"({"operation":"ClassroomMe","status":503})")).fault);
    table.set(*parseFault(json(R"({"operation":"ClassroomMe","drop":true})")).fault);
    EXPECT_EQ(table.toJson().size(), 1);
    const auto fault = table.take("ClassroomMe");
    EXPECT_TRUE(fault->drop);
    EXPECT_FALSE(fault->status);
}

} // namespace
