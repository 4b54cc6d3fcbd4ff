#pragma once
// HTTP catch-up routes of the collaboration service, relative to its HTTP root. Every path
// segment and query value is percent-encoded (board ids too): only A-Z a-z 0-9 - . _ ~ stay.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>

namespace vl::board::proto {

// Ceiling of the `limit` query value; 0 asks for the server default (500).
inline constexpr std::uint32_t kOpsPageLimitMax = 2000;

// One path segment or query value, UTF-8 then percent-encoded ("a/b c" -> "a%2Fb%20c").
QByteArray encodeSegment(const QString& value);

// "/boards/{boardId}/ops?since={n}&limit={m}" plus "&page={pageId}" when a page is given;
// `limit` is capped at the ceiling.
QByteArray opsRoute(const QString& boardId, std::uint64_t since, std::uint32_t limit,
                    const QString& pageId = {});

// "/boards/{boardId}/pages/{pageId}/snapshot".
QByteArray snapshotRoute(const QString& boardId, const QString& pageId);

// The absolute URL of a route under the HTTP root (its path kept, one slash between them);
// the encoded segments survive untouched. An invalid URL when the root is not a valid URL.
QUrl routeUrl(const QUrl& httpRoot, const QByteArray& route);

} // namespace vl::board::proto
