/*
 * Tests the password rules through checkPassword, firstUnmet, passwordNameParts and the rule
 * texts, mostly with tables of cases. Each case builds a PasswordRulesInput from an account kind,
 * a full name and the digest of a fixed slip password, then compares the met flags of the returned
 * checks in rule order. "TEACHER" and a missing kind get the adult rules and "STUDENT" the student
 * ones, so the same helpers cover both rule sets.
 */
#include "app/signin/password_rules.h"

#include "app/signin/slip_password.h"

#include "common/testing/qt_printers.h"
#include "text/tables.h"

#include <gtest/gtest.h>

namespace vl::signin {
namespace {

// Two full names used throughout: the first one's given name is three letters that turn up inside
// ordinary words, and the second one's is two letters, which only counts as a whole letter run.
const QString kMat = QString::fromUtf8("Nguyễn Văn Mật");
const QString kHa = QString::fromUtf8("Trần Thị Hà");

// Keeps only the met flag of each check, so a case can state its expectation as one short list;
// the rule order is asserted separately by the tests.
QList<bool> metFlags(const QList<RuleCheck>& checks) {
    QList<bool> flags;
    for (const RuleCheck& check : checks) flags << check.met;
    return flags;
}

// From the cases, the family part is the first word and the given part the last, with punctuation
// removed. A name of one word, or one whose last word is a dropped initial, has only a given part.
// When both parts match ignoring diacritics and case, only the given part is kept.
TEST(PasswordRules, NamePartsAreTheFirstAndLastWordsLettersOnly) {
    struct Case {
        const char* fullName;
        const char* family;
        const char* given;
    };
    const Case cases[] = {
        {"Nguyễn Văn Mật", "Nguyễn", "Mật"},
        {"Trần Thị Mai (Sao Mai)", "Trần", "Mai"},
        {"  Đỗ   Thị Ánh-Hồng ", "Đỗ", "ÁnhHồng"},  // punctuation stripped
        {"Diệp N.", "", "Diệp"},                     // trailing initial dropped: one word
        {"Hà", "", "Hà"},
        {"Lê Thị Le", "", "Le"},  // the same without diacritics and case: the given name alone
        {"", "", ""},
    };
    // All cases share one assertion, so the trace names the full name of the case that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullName);
        EXPECT_EQ(passwordNameParts(QString::fromUtf8(c.fullName)),
                  (PasswordNameParts{QString::fromUtf8(c.family), QString::fromUtf8(c.given)}));
    }
}

TEST(PasswordRules, AdultRulesInOrder) {
    struct Case {
        const char* why;
        QString fullName;
        QString password;
        QList<bool> met;  // length, mix, name, slip
    };
    // Worked numbers: "Hoa-Sen-2" has 9 characters, one short of the adult minimum of 10, so only
    // Length fails. The empty password fails Length, Mix and Slip, while Name still passes because
    // it contains no name.
    const Case cases[] = {
        {"all met", kMat, "Hoa-Sen-2024", {true, true, true, true}},
        {"9 characters", kMat, "Hoa-Sen-2", {false, true, true, true}},
        {"no upper case", kMat, "hoa-sen-2024", {true, false, true, true}},
        {"no lower case", kMat, "HOA-SEN-2024", {true, false, true, true}},
        {"no digit", kMat, "Hoa-Sen-Tim", {true, false, true, true}},
        {"upper case with diacritics counts", kMat, QString::fromUtf8("ĐÀo-sen-2024"), {true, true, true, true}},
        {"an Arabic-Indic digit is not 0-9", kMat, QString::fromUtf8("Hoa-Sen-١٢٣٤"), {true, false, true, true}},
        // Lengths count code points: 9 code points in 15 UTF-16 units, then 10.
        {"astral characters count once", kMat, QString::fromUtf8("Aa1😀😀😀😀😀😀"), {false, true, true, true}},
        {"ten code points", kMat, QString::fromUtf8("Aa1😀😀😀😀😀😀😀"), {true, true, true, true}},
        // Nguyễn Văn Mật: m-a-t anywhere, with or without diacritics, in any case.
        {"mat inside a word", kMat, "Tomato-2024A", {true, true, false, true}},
        {"MẬT with diacritics", kMat, QString::fromUtf8("MẬTkhau2024"), {true, true, false, true}},
        {"mAt mixed case", kMat, "xx-mAt-2024Y", {true, true, false, true}},
        {"family name", kMat, "NGUYEN-2024a", {true, true, false, true}},
        {"m-a-t not in a row", kMat, "Ma-t-2024Xyz", {true, true, true, true}},
        // Trần Thị Hà: "ha" only as a whole letter run; "tran" anywhere.
        {"ha followed by a digit", kHa, "Ha2024-xyzQ", {true, true, false, true}},
        {"ha beginning a longer run", kHa, "Hanoi-2024Q", {true, true, true, true}},
        {"ha split off by a capital", kHa, "2024haXyzabc", {true, true, false, true}},
        {"Ha after a lower-case letter", kHa, "MatKhauHa1x", {true, true, false, true}},
        {"ha inside a run", kHa, "Chao-2024Q", {true, true, true, true}},
        {"family name inside a word", kHa, "Contrant-2024Q", {true, true, false, true}},
        {"same as the slip", kMat, "Slip-Pass-2024", {true, true, true, false}},
        {"empty", kMat, "", {false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Every case uses the adult kind and the digest of the same slip password, so Slip fails
        // only for that exact password and for the empty one.
        const PasswordRulesInput input{QString("TEACHER"), c.fullName, slipPasswordDigest("Slip-Pass-2024")};
        const QList<RuleCheck> checks = checkPassword(input, c.password);
        // An adult with a known name gets all four checks; asserting the size first keeps the
        // indexed reads below in range.
        ASSERT_EQ(checks.size(), 4);
        EXPECT_EQ(checks[0].rule, PasswordRule::Length);
        EXPECT_EQ(checks[2].rule, PasswordRule::Name);
        EXPECT_EQ(metFlags(checks), c.met);
    }
}

// The digest is 64 hex characters, equal for equal inputs and different when only the case of the
// input changes.
TEST(PasswordRules, TheSlipPasswordIsComparedThroughItsDigest) {
    const QString digest = slipPasswordDigest("Slip-Pass-2024");
    EXPECT_FALSE(digest.contains("Slip-Pass-2024"));
    EXPECT_EQ(digest.size(), 64);  // hex SHA-256
    EXPECT_EQ(slipPasswordDigest("Slip-Pass-2024"), digest);
    EXPECT_NE(slipPasswordDigest("Slip-Pass-2025"), digest);
    EXPECT_NE(slipPasswordDigest("slip-pass-2024"), digest);
    EXPECT_TRUE(slipPasswordDigest("").isEmpty());
}

// A missing kind falls back to the adult rules: the Name rule fails for a word that contains the
// given name.
TEST(PasswordRules, AnAccountWithoutKindTakesTheAdultRules) {
    const QList<RuleCheck> checks = checkPassword({std::nullopt, kMat, slipPasswordDigest("x")}, "Tomato-2024A");
    EXPECT_EQ(metFlags(checks), (QList<bool>{true, true, false, true}));
}

// Each of these names leaves no letters, so the Name check is dropped and the other three keep
// their order.
TEST(PasswordRules, WithoutAKnownNameThereIsNoNameRule) {
    // Names that leave no letters to check: nothing to refuse, and nothing to list.
    for (const char* fullName : {"", "   ", "(?) 2"}) {
        SCOPED_TRACE(fullName);
        const QList<RuleCheck> checks =
            checkPassword({QString("TEACHER"), QString::fromUtf8(fullName), slipPasswordDigest("x")}, "Hoa-Sen-2024");
        ASSERT_EQ(checks.size(), 3);
        EXPECT_EQ(checks[0].rule, PasswordRule::Length);
        EXPECT_EQ(checks[1].rule, PasswordRule::Mix);
        EXPECT_EQ(checks[2].rule, PasswordRule::Slip);
    }
}

// Students need 8 characters and one letter and one digit of any script, and their name may appear
// in the password.
TEST(PasswordRules, StudentRulesHaveNoNameRule) {
    struct Case {
        const char* why;
        QString password;
        QList<bool> met;  // length, mix, slip
    };
    // "mat1234" is 7 characters, one under the student minimum of 8, so only Length fails.
    const Case cases[] = {
        {"all met, the name is allowed", "mat12345", {true, true, true}},
        {"7 characters", "mat1234", {false, true, true}},
        {"no digit", "matkhaumoi", {true, false, true}},
        {"no letter", "12345678", {true, false, true}},
        {"letters and digits of any script", QString::fromUtf8("Жжжжжжж١"), {true, true, true}},
        {"same as the slip", "slip1234", {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QList<RuleCheck> checks = checkPassword({QString("STUDENT"), kMat, slipPasswordDigest("slip1234")}, c.password);
        EXPECT_EQ(metFlags(checks), c.met);
    }
}

// firstUnmet follows the check order: "mat" fails Length, Mix and Name at once, yet Length is
// reported because it comes first.
TEST(PasswordRules, FirstUnmetFollowsTheOrder) {
    const PasswordRulesInput input{QString("TEACHER"), kMat, "Slip-Pass-2024"};
    EXPECT_EQ(firstUnmet(checkPassword(input, "mat")), PasswordRule::Length);
    EXPECT_EQ(firstUnmet(checkPassword(input, "Tomato-2024A")), PasswordRule::Name);
    EXPECT_EQ(firstUnmet(checkPassword(input, "Hoa-Sen-2024")), std::nullopt);
}

// The Name texts name both parts when both are known and only the given name when there is no
// family part; the Length line differs between student and adult rules.
TEST(PasswordRules, LinesAndFixesNameTheNames) {
    const TextTable& texts = appTable();
    const PasswordNameParts both = passwordNameParts(kMat);
    EXPECT_EQ(ruleLine(texts, PasswordRule::Name, false, both),
              QString::fromUtf8("Không chứa họ “Nguyễn” hoặc tên “Mật”"));
    EXPECT_EQ(ruleFix(texts, PasswordRule::Name, false, both),
              QString::fromUtf8("Mật khẩu đang chứa họ “Nguyễn” hoặc tên “Mật” — đổi phần đó rồi bấm Lưu lại."));
    const PasswordNameParts one = passwordNameParts(QString::fromUtf8("Hà"));
    EXPECT_EQ(ruleLine(texts, PasswordRule::Name, false, one), QString::fromUtf8("Không chứa tên “Hà”"));
    EXPECT_EQ(ruleFix(texts, PasswordRule::Name, false, one),
              QString::fromUtf8("Mật khẩu đang chứa tên “Hà” — đổi phần đó rồi bấm Lưu lại."));
    EXPECT_EQ(ruleLine(texts, PasswordRule::Length, true, one), QString::fromUtf8("Có ít nhất 8 chữ hoặc số"));
    EXPECT_EQ(ruleLine(texts, PasswordRule::Length, false, one), QString::fromUtf8("Có ít nhất 10 ký tự"));
}

} // namespace
} // namespace vl::signin
