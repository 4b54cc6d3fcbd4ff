/*
 * Turns the raw query of a signalling connection into an RtcQuery. Each parameter is read fully
 * percent-decoded. The two flags fall back to their defaults when they are absent or unrecognised,
 * and a protocol that is missing, non-numeric or negative becomes 0.
 */
#include "devserver/media/rtc_query.h"

#include <QUrlQuery>

namespace vl::devserver::media {
namespace {

// "1" and "true" are yes; "0" and "false" are no; anything else keeps the default.
bool flag(const QString& value, bool otherwise) {
    if (value == u"1" || value == u"true") return true;
    if (value == u"0" || value == u"false") return false;
    return otherwise;
}

} // namespace

RtcQuery parseRtcQuery(const QByteArray& query) {
    const QUrlQuery q(QString::fromUtf8(query));
    RtcQuery out;
    out.accessToken = q.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    out.autoSubscribe = flag(q.queryItemValue(QStringLiteral("auto_subscribe"), QUrl::FullyDecoded), true);
    bool ok = false;
    const int protocol = q.queryItemValue(QStringLiteral("protocol"), QUrl::FullyDecoded).toInt(&ok);
    // For example, protocol=5 gives 5, while protocol=-3 or protocol=abc gives 0.
    out.protocol = ok && protocol >= 0 ? protocol : 0;
    out.reconnect = flag(q.queryItemValue(QStringLiteral("reconnect"), QUrl::FullyDecoded), false);
    out.sid = q.queryItemValue(QStringLiteral("sid"), QUrl::FullyDecoded);
    return out;
}

} // namespace vl::devserver::media
