#pragma once
// The rules a personal password must meet when it replaces the password printed on the account
// slip. Checked while the user types; the server checks the same rules again.
#include "common/password_rules.h"

#include <QList>
#include <QString>
#include <optional>

namespace vl { class TextTable; }

namespace vl::signin {

enum class PasswordRule {
    Length,  // adults: at least 10 characters; students: at least 8 (code points, not UTF-16 units)
    Mix,     // adults: an upper-case letter, a lower-case letter and a digit 0–9; students: a letter and a digit
    Name,    // adults only, when the name is known: neither the family name nor the given name
    Slip,    // not empty and not the slip password (compared through slipPasswordDigest)
};

// The name parts and the name test are the shared ones.
using vl::PasswordNameParts;
using vl::containsNamePart;
using vl::passwordNameParts;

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
