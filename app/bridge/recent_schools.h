#pragma once
// The recent schools list: up to three schools the teacher signed in to, most recent first,
// kept as a JSON array of {code, name, logoUrl} objects.
#include <QList>
#include <QString>

namespace vl::bridge {

inline constexpr int kRecentSchoolsMax = 3;

struct RecentSchool {
    QString code;
    QString name;
    QString logoUrl;  // a server path; null when the school has no logo
    bool operator==(const RecentSchool&) const = default;
};

// The stored list: only entries whose code and name are non-empty text, at most three;
// anything unreadable gives an empty list. A logoUrl that is not text becomes null.
QList<RecentSchool> parseRecentSchools(const QString& json);

// The list as stored (logoUrl written as null when it has none).
QString recentSchoolsJson(const QList<RecentSchool>& schools);

// `school` first, an older entry with the same code dropped, at most three kept.
QList<RecentSchool> withRecentSchool(const QList<RecentSchool>& schools, const RecentSchool& school);

} // namespace vl::bridge
