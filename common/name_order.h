#pragma once
// Vietnamese ordering of texts and of people's names.
#include <QString>

namespace vl {

// Vietnamese collation with numbers compared by value ("3A" before "10A"): <0, 0 or >0.
int compareVietnamese(const QString& a, const QString& b);

// Order of people: by given name (the last word of the full name), then by the full name, both
// ignoring tones and case at first; ties are broken by the full collation and then by the raw
// text, so the order is total and repeatable.
bool byGivenNameThenFullName(const QString& a, const QString& b);

} // namespace vl
