#pragma once
// One segment of a route address, percent-encoded ("/class/<segment>/…").
#include <QString>
#include <QUrl>

namespace vl::day {

inline QString routeSegment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

} // namespace vl::day
