#pragma once
// The core of the personal-password rules, shared by the screen that checks a new password while
// it is typed and the school server that checks it again: lengths in code points, the character
// mix, and whether a password contains a part of the account's name.
#include <QString>

namespace vl {

inline constexpr qsizetype kAdultPasswordMinLength = 10;
inline constexpr qsizetype kStudentPasswordMinLength = 8;

// Length in code points (not UTF-16 units).
qsizetype passwordLength(const QString& password);
// Adults: an upper-case letter, a lower-case letter and a digit 0–9.
bool hasAdultMix(const QString& password);
// Students: a letter and a digit.
bool hasStudentMix(const QString& password);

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

} // namespace vl
