/*
 * Builds the media server's signalling and side-channel addresses from a base address and a token.
 * Both go through withPath. It drops the base's query, fragment and trailing slashes before adding
 * a fixed path. Each builder then sets a query written by hand with every value percent-encoded,
 * so token characters cannot add or change query items.
 */
#include "room/media/engine/signal_urls.h"

#include <QUrlQuery>

namespace vl::room {
namespace {

QUrl withPath(const QString& base, const QString& path) {
    QUrl url(base.trimmed(), QUrl::StrictMode);
    QString p = url.path();
    while (p.endsWith(QLatin1Char('/'))) p.chop(1);
    url.setPath(p + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// Every character outside the unreserved set is percent-encoded, so a token holding "+", "&" or
// "=" reaches the server as it is.
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

} // namespace

// reconnect is 1 and a sid item is added only when resuming; otherwise reconnect is 0.
QUrl signalUrl(const QString& base, const QString& token, const std::optional<QString>& resumeSid) {
    QUrl url = withPath(base, QStringLiteral("/rtc"));
    QString query = QStringLiteral("access_token=") + encoded(token) +
                    QStringLiteral("&auto_subscribe=1&protocol=9&reconnect=") +
                    (resumeSid ? QStringLiteral("1") : QStringLiteral("0"));
    if (resumeSid) query += QStringLiteral("&sid=") + encoded(*resumeSid);
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QUrl mediaSimUrl(const QString& base, const QString& token) {
    QUrl url = withPath(base, QStringLiteral("/edu/media-sim"));
    // The scheme is compared in lower case; schemes other than http and https are kept as given.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http")) url.setScheme(QStringLiteral("ws"));
    if (scheme == QLatin1String("https")) url.setScheme(QStringLiteral("wss"));
    url.setQuery(QStringLiteral("access_token=") + encoded(token), QUrl::StrictMode);
    return url;
}

QString loggableAddress(const QUrl& url) {
    // User info is removed too, along with the query that holds the token.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

} // namespace vl::room
