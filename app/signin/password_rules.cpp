#include "app/signin/password_rules.h"

#include "app/signin/slip_password.h"

#include "common/person_names.h"
#include "common/plain_text.h"
#include "text/text_table.h"

#include <QStringList>

namespace vl::signin {
namespace {

constexpr qsizetype kAdultMinLength = 10;
constexpr qsizetype kStudentMinLength = 8;
constexpr qsizetype kShortNamePart = 3;

qsizetype codePoints(const QString& text) { return text.toUcs4().size(); }

QString fromCodePoint(char32_t c) { return QString::fromUcs4(&c, 1); }

QString lettersOnly(const QString& word) {
    QString out;
    for (const char32_t c : word.toUcs4())
        if (QChar::isLetter(c) || QChar::isMark(c)) out += fromCodePoint(c);
    return out;
}

QString folded(const QString& text) { return plain(text).toLower(); }

// Letter runs of a text without diacritics, split at non-letters and at lower → upper steps.
QStringList letterRuns(const QString& text) {
    QStringList runs;
    QString run;
    char32_t previous = 0;
    for (const char32_t c : plain(text).toUcs4()) {
        if (!QChar::isLetter(c)) {
            if (!run.isEmpty()) runs.append(run);
            run.clear();
        } else {
            if (!run.isEmpty() && QChar::isLower(previous) && QChar::isUpper(c)) {
                runs.append(run);
                run.clear();
            }
            run += fromCodePoint(c);
        }
        previous = c;
    }
    if (!run.isEmpty()) runs.append(run);
    return runs;
}

bool hasAdultMix(const QString& password) {
    bool upper = false, lower = false, digit = false;
    for (const char32_t c : password.toUcs4()) {
        upper = upper || QChar::isUpper(c);
        lower = lower || QChar::isLower(c);
        digit = digit || (c >= U'0' && c <= U'9');
    }
    return upper && lower && digit;
}

bool hasStudentMix(const QString& password) {
    bool letter = false, digit = false;
    for (const char32_t c : password.toUcs4()) {
        letter = letter || QChar::isLetter(c);
        digit = digit || QChar::isDigit(c);
    }
    return letter && digit;
}

QVariantMap nameParams(const PasswordNameParts& names) {
    return {{QStringLiteral("family"), names.family}, {QStringLiteral("given"), names.given}};
}

} // namespace

PasswordNameParts passwordNameParts(const QString& fullName) {
    const QStringList words = nameWords(fullName);
    if (words.isEmpty()) return {};
    PasswordNameParts parts{lettersOnly(words.first()), lettersOnly(words.last())};
    if (parts.given.isEmpty()) return {};
    if (words.size() == 1 || folded(parts.family) == folded(parts.given)) parts.family.clear();
    return parts;
}

bool containsNamePart(const QString& password, const QString& part) {
    const QString name = folded(part);
    if (name.isEmpty()) return false;
    if (codePoints(name) >= kShortNamePart) return folded(password).contains(name);
    for (const QString& run : letterRuns(password))
        if (run.toLower() == name) return true;
    return false;
}

bool isStudentKind(const std::optional<QString>& kind) { return kind == QStringLiteral("STUDENT"); }

QList<RuleCheck> checkPassword(const PasswordRulesInput& input, const QString& password) {
    QList<RuleCheck> checks;
    const bool slipMet = !password.isEmpty() && slipPasswordDigest(password) != input.slipDigest;
    if (isStudentKind(input.kind)) {
        checks.append({PasswordRule::Length, codePoints(password) >= kStudentMinLength});
        checks.append({PasswordRule::Mix, hasStudentMix(password)});
        checks.append({PasswordRule::Slip, slipMet});
        return checks;
    }
    const PasswordNameParts names = passwordNameParts(input.fullName);
    checks.append({PasswordRule::Length, codePoints(password) >= kAdultMinLength});
    checks.append({PasswordRule::Mix, hasAdultMix(password)});
    checks.append({PasswordRule::Name,
                   !containsNamePart(password, names.family) && !containsNamePart(password, names.given)});
    checks.append({PasswordRule::Slip, slipMet});
    return checks;
}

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
