/*
 * Reads, writes and updates the recent-schools list kept as JSON text. Parsing drops malformed
 * entries and caps the list at kRecentSchoolsMax. Writing emits a compact array with null for
 * missing logos. withRecentSchool puts a school first and removes older entries with its code.
 */
#include "app/bridge/recent_schools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vl::bridge {

QList<RecentSchool> parseRecentSchools(const QString& json) {
    QList<RecentSchool> out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Invalid JSON, or a top-level value that is not an array, gives an empty list.
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return out;
    for (const QJsonValue& item : doc.array()) {
        // The cap counts kept entries, so skipped ones do not use up the three places.
        if (out.size() == kRecentSchoolsMax) break;
        const QJsonObject o = item.toObject();
        const QJsonValue code = o.value(QStringLiteral("code"));
        const QJsonValue name = o.value(QStringLiteral("name"));
        // toObject gives an empty object for items such as strings or null, so they fail this
        // check and are skipped.
        if (!code.isString() || code.toString().isEmpty() || !name.isString() || name.toString().isEmpty())
            continue;
        const QJsonValue logo = o.value(QStringLiteral("logoUrl"));
        out.append({code.toString(), name.toString(), logo.isString() ? logo.toString() : QString()});
    }
    return out;
}

QString recentSchoolsJson(const QList<RecentSchool>& schools) {
    QJsonArray array;
    for (const RecentSchool& s : schools) {
        array.append(QJsonObject{
            {QStringLiteral("code"), s.code},
            {QStringLiteral("name"), s.name},
            {QStringLiteral("logoUrl"), s.logoUrl.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s.logoUrl)},
        });
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<RecentSchool> withRecentSchool(const QList<RecentSchool>& schools, const RecentSchool& school) {
    QList<RecentSchool> out{school};
    for (const RecentSchool& s : schools) {
        // [a,b,c] plus new d: out starts [d], adds a and b, then stops at three, dropping c. A
        // same-code entry is skipped without counting, so [a,b,c] plus b gives [b,a,c].
        if (out.size() == kRecentSchoolsMax) break;
        if (s.code != school.code) out.append(s);
    }
    return out;
}

} // namespace vl::bridge
