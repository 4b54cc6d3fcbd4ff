/*
 * Keeps routes in insertion order and answers each lookup by scanning all of them: routes whose
 * pattern fits the path add to the allowed methods, and the most specific one with the requested
 * method, or GET for HEAD, wins.
 */
#include "common/http/http_router.h"

#include <algorithm>
#include <limits>

namespace vl {
namespace {

bool fits(const HttpRoute& r, const QByteArray& path) {
    return r.prefix ? path.startsWith(r.path) : path == r.path;
}

// Higher is more specific.
qsizetype specificity(const HttpRoute& r) {
    // For example, prefix "/files/big/" scores 11, "/files/" scores 7, and an exact path scores
    // the maximum.
    return r.prefix ? r.path.size() : std::numeric_limits<qsizetype>::max();
}

} // namespace

void HttpRouter::add(HttpRoute route) {
    routes_.removeIf([&](const HttpRoute& r) {
        return r.method == route.method && r.path == route.path && r.prefix == route.prefix;
    });
    routes_.append(std::move(route));
}

HttpRouter::Match HttpRouter::match(const QByteArray& method, const QByteArray& path) const {
    const HttpRoute* best = nullptr;
    const HttpRoute* bestFallback = nullptr; // GET route answering a HEAD
    QList<QByteArray> allowed;
    for (const HttpRoute& r : routes_) {
        if (!fits(r, path)) continue;
        if (!allowed.contains(r.method)) allowed.append(r.method);
        if (r.method == method) {
            if (!best || specificity(r) > specificity(*best)) best = &r;
        } else if (method == "HEAD" && r.method == "GET") {
            if (!bestFallback || specificity(r) > specificity(*bestFallback)) bestFallback = &r;
        }
    }
    // Strict >, so a HEAD route wins a tie against a GET fallback.
    if (bestFallback && (!best || specificity(*bestFallback) > specificity(*best))) best = bestFallback;
    if (best) return {best, {}};
    // Mirrors the fallback so a 405 lists HEAD wherever GET would serve it; sorting makes the list
    // independent of insertion order.
    if (allowed.contains("GET") && !allowed.contains("HEAD")) allowed.append("HEAD");
    std::sort(allowed.begin(), allowed.end());
    return {nullptr, allowed};
}

} // namespace vl
