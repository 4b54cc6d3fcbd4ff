/*
 * Builds the HTTP catch-up paths for a board's ops and for a page snapshot, percent-encoding every
 * id and query value. routeUrl then joins such a path onto an absolute HTTP root. It drops the
 * root's query, fragment and trailing slashes, and parses the joined bytes with QUrl::fromEncoded
 * in strict mode, so the encoded segments are kept as written.
 */
#include "board/proto/routes.h"

#include <algorithm>

namespace vl::board::proto {

QByteArray encodeSegment(const QString& value) {
    // With no exceptions, toPercentEncoding keeps exactly the RFC 3986 unreserved characters.
    return QUrl::toPercentEncoding(value);
}

QByteArray opsRoute(const QString& boardId, std::uint64_t since, std::uint32_t limit,
                    const QString& pageId) {
    QByteArray route = "/boards/" + encodeSegment(boardId) + "/ops?since=" + QByteArray::number(quint64(since)) +
                       "&limit=" + QByteArray::number(std::min(limit, kOpsPageLimitMax));
    // An empty page id leaves out the page parameter entirely.
    if (!pageId.isEmpty()) route += "&page=" + encodeSegment(pageId);
    return route;
}

QByteArray snapshotRoute(const QString& boardId, const QString& pageId) {
    return "/boards/" + encodeSegment(boardId) + "/pages/" + encodeSegment(pageId) + "/snapshot";
}

QUrl routeUrl(const QUrl& httpRoot, const QByteArray& route) {
    // A relative or invalid root yields a default-constructed QUrl, which is invalid.
    if (!httpRoot.isValid() || httpRoot.isRelative()) return {};
    QByteArray base = httpRoot.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toEncoded();
    while (base.endsWith('/')) base.chop(1);
    // The route is appended as already-encoded bytes, so %2F inside an id is not turned into a
    // path separator.
    return QUrl::fromEncoded(base + route, QUrl::StrictMode);
}

} // namespace vl::board::proto
