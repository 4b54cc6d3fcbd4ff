#pragma once
// The rules a personal password must meet when it replaces the password printed on the account
// slip. Checked while the user types; the server checks the same rules again.
#include <QList>
#include <QString>
#include <optional>

namespace vl { class TextTable; }

namespace vl::signin {

enum class PasswordRule {
    Length,  // adults: at least 10 characters; students: at least 8 (code points, not UTF-16 units)
    Mix,     // adults: an upper-case letter, a lower-case letter and a digit 0–9; students: a letter and a digit
    Name,    // adults only: neither the family name nor the given name
    Slip,    // not empty and not the slip password (compared through slipPasswordDigest)
};

// The name parts the name rule looks at: the first and the last word of the full name (as
// `nameWords` gives them: parentheses and trailing initials dropped), with everything but letters
// removed. `family` is empty when the name has one word, or when both parts are the same without
// diacritics and case; then only the given name is checked.
struct PasswordNameParts {
    QString family;
    QString given;

    bool operator==(const PasswordNameParts&) const = default;
};
PasswordNameParts passwordNameParts(const QString& fullName);

// True when `password` contains `part` in the name rule's sense: compared without diacritics and
// case, a part of 3 or more letters anywhere; a shorter one only as a whole letter run, runs being
// split at every non-letter and between a lower-case and a following upper-case letter
// ("MatKhau" gives "mat" and "khau").
bool containsNamePart(const QString& password, const QString& part);

struct PasswordRulesInput {
    std::optional<QString> kind;  // the account kind; STUDENT takes the student rules, anything else the adult ones
    QString fullName;
    QString slipDigest;  // slipPasswordDigest of the slip password; the password itself is never kept
};

struct RuleCheck {
    PasswordRule rule;
    bool met = false;

    bool operator==(const RuleCheck&) const = default;
};

// Every rule of the account's kind, in the order they are listed, each met or not by `password`.
QList<RuleCheck> checkPassword(const PasswordRulesInput& input, const QString& password);

// The first unmet rule, if any.
std::optional<PasswordRule> firstUnmet(const QList<RuleCheck>& checks);

bool isStudentKind(const std::optional<QString>& kind);

// The rule's line in the list ("Có ít nhất 10 ký tự") and the text that says how to fix it.
QString ruleLine(const TextTable& texts, PasswordRule rule, bool student, const PasswordNameParts& names);
QString ruleFix(const TextTable& texts, PasswordRule rule, bool student, const PasswordNameParts& names);

} // namespace vl::signin
