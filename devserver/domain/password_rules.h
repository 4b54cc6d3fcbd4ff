#pragma once
// The rules a personal password must meet when it replaces the password printed on the account
// slip. The server checks them again on every first-password change and answers each unmet rule
// as a field error of `newPassword`, in the order of the rules.
#include "devserver/domain/domain_enums.h"

#include <QString>
#include <functional>
#include <vector>

namespace vl::dev {

enum class PasswordRule {
    Length,  // adults: 10 characters; students: 8 (code points)
    Mix,     // adults: upper-case, lower-case and a digit 0–9; students: a letter and a digit
    Name,    // adults only: neither the family name nor the given name
    Slip,    // not empty and not the slip password
};

struct PasswordProblem {
    PasswordRule rule;
    QString code;     // "TOO_SHORT", "MISSING_CHARACTERS", "CONTAINS_NAME", "SAME_AS_SLIP"
    QString message;  // the fix text shown under the field
};

// The name parts the name rule looks at: the first and the last word of the full name (words as
// `nameWords` gives them, with everything but letters removed). `family` is empty when the name
// has one word, or when both words are the same without diacritics and case.
struct PasswordNameParts {
    QString family;
    QString given;
};
PasswordNameParts passwordNameParts(const QString& fullName);

// True when `candidate` contains a part of the name in the rule's sense: compared without
// diacritics and case; a part of 3 or more letters anywhere, a shorter one only as a whole letter
// run (runs split at every non-letter and between a lower-case and a following upper-case letter).
bool containsNamePart(const QString& candidate, const QString& part);

// Every rule `candidate` fails, in the order of the rules.
std::vector<PasswordProblem> passwordProblems(AccountKind kind, const QString& fullName,
                                              const QString& slipPassword, const QString& candidate);

// The same, with the slip comparison left to `sameAsSlip` (a server keeps only a hash of it).
std::vector<PasswordProblem> passwordProblems(AccountKind kind, const QString& fullName,
                                              const std::function<bool(const QString&)>& sameAsSlip,
                                              const QString& candidate);

} // namespace vl::dev
