/*
 * Resolves a school from a typed code or a request host; both paths normalise and validate the
 * code before asking the store.
 */
#include "devserver/domain/school_lookup.h"

namespace vl::dev {

const School* schoolByCode(const SchoolStore& store, const QString& code) {
    const QString normalized = normalizeSchoolCode(code);
    return isValidSchoolCode(normalized) ? store.school(normalized) : nullptr;
}

const School* schoolByHost(const SchoolStore& store, const QString& host) {
    QString name = host.trimmed().toLower();
    if (name.startsWith(u'[')) return nullptr;  // an IPv6 literal
    // Strips any port, e.g. "demo.example.vn:8443" → "demo.example.vn".
    name = name.section(u':', 0, 0);
    if (!name.contains(u'.')) return nullptr;
    return schoolByCode(store, name.section(u'.', 0, 0));
}

} // namespace vl::dev
