/*
 * Drives HttpRouter::match through a table of method and path pairs. Each case checks either which
 * route was chosen or, when none fits, the sorted allowed list. A second test checks that adding a
 * pattern again replaces its route.
 */
#include "common/http/http_router.h"

#include <gtest/gtest.h>

using vl::HttpRoute;
using vl::HttpRouter;

namespace {

HttpRoute route(const char* method, const char* path, bool prefix, int id) {
    HttpRoute r;
    r.method = method;
    r.path = path;
    r.prefix = prefix;
    // The option is reused as a tag; handlers stay empty because match never calls them.
    r.options.maxBodyBytes = id; // tags the route for the assertions
    return r;
}

TEST(HttpRouter, PicksTheMostSpecificRouteOrExplainsWhyNone) {
    HttpRouter router;
    router.add(route("GET", "/healthz", false, 1));
    router.add(route("POST", "/edu/graphql", false, 2));
    router.add(route("GET", "/files/", true, 3));
    router.add(route("GET", "/files/big/", true, 4));
    router.add(route("GET", "/files/big/exact", false, 5));
    router.add(route("PUT", "/files/", true, 6));
    router.add(route("HEAD", "/head-only", false, 7));

    struct Case {
        const char* method;
        const char* path;
        int route;                 // 0: none
        QList<QByteArray> allowed; // when none
    };
    // The cases cover case-sensitive method and path mismatches, a trailing slash and HEAD falling
    // back to GET. GET on "/files/big/exact" picks exact route 5 over prefixes 3 and 4, while PUT
    // there falls to prefix 6 because no exact PUT exists.
    const Case cases[] = {
        {"GET", "/healthz", 1, {}},
        {"HEAD", "/healthz", 1, {}},
        {"POST", "/healthz", 0, {"GET", "HEAD"}},
        {"GET", "/healthz/", 0, {}},
        {"GET", "/HEALTHZ", 0, {}},
        {"POST", "/edu/graphql", 2, {}},
        {"GET", "/edu/graphql", 0, {"POST"}},
        {"GET", "/files/a", 3, {}},
        {"GET", "/files/", 3, {}},
        {"GET", "/files", 0, {}},
        {"GET", "/files/big/x", 4, {}},
        {"GET", "/files/big/exact", 5, {}},
        {"PUT", "/files/big/exact", 6, {}},
        {"DELETE", "/files/big/x", 0, {"GET", "HEAD", "PUT"}},
        {"HEAD", "/head-only", 7, {}},
        {"get", "/healthz", 0, {"GET", "HEAD"}},
        {"GET", "/nowhere", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const HttpRouter::Match m = router.match(c.method, c.path);
        if (c.route == 0) {
            EXPECT_EQ(m.route, nullptr);
            EXPECT_EQ(m.allowed, c.allowed);
        } else {
            ASSERT_NE(m.route, nullptr);
            EXPECT_EQ(*m.route->options.maxBodyBytes, c.route);
        }
    }
}

TEST(HttpRouter, ALaterRouteForTheSamePatternReplacesTheEarlier) {
    HttpRouter router;
    router.add(route("GET", "/a", false, 1));
    // Same path but as a prefix, so it is a different pattern and stays alongside route 1.
    router.add(route("GET", "/a", true, 2));
    // Replaces only route 1; route 2 still answers "/ab".
    router.add(route("GET", "/a", false, 3));
    EXPECT_EQ(*router.match("GET", "/a").route->options.maxBodyBytes, 3);
    EXPECT_EQ(*router.match("GET", "/ab").route->options.maxBodyBytes, 2);
}

} // namespace
