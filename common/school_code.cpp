/*
 * Normalizes a typed school code and checks it against the stored form. A code must be normalized
 * before it is validated, since isValidSchoolCode rejects upper case and surrounding spaces.
 */
#include "common/school_code.h"

namespace vl {

QString normalizeSchoolCode(const QString& typed) { return typed.trimmed().toLower(); }

bool isValidSchoolCode(const QString& code) {
    if (code.isEmpty() || code.size() > 63) return false;
    const auto alnum = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); };
    for (const QChar c : code)
        if (!alnum(c) && c != u'-') return false;
    return alnum(code.front()) && alnum(code.back());
}

} // namespace vl
