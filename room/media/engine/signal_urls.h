#pragma once
// The media server's addresses for one room connection. Both carry the access token in their
// query: never log them (name the host at most).
#include <QString>
#include <QUrl>
#include <optional>

namespace vl::room {

// The signalling address: `<base>/rtc?access_token=…&auto_subscribe=1&protocol=9&reconnect=0|1`,
// with `&sid=<own participant sid>` when resuming. A trailing "/" of `base` is dropped.
QUrl signalUrl(const QString& base, const QString& token, const std::optional<QString>& resumeSid = std::nullopt);

// The synthetic media side channel: `<base, http→ws>/edu/media-sim?access_token=…`.
QUrl mediaSimUrl(const QString& base, const QString& token);

// The address without its query, for a log line: scheme, host, port and path.
QString loggableAddress(const QUrl& url);

} // namespace vl::room
