#pragma once
// Given and family names taken from a Vietnamese full name ("Trần Thị Mai (Sao Mai)").
#include <QString>
#include <QStringList>

namespace vl {

enum class NameKind { Adult, Student };

// The words of a full name: parenthesised parts dropped (an unclosed parenthesis drops the rest),
// split on white space (when nothing remains, the full text is split instead), and trailing
// initials such as "N." dropped while more than one word remains.
QStringList nameWords(const QString& fullName);

// The name used in greetings. Adults: the last word. Students: the last two words, except that a
// gender middle name ("thị", "văn", any case) before the last word is dropped. One word: that
// word; no words: empty.
QString givenName(const QString& fullName, NameKind kind);

// The first word of the name, or empty.
QString familyName(const QString& fullName);

// The avatar's letters: the first letters of the first and last words, upper case ("Trần Thị Mai"
// → "TM"); one word gives one letter, no words nothing. A letter written with a combining mark
// keeps its mark.
QString nameInitials(const QString& fullName);

} // namespace vl
