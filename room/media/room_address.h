#pragma once
// The media room's signalling address. The school may give a path ("/rtc") instead of a full
// address: it then lives on the school's own host, over a secure WebSocket when the school is
// reached over a secure scheme and a plain one otherwise. Any other address is used unchanged.
#include <QString>
#include <QUrl>

namespace vl::room {

// `origin` is the school's own address (its scheme, host and port are used).
QString roomAddress(const QString& url, const QUrl& origin);

} // namespace vl::room
