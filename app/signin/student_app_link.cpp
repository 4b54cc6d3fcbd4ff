/*
 * Builds and checks the student app's deep link. studentAppLink matches returnTo against the frame
 * route table, takes the slug, lower-cases the slug and the school code, validates both and
 * percent-encodes them into the link. isStudentAppLink rechecks a finished link against a strict
 * whole-string pattern, then applies the same slug and school-code checks.
 */
#include "app/signin/student_app_link.h"

#include "app/frame/route_table.h"
#include "common/school_code.h"

#include <QRegularExpression>
#include <QUrl>

namespace vl::signin {
namespace {

const QRegularExpression& slugPattern() {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9-]{0,127}$"));
    return pattern;
}

const QRegularExpression& linkPattern() {
    // Anchored at both ends, so a query, fragment, trailing slash or extra path segment fails; the
    // host group allows at most 63 characters before isValidSchoolCode also applies.
    static const QRegularExpression pattern(QStringLiteral("^velinora://([a-z0-9-]{1,63})/edu/l/([a-z0-9-]{1,128})$"));
    return pattern;
}

QString encoded(const QString& part) { return QString::fromLatin1(QUrl::toPercentEncoding(part)); }

} // namespace

bool isSubjectSlug(const QString& slug) { return slugPattern().match(slug).hasMatch(); }

std::optional<QString> studentAppLink(const QString& schoolCode, const std::optional<QString>& returnTo) {
    if (!returnTo) return std::nullopt;
    const frame::RouteMatch match = frame::matchRoute(*returnTo, false);
    if (match.route != frame::Route::SubjectLink) return std::nullopt;
    const QString slug = match.params.value(QStringLiteral("slug")).toString().toLower();
    const QString code = schoolCode.toLower();
    if (!isSubjectSlug(slug) || !isValidSchoolCode(code)) return std::nullopt;
    return QStringLiteral("velinora://%1/edu/l/%2").arg(encoded(code), encoded(slug));
}

bool isStudentAppLink(const QString& url) {
    const QRegularExpressionMatch match = linkPattern().match(url);
    return match.hasMatch() && isValidSchoolCode(match.captured(1)) && isSubjectSlug(match.captured(2));
}

} // namespace vl::signin
