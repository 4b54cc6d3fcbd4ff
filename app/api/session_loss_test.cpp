/*
 * Exercises the three pure steps of session-loss handling: mapping a wire reason text to a
 * signed-out reason, reading a loss out of a failed GraphQL answer, and planning the handler's
 * steps from what is stored and reported. Each test is table-driven, and SCOPED_TRACE names the
 * failing row. The second test ties the shared reason list to the schema's enum names, so that the
 * mapping and wireName invert each other on that list.
 */
#include "app/api/session_loss.h"

#include "common/signed_out_reason.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::api {
namespace {

using R = SignedOutReason;

// The rows expect matching that ignores case. LOGOUT, in any case, means no reason at all.
// SESSION_EXPIRED, UNAUTHENTICATED and every unrecognised text, the empty one included, fall back
// to EXPIRED.
TEST(SessionLoss, MapsRawReasonTexts) {
    struct Case {
        const char* raw;
        std::optional<R> expected;
    };
    const Case cases[] = {
        {"PASSWORD_RESET", R::PASSWORD_RESET},
        {"password_reset", R::PASSWORD_RESET},
        {"Session_Ended", R::SESSION_ENDED},
        {"USER_CHOICE", R::USER_CHOICE},
        {"POLICY_REDUCED", R::POLICY_REDUCED},
        {"LOCKED", R::LOCKED},
        {"LINK_SWITCH", R::LINK_SWITCH},
        {"SESSION_CANCELLED", R::SESSION_CANCELLED},
        {"EXPIRED", R::EXPIRED},
        {"LOGOUT", std::nullopt},
        {"logout", std::nullopt},
        {"SESSION_EXPIRED", R::EXPIRED},
        {"UNAUTHENTICATED", R::EXPIRED},
        {"SOMETHING_NEW", R::EXPIRED},
        {"", R::EXPIRED},
        {"unknown", R::EXPIRED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(mapSignedOutReason(QString::fromUtf8(c.raw)), c.expected);
    }
}

TEST(SessionLoss, TheSharedReasonsAreTheSchemasValuesWithoutLogout) {
    QStringList schema = enumWireNames<SignedOutReason>();
    // LOGOUT is dropped because it maps to no reason, as the first test expects; both lists are
    // sorted so that only their contents are compared.
    schema.removeOne("LOGOUT");
    QStringList shared = vl::signedOutReasons();
    schema.sort();
    shared.sort();
    EXPECT_EQ(shared, schema);
    // Round trip: each shared name must map to a reason whose wire name is that same text.
    for (const QString& name : vl::signedOutReasons()) EXPECT_EQ(wireName(*mapSignedOutReason(name)), name);
}

// Builds a server refusal as an ApiError: the server was reached with HTTP 200 and one error,
// whose extensions are `more` with code inserted last, so a code in `more` is overwritten.
ApiError refusal(const QString& code, const QJsonObject& more = {}) {
    ApiError e;
    e.reachedServer = true;
    e.httpStatus = 200;
    QJsonObject ext = more;
    ext.insert("code", code);
    e.errors = {{"refused", ext}};
    return e;
}

// The rows expect SESSION_REVOKED to read revokedReason through the same text mapping, where
// LOGOUT gives a loss with no reason and a non-text value gives EXPIRED. SESSION_EXPIRED ignores
// revokedReason, and WRONG_SCHOOL_HOST is a loss with no reason. ClassroomLogout, other codes and
// local failures are no loss.
TEST(SessionLoss, ReadFromTheFirstErrorOfAnAnswer) {
    struct Case {
        const char* name;
        QString operation;
        ApiError error;
        std::optional<SessionLoss> expected;
    };
    const QJsonObject revokedLower{{"reason", "SESSION_REVOKED"}, {"revokedReason", "password_reset"}};
    const Case cases[] = {
        {"plain UNAUTHENTICATED", "ClassroomMe", refusal("UNAUTHENTICATED"), SessionLoss{R::EXPIRED}},
        {"revoked, reason in lower case", "ClassroomMyDay", refusal("UNAUTHENTICATED", revokedLower),
         SessionLoss{R::PASSWORD_RESET}},
        {"revoked by sign-out elsewhere", "ClassroomMyDay",
         refusal("UNAUTHENTICATED", {{"reason", "SESSION_REVOKED"}, {"revokedReason", "LOGOUT"}}), SessionLoss{std::nullopt}},
        {"revoked with an unknown reason", "ClassroomMyDay",
         refusal("UNAUTHENTICATED", {{"reason", "SESSION_REVOKED"}, {"revokedReason", "NEW_THING"}}), SessionLoss{R::EXPIRED}},
        {"revoked without a text reason", "ClassroomMyDay",
         refusal("UNAUTHENTICATED", {{"reason", "SESSION_REVOKED"}, {"revokedReason", 4}}), SessionLoss{R::EXPIRED}},
        {"expired", "ClassroomMyDay",
         refusal("UNAUTHENTICATED", {{"reason", "SESSION_EXPIRED"}, {"revokedReason", "LOCKED"}}), SessionLoss{R::EXPIRED}},
        {"link session ended", "ClassroomSession",
         refusal("UNAUTHENTICATED", {{"reason", "SESSION_REVOKED"}, {"revokedReason", "session_ended"}}),
         SessionLoss{R::SESSION_ENDED}},
        {"wrong school host", "ClassroomMe", refusal("WRONG_SCHOOL_HOST"), SessionLoss{std::nullopt}},
        {"sign-out handles its own answer", "ClassroomLogout", refusal("UNAUTHENTICATED", revokedLower), std::nullopt},
        {"other refusal", "ClassroomMe", refusal("FORBIDDEN"), std::nullopt},
        {"network failure", "ClassroomMe", ApiError::local("down"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sessionLossOf(c.operation, c.error), c.expected);
    }
    // Only the first error counts: UNAUTHENTICATED in second place, behind INTERNAL, yields no
    // loss.
    ApiError secondOnly = refusal("INTERNAL");
    secondOnly.errors.append({"x", QJsonObject{{"code", "UNAUTHENTICATED"}}});
    EXPECT_EQ(sessionLossOf("ClassroomMe", secondOnly), std::nullopt);
}

// The rows expect a stored reason to beat the reported one, and no reason at all to become
// EXPIRED. In an entered link session, EXPIRED or no reason becomes SESSION_ENDED and leads to the
// join route. SESSION_CANCELLED leads there even outside one, and other reasons lead to sign-in.
TEST(SessionLoss, PlansTheHandlersSteps) {
    struct Case {
        const char* name;
        SessionLossInputs in;
        SessionLossPlan expected;
    };
    const QString signIn = kSignInRoute, join = kJoinRoute;
    const Case cases[] = {
        {"nothing known", {std::nullopt, std::nullopt, false, false}, {R::EXPIRED, false, false, true, signIn, true}},
        {"reported reason", {std::nullopt, R::PASSWORD_RESET, false, false}, {R::PASSWORD_RESET, false, false, true, signIn, true}},
        {"stored reason wins", {R::LOCKED, R::EXPIRED, false, false}, {R::LOCKED, false, false, true, signIn, true}},
        {"expired in a link session ends it", {std::nullopt, R::EXPIRED, true, false},
         {R::SESSION_ENDED, true, true, false, join, false}},
        {"no reason in a link session ends it", {std::nullopt, std::nullopt, true, false},
         {R::SESSION_ENDED, true, true, false, join, false}},
        {"another reason in a link session", {std::nullopt, R::PASSWORD_RESET, true, false},
         {R::PASSWORD_RESET, false, false, true, signIn, true}},
        {"cancelled", {std::nullopt, R::SESSION_CANCELLED, false, false}, {R::SESSION_CANCELLED, true, true, false, join, false}},
        {"end already stored", {std::nullopt, R::SESSION_ENDED, true, true}, {R::SESSION_ENDED, true, false, false, join, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(planSessionLoss(c.in), c.expected);
    }
}

} // namespace
} // namespace vl::api
