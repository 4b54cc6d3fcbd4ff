/*
 * Breaks a full name into words and picks the greeting name, family name and avatar initials from
 * them. Every public function starts from nameWords, which composes the text to NFC, strips
 * parenthesised parts, splits on white space and drops trailing initials. givenName, familyName
 * and nameInitials then only choose words by position.
 */
#include "common/person_names.h"

#include <utility>

namespace vl {
namespace {

QStringList splitOnSpace(const QString& text) {
    QStringList words;
    QString word;
    for (const QChar c : text) {
        // QChar::isSpace also accepts tabs and no-break spaces, and a run of spaces yields no
        // empty words.
        if (c.isSpace()) {
            if (!word.isEmpty()) words.append(std::exchange(word, QString()));
        } else {
            word += c;
        }
    }
    if (!word.isEmpty()) words.append(word);
    return words;
}

// The text with every "( … )" part replaced by a space; an unclosed "(" removes the rest.
QString withoutParentheses(const QString& text) {
    QString out;
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (depth > 0) --depth;
            // Each ")" becomes a space, even an unmatched one, so "Minh(Bông)Anh" still splits
            // into "Minh" and "Anh".
            out += QLatin1Char(' ');
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

bool isInitial(const QString& word) {
    return word.size() == 2 && word[0].isLetter() && word[1] == QLatin1Char('.');
}

bool isGenderMiddleName(const QString& word) {
    const QString lower = word.toLower();
    return lower == QString::fromUtf8("thị") || lower == QString::fromUtf8("văn");
}

} // namespace

QStringList nameWords(const QString& fullName) {
    // Composing first lets a decomposed "Thị" match the composed literals in isGenderMiddleName.
    const QString text = fullName.normalized(QString::NormalizationForm_C);
    QStringList words = splitOnSpace(withoutParentheses(text));
    // For "(Mai)" only a space remains, so the raw text is split instead and yields the word
    // "(Mai)".
    if (words.isEmpty()) words = splitOnSpace(text);
    while (words.size() > 1 && isInitial(words.last())) words.removeLast();
    return words;
}

QString givenName(const QString& fullName, NameKind kind) {
    const QStringList words = nameWords(fullName);
    if (words.isEmpty()) return {};
    const qsizetype n = words.size();
    // Only the word right before the last is tested: "Lê THỊ Hồng Nhung" gives the student name
    // "Hồng Nhung".
    if (kind == NameKind::Adult || n == 1 || isGenderMiddleName(words[n - 2])) return words[n - 1];
    return words[n - 2] + QLatin1Char(' ') + words[n - 1];
}

QString familyName(const QString& fullName) {
    const QStringList words = nameWords(fullName);
    return words.isEmpty() ? QString() : words.first();
}

namespace {
// The first user-perceived letter of a word: the first character and any combining marks after it.
QString firstLetter(const QString& word) {
    const QString composed = word.normalized(QString::NormalizationForm_C);
    if (composed.isEmpty()) return {};
    // A surrogate pair counts as one character before the marks that follow it are gathered.
    qsizetype end = composed.at(0).isHighSurrogate() && composed.size() > 1 ? 2 : 1;
    while (end < composed.size() && composed.at(end).isMark()) ++end;
    return composed.left(end).toUpper();
}
} // namespace

QString nameInitials(const QString& fullName) {
    const QStringList words = nameWords(fullName);
    if (words.isEmpty()) return {};
    if (words.size() == 1) return firstLetter(words.first());
    return firstLetter(words.first()) + firstLetter(words.last());
}

} // namespace vl
