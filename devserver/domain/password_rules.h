#pragma once
// The rules a personal password must meet when it replaces the password printed on the account
// slip. The server checks them again on every first-password change and answers each unmet rule
// as a field error of `newPassword`, in the order of the rules.
#include "common/password_rules.h"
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

// The name parts and the name test are the client's own (one rule for both).
using vl::PasswordNameParts;
using vl::containsNamePart;
using vl::passwordNameParts;

// Every rule `candidate` fails, in the order of the rules.
std::vector<PasswordProblem> passwordProblems(AccountKind kind, const QString& fullName,
                                              const QString& slipPassword, const QString& candidate);

// The same, with the slip comparison left to `sameAsSlip` (a server keeps only a hash of it).
std::vector<PasswordProblem> passwordProblems(AccountKind kind, const QString& fullName,
                                              const std::function<bool(const QString&)>& sameAsSlip,
                                              const QString& candidate);

} // namespace vl::dev
