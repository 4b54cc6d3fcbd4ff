#pragma once
// Route table: method plus exact path, or method plus path prefix.
#include "common/http/http_request.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <optional>

namespace vl {

class HttpResponder;

using HttpHandler = std::function<void(const HttpRequest&, HttpResponder&)>;

struct HttpRouteOptions {
    // Largest accepted request body; the server's default when unset.
    std::optional<qint64> maxBodyBytes;
};

struct HttpRoute {
    QByteArray method;
    QByteArray path;     // the exact path, or the prefix
    bool prefix = false;
    HttpHandler handler;
    HttpRouteOptions options;
};

class HttpRouter {
public:
    // A later route with the same method and pattern replaces the earlier one.
    void add(HttpRoute route);

    struct Match {
        const HttpRoute* route = nullptr;
        // When no route fits: the methods that would fit the path (empty → 404, else 405).
        QList<QByteArray> allowed;
    };
    // The most specific pattern that fits both path and method wins: an exact path before any
    // prefix, a longer prefix before a shorter one. HEAD falls back to GET.
    Match match(const QByteArray& method, const QByteArray& path) const;

private:
    QList<HttpRoute> routes_;
};

} // namespace vl
