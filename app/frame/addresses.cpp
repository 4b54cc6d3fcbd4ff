/*
 * Classifies client addresses by their path part, as returned by pathOf. The live-class and room
 * tests look only at that path, so a query holding "/lop/" does not count. legacyTarget maps an
 * old-form path through legacyPath, then appends whatever followed the path in the address, so the
 * query and fragment are kept. isOwnFirstSegment stops the application's own routes from being
 * read as a legacy prefix.
 */
#include "app/frame/addresses.h"

#include "app/frame/route_table.h"

#include <QStringList>
#include <array>

namespace vl::frame {
namespace {

// A path whose first segment is one of these is never treated as "/<prefix>/…": "/lop/x/l/3a"
// stays as it is.
constexpr std::array kOwnFirstSegments{"l", "lop", "class", "dang-nhap", "doi-mat-khau", "thiet-bi"};

bool isOwnFirstSegment(const QString& segment) {
    for (const char* own : kOwnFirstSegments)
        if (segment == QLatin1String(own)) return true;
    return false;
}

std::optional<QString> legacyPath(const QString& path) {
    if (path == QLatin1String("/edu")) return QStringLiteral("/");
    if (path.startsWith(QLatin1String("/edu/"))) {
        // mid(4) keeps the leading slash: "/edu/l/3a" → "/l/3a", and "/edu/" → "/".
        const QString rest = path.mid(4);
        return rest == QLatin1String("/") ? QStringLiteral("/") : rest;
    }

    if (!path.startsWith(u'/')) return std::nullopt;
    // A final slash leaves an empty last element: "x/l/3a/" splits into ["x", "l", "3a", ""],
    // which the slug rule accepts as four segments.
    const QStringList segments = path.mid(1).split(u'/');
    if (segments.size() < 2 || segments[0].isEmpty() || isOwnFirstSegment(segments[0])) return std::nullopt;

    // "/<prefix>/l/<slug>", with an optional final slash.
    if (segments[1] == QLatin1String("l") && segments.size() >= 3 && !segments[2].isEmpty() &&
        (segments.size() == 3 || (segments.size() == 4 && segments[3].isEmpty())))
        return QStringLiteral("/l/") + segments[2];

    // "/<prefix>/console" and anything below it.
    if (segments[1] == QLatin1String("console")) return path.mid(segments[0].size() + 1);
    return std::nullopt;
}

} // namespace

bool isLiveClassRoute(const QString& address) {
    // The match is on "/lop/" anywhere in the path, so "/flop/s1" and "/l/lop" do not match.
    return pathOf(address).contains(QLatin1String("/lop/"));
}

bool isRoomPath(const QString& address) {
    QString path = pathOf(address);
    if (!path.startsWith(QLatin1String("/lop/"))) return false;
    if (path.endsWith(u'/')) path.chop(1);
    // mid(5) drops "/lop/". For "/lop/s1//", one chop leaves "s1/", which still holds a slash and
    // is refused.
    const QString id = path.mid(5);
    return !id.isEmpty() && !id.contains(u'/');
}

std::optional<QString> legacyTarget(const QString& address) {
    const QString path = pathOf(address);
    std::optional<QString> target = legacyPath(path);
    if (!target) return std::nullopt;
    if (*target == QLatin1String("/console")) *target = QStringLiteral("/console/");
    // The suffix starts where the path ends, so "/x/console#a" gives the target "/console/" plus
    // "#a".
    return *target + address.mid(path.size());
}

} // namespace vl::frame
