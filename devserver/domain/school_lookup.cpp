#include "devserver/domain/school_lookup.h"

namespace vl::dev {

QString normalizeSchoolCode(const QString& code) { return code.trimmed().toLower(); }

bool isValidSchoolCode(const QString& code) {
    if (code.isEmpty() || code.size() > 63) return false;
    const auto alnum = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); };
    for (const QChar c : code)
        if (!alnum(c) && c != u'-') return false;
    return alnum(code.front()) && alnum(code.back());
}

const School* schoolByCode(const SchoolStore& store, const QString& code) {
    const QString normalized = normalizeSchoolCode(code);
    return isValidSchoolCode(normalized) ? store.school(normalized) : nullptr;
}

const School* schoolByHost(const SchoolStore& store, const QString& host) {
    QString name = host.trimmed().toLower();
    if (name.startsWith(u'[')) return nullptr;  // an IPv6 literal
    name = name.section(u':', 0, 0);
    if (!name.contains(u'.')) return nullptr;
    return schoolByCode(store, name.section(u'.', 0, 0));
}

} // namespace vl::dev
