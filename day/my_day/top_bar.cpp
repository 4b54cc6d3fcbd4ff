/*
 * Builds the avatar's initials: nameWords splits the full name, then the first letter of the first
 * and last words is taken whole and upper-cased.
 */
#include "day/my_day/top_bar.h"

#include "common/person_names.h"

namespace vl::day {
namespace {

QString firstLetter(const QString& word) {
    // Composing first makes a letter and its combining mark one code unit, so left() keeps the
    // mark.
    const QString composed = word.normalized(QString::NormalizationForm_C);
    if (composed.isEmpty()) return {};
    // A letter outside the basic plane is two code units.
    const qsizetype size = composed.at(0).isHighSurrogate() && composed.size() > 1 ? 2 : 1;
    return composed.left(size).toUpper();
}

} // namespace

QString nameInitials(const QString& fullName) {
    const QStringList words = nameWords(fullName);
    if (words.isEmpty()) return {};
    if (words.size() == 1) return firstLetter(words.first());
    return firstLetter(words.first()) + firstLetter(words.last());
}

} // namespace vl::day
