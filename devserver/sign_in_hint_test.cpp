/*
 * Checks demoSignInHint on hand-built seed info: which teacher gets the sign-in line, which
 * accounts are passed over, and that the pointer to --seed-info is always printed.
 */
#include "devserver/sign_in_hint.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using vl::devserver::demoSignInHint;

namespace {

// Every fixture account gets the password "<username>-pw", so the expected sign-in line can be
// spelled out from the user name alone.
QJsonObject account(const char* username, const char* kind, const char* shows) {
    return QJsonObject{{"username", username}, {"password", QString(username) + "-pw"}, {"fullName", "Full Name"},
                       {"kind", kind},         {"shows", shows}};
}

TEST(DemoSignInHint, NamesTheSchoolTheFirstTeacherWhoGetsInAndTheSeedInfo) {
    // The student and the teacher who must change the password come first and are skipped. The
    // third account is the first ready teacher and is printed. The fourth is also ready but is
    // never reached, because the loop breaks after one match.
    const QJsonObject seed{{"school", QJsonObject{{"code", "demo"}, {"name", "Trường Demo"}}},
                           {"accounts", QJsonArray{account("hs3a02", "STUDENT", "STUDENT_USE_APP"),
                                                   account("lan", "TEACHER", "PASSWORD_CHANGE_REQUIRED"),
                                                   account("huong", "TEACHER", "OK"),
                                                   account("minh", "TEACHER", "OK")}}};
    const QString hint = demoSignInHint(seed);
    EXPECT_TRUE(hint.contains("\"demo\" (Trường Demo)"));
    EXPECT_TRUE(hint.contains("school code \"demo\", user name \"huong\", password \"huong-pw\""));
    EXPECT_FALSE(hint.contains("minh"));
    EXPECT_FALSE(hint.contains("lan"));
    EXPECT_TRUE(hint.contains("velinora-devserver --seed-info"));
    EXPECT_TRUE(hint.endsWith('\n'));
}

TEST(DemoSignInHint, WithoutAReadyTeacherOnlyPointsToTheSeedInfo) {
    const QJsonObject seed{{"school", QJsonObject{{"code", "x"}, {"name", "X"}}},
                           {"accounts", QJsonArray{account("lan", "TEACHER", "PASSWORD_CHANGE_REQUIRED")}}};
    const QString hint = demoSignInHint(seed);
    // The word "password" appears only in a sign-in line, so its absence shows that none was
    // printed.
    EXPECT_FALSE(hint.contains("password"));
    EXPECT_TRUE(hint.contains("--seed-info"));
}

} // namespace
