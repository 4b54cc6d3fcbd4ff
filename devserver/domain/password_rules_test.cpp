/*
 * Tests the password rules in three ways. A table of cases gives the account kind, full name, slip
 * and candidate, with the rules expected to fail in order. A second test checks the codes and fix
 * texts, and a third checks how a full name splits into the family and given parts that the name
 * rule uses.
 */
#include "devserver/domain/password_rules.h"

#include <gtest/gtest.h>

namespace vl::dev {
namespace {

using R = PasswordRule;

struct Case {
    const char* label;
    AccountKind kind;
    const char* fullName;
    const char* slip;
    const char* candidate;
    std::vector<PasswordRule> failed;
};

// Keeps only the rules, so the table checks which rules fail and in what order, but not the
// messages.
std::vector<PasswordRule> rulesOf(const std::vector<PasswordProblem>& problems) {
    std::vector<PasswordRule> rules;
    for (const PasswordProblem& p : problems) rules.push_back(p.rule);
    return rules;
}

TEST(PasswordRules, EveryRowOfTheRules) {
    const AccountKind T = AccountKind::Teacher;
    const AccountKind S = AccountKind::Student;
    // Lengths count code points. Each four-byte UTF-8 sequence in the emoji rows is one code point
    // but two UTF-16 units, so four of them with "Ab1cd" make 9 and fail, and five make 10 and
    // pass. Adults need digits 0–9, so two non-ASCII digits leave Mix unmet, while students accept
    // digits of any script. Name parts match regardless of case and diacritics. Parts of three or
    // more letters match anywhere, two-letter ones only as a whole run, and runs split where lower
    // case turns to upper but not the other way.
    const Case cases[] = {
        {"adult empty fails all but the name", T, "Nguyễn Văn Mật", "Vln-4827-qx", "", {R::Length, R::Mix, R::Slip}},
        {"adult good", T, "Nguyễn Văn Mật", "Vln-4827-qx", "Hoc-Tot-2025", {}},
        {"adult nine characters", T, "Nguyễn Văn Mật", "Vln-4827-qx", "Hoc-Tot-1", {R::Length}},
        {"adult lengths count code points, not UTF-16 units", T, "Lê Văn Quang", "x",
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80" "Ab1cd", {R::Length}},
        {"adult ten code points with emoji", T, "Lê Văn Quang", "x",
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80" "Ab1cd", {}},
        {"adult without upper case", T, "Lê Văn Quang", "x", "hoc-tot-2025", {R::Mix}},
        {"adult without lower case", T, "Lê Văn Quang", "x", "HOC-TOT-2025", {R::Mix}},
        {"adult digit must be 0-9", T, "Lê Văn Quang", "x", "Hoc-Tot-\xD9\xA3\xD9\xA4", {R::Mix}},
        {"adult slip password", T, "Nguyễn Văn Mật", "Vln-4827-qx", "Vln-4827-qx", {R::Slip}},
        {"given name of 3 letters anywhere", T, "Nguyễn Văn Mật", "x", "Matkhau2025", {R::Name}},
        {"given name without diacritics and case", T, "Nguyễn Văn Mật", "x", "xxMẬTyy-2025", {R::Name}},
        {"given name inside a longer run", T, "Nguyễn Văn Mật", "x", "Tomato-2025", {R::Name}},
        {"family name anywhere", T, "Nguyễn Văn Mật", "x", "Xnguyen-2025", {R::Name}},
        {"short given name as a whole run", T, "Trần Thị Hà", "x", "Ha2025abcXY", {R::Name}},
        {"short given name only begins a run", T, "Trần Thị Hà", "x", "Hanoi2025XY", {}},
        {"MatKhau-style runs split at lower to upper", T, "Trần Thị Hà", "x", "MatKhauHa9", {R::Name}},
        {"upper run after lower run, with diacritics", T, "Trần Thị Hà", "x", "xinchaoHÀ12", {R::Name}},
        {"upper to lower does not split", T, "Trần Thị Hà", "x", "HAnoi-2025", {}},
        {"family of 4 letters anywhere", T, "Trần Thị Hà", "x", "Tranquil-2025", {R::Name}},
        {"short part An as a run", T, "Ngô Thị An", "x", "Sao-An-2025", {R::Name}},
        {"short part An inside a word passes", T, "Ngô Thị An", "x", "Banana-2025X", {}},
        {"family Ngô of 3 letters anywhere", T, "Ngô Thị An", "x", "Tango2025AB", {R::Name}},
        {"one-word name", T, "An", "x", "An-1234567B", {R::Name}},
        {"trailing initial dropped", T, "Diệp N.", "x", "Diepxinh-2025", {R::Name}},
        {"parenthesised nickname ignored", T, "Trần Thị Mai (Sao Mai)", "x", "SaoBang-2025", {}},
        {"parent uses adult rules", AccountKind::Parent, "Nguyễn Văn Hùng", "x", "hung", {R::Length, R::Mix, R::Name}},
        {"staff uses adult rules", AccountKind::Staff, "Lê Thu Trang", "x", "Sotay-2025", {}},
        {"student empty", S, "Đặng Thị Ngọc Huyền", "saobang123", "", {R::Length, R::Mix, R::Slip}},
        {"student short", S, "Đặng Thị Ngọc Huyền", "saobang123", "ab12", {R::Length}},
        {"student digits only", S, "Đặng Thị Ngọc Huyền", "saobang123", "12345678", {R::Mix}},
        {"student letters only", S, "Đặng Thị Ngọc Huyền", "saobang123", "abcdefgh", {R::Mix}},
        {"student may use the name", S, "Đặng Thị Ngọc Huyền", "saobang123", "huyen2025", {}},
        {"student digits of any script", S, "Đặng Thị Ngọc Huyền", "saobang123", "meo\xD9\xA3\xD9\xA4xinh", {}},
        {"student slip", S, "Đặng Thị Ngọc Huyền", "saobang123", "saobang123", {R::Slip}},
    };
    // Each failure prints its row's label, since one loop checks every case.
    for (const Case& c : cases) {
        const auto problems = passwordProblems(c.kind, QString::fromUtf8(c.fullName), QString::fromUtf8(c.slip),
                                               QString::fromUtf8(c.candidate));
        EXPECT_EQ(rulesOf(problems), c.failed) << c.label;
    }
}

TEST(PasswordRules, FixTextsNameTheParts) {
    // One hit on a name part gives one problem whose message names both parts, family then given.
    const auto two = passwordProblems(AccountKind::Teacher, QStringLiteral("Nguyễn Văn Mật"), QStringLiteral("x"),
                                      QStringLiteral("Matkhau2025"));
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].code, "CONTAINS_NAME");
    EXPECT_EQ(two[0].message, QStringLiteral("Mật khẩu đang chứa họ “Nguyễn” hoặc tên “Mật” — đổi phần đó rồi bấm Lưu lại."));

    // Both words are the same, so the family part comes back empty and the message names only the
    // given part.
    const auto one = passwordProblems(AccountKind::Teacher, QStringLiteral("Lan Lan"), QStringLiteral("x"),
                                      QStringLiteral("Lanxinh-2025"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].message, QStringLiteral("Mật khẩu đang chứa tên “Lan” — đổi phần đó rồi bấm Lưu lại."));

    // An adult's empty password fails three rules but not the name rule, and the messages follow
    // the same rule order.
    const auto all = passwordProblems(AccountKind::Teacher, QStringLiteral("Lê Văn Quang"), QStringLiteral("x"), QString());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].message, QStringLiteral("Cần ít nhất 10 ký tự — gõ thêm rồi bấm Lưu lại."));
    EXPECT_EQ(all[1].message, QStringLiteral("Cần đủ chữ hoa, chữ thường và số — thêm phần còn thiếu."));
    EXPECT_EQ(all[2].message, QStringLiteral("Mật khẩu này giống mật khẩu trên phiếu — đặt mật khẩu khác."));
}

// The family part is the first word and the given part the last. A parenthesised part and a
// trailing initial are dropped, and apostrophes and hyphens inside a word are removed. A name left
// with one word, or with a repeated word even when the diacritics differ, has no family part.
TEST(PasswordRules, NamePartsFollowTheNameWords) {
    struct Row {
        const char* fullName;
        const char* family;
        const char* given;
    } rows[] = {
        {"Nguyễn Văn Mật", "Nguyễn", "Mật"},
        {"Trần Thị Mai (Sao Mai)", "Trần", "Mai"},
        {"Diệp N.", "", "Diệp"},
        {"Hà Hà", "", "Hà"},
        {"Ha Hà", "", "Hà"},
        {"O'Brien Lê-Anh", "OBrien", "LêAnh"},
        {"", "", ""},
    };
    for (const Row& r : rows) {
        const PasswordNameParts parts = passwordNameParts(QString::fromUtf8(r.fullName));
        EXPECT_EQ(parts.family, QString::fromUtf8(r.family)) << r.fullName;
        EXPECT_EQ(parts.given, QString::fromUtf8(r.given)) << r.fullName;
    }
}

} // namespace
} // namespace vl::dev
