#include "room/media/room_address.h"

namespace vl::room {

QString roomAddress(const QString& url, const QUrl& origin) {
    if (!url.startsWith(QLatin1Char('/'))) return url;
    const QString scheme = origin.scheme().toLower();
    const bool secure = scheme == QLatin1String("https") || scheme == QLatin1String("wss");
    // The host with its port, as the origin shows it (IPv6 hosts in brackets).
    const QString host = origin.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded);
    return (secure ? QStringLiteral("wss://") : QStringLiteral("ws://")) + host + url;
}

} // namespace vl::room
