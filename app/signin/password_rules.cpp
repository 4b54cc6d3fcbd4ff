/*
 * Checks a candidate password against the first-password rules and turns each rule into screen
 * text. checkPassword builds the checks in a fixed order: Length, Mix, the Name rule only for
 * non-students with a known given name, then Slip. firstUnmet picks the earliest failure from that
 * list, and ruleLine and ruleFix map a rule to its table line or fix text, choosing student or
 * adult keys.
 */
#include "app/signin/password_rules.h"

#include "app/signin/slip_password.h"

#include "text/text_table.h"

#include <QStringList>

namespace vl::signin {
namespace {

QVariantMap nameParams(const PasswordNameParts& names) {
    return {{QStringLiteral("family"), names.family}, {QStringLiteral("given"), names.given}};
}

} // namespace

// A missing kind, or any value other than STUDENT, selects the adult rules.
bool isStudentKind(const std::optional<QString>& kind) { return kind == QStringLiteral("STUDENT"); }

QList<RuleCheck> checkPassword(const PasswordRulesInput& input, const QString& password) {
    QList<RuleCheck> checks;
    // An empty password never meets the slip rule. Otherwise the password is compared by digest,
    // because the ticket holds only the slip password's digest.
    const bool slipMet = !password.isEmpty() && slipPasswordDigest(password) != input.slipDigest;
    // Students get their own length and mix checks and no name rule.
    if (isStudentKind(input.kind)) {
        checks.append({PasswordRule::Length, passwordLength(password) >= kStudentPasswordMinLength});
        checks.append({PasswordRule::Mix, hasStudentMix(password)});
        checks.append({PasswordRule::Slip, slipMet});
        return checks;
    }
    const PasswordNameParts names = passwordNameParts(input.fullName);
    checks.append({PasswordRule::Length, passwordLength(password) >= kAdultPasswordMinLength});
    checks.append({PasswordRule::Mix, hasAdultMix(password)});
    // Without a known name there is nothing to keep out of the password, and no line to show.
    if (!names.given.isEmpty())
        checks.append({PasswordRule::Name,
                       !containsNamePart(password, names.family) && !containsNamePart(password, names.given)});
    checks.append({PasswordRule::Slip, slipMet});
    return checks;
}

// List order decides which rule's fix is shown, so the order of the appends in checkPassword
// matters.
std::optional<PasswordRule> firstUnmet(const QList<RuleCheck>& checks) {
    for (const RuleCheck& check : checks)
        if (!check.met) return check.rule;
    return std::nullopt;
}

QString ruleLine(const TextTable& texts, PasswordRule rule, bool student, const PasswordNameParts& names) {
    switch (rule) {
    case PasswordRule::Length:
        return texts.t(student ? QStringLiteral("password.studentLength") : QStringLiteral("password.length"));
    case PasswordRule::Mix:
        return texts.t(student ? QStringLiteral("password.studentMix") : QStringLiteral("password.mix"));
    case PasswordRule::Name:
        // Without a family name, the name-only template is used; both params are still passed.
        return texts.t(names.family.isEmpty() ? QStringLiteral("password.nameGiven") : QStringLiteral("password.name"),
                       nameParams(names));
    case PasswordRule::Slip: return texts.t(QStringLiteral("password.slip"));
    }
    return {};
}

QString ruleFix(const TextTable& texts, PasswordRule rule, bool student, const PasswordNameParts& names) {
    switch (rule) {
    case PasswordRule::Length:
        return texts.t(student ? QStringLiteral("password.studentLengthFix") : QStringLiteral("password.lengthFix"));
    case PasswordRule::Mix:
        return texts.t(student ? QStringLiteral("password.studentMixFix") : QStringLiteral("password.mixFix"));
    case PasswordRule::Name:
        return texts.t(names.family.isEmpty() ? QStringLiteral("password.nameGivenFix") : QStringLiteral("password.nameFix"),
                       nameParams(names));
    case PasswordRule::Slip: return texts.t(QStringLiteral("password.slipFix"));
    }
    return {};
}

} // namespace vl::signin
