/*
 * Implements the personal-password checks. passwordNameParts uses nameWords to reduce a full name
 * to a letter-only first word and last word. containsNamePart then tests one part against the
 * password after folding both with plain() and lower case. It matches long parts as substrings and
 * short ones only as whole letter runs.
 */
#include "common/password_rules.h"

#include "common/person_names.h"
#include "common/plain_text.h"

#include <QStringList>

namespace vl {
namespace {

constexpr qsizetype kShortNamePart = 3;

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
    // Set for every code point, letter or not, so a case step splits a run only between two
    // adjacent letters: "aB" gives "a" and "B".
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

}  // namespace

bool hasAdultMix(const QString& password) {
    bool upper = false, lower = false, digit = false;
    for (const char32_t c : password.toUcs4()) {
        upper = upper || QChar::isUpper(c);
        lower = lower || QChar::isLower(c);
        // Only ASCII digits count here, while hasStudentMix accepts anything QChar::isDigit
        // accepts.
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

qsizetype passwordLength(const QString& password) { return password.toUcs4().size(); }

PasswordNameParts passwordNameParts(const QString& fullName) {
    const QStringList words = nameWords(fullName);
    if (words.isEmpty()) return {};
    // Aggregate order is family then given: "Trần Thị Mai" gives family "Trần" and given "Mai".
    PasswordNameParts parts{lettersOnly(words.first()), lettersOnly(words.last())};
    // A last word with no letters, such as "123", leaves both parts empty, so the name rule checks
    // nothing.
    if (parts.given.isEmpty()) return {};
    // "An" alone would give "An" as both family and given; clearing family keeps the same part
    // from being checked twice.
    if (words.size() == 1 || folded(parts.family) == folded(parts.given)) parts.family.clear();
    return parts;
}

bool containsNamePart(const QString& password, const QString& part) {
    const QString name = folded(part);
    if (name.isEmpty()) return false;
    if (passwordLength(name) >= kShortNamePart) return folded(password).contains(name);
    // With part "An", "xAn9" yields the runs "x" and "An" and matches; "Anh2024" yields "Anh" and
    // does not.
    for (const QString& run : letterRuns(password))
        if (run.toLower() == name) return true;
    return false;
}

} // namespace vl
