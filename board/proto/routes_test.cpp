/*
 * Tests segment encoding over reserved, unreserved and non-ASCII input, and the exact ops and
 * snapshot paths, including the limit cap and the largest since value. It also tests URL joining
 * under roots with and without a path, a trailing slash, a query or a fragment, and rejection of
 * roots that are not absolute.
 */
#include "board/proto/routes.h"

#include <gtest/gtest.h>

namespace vl::board::proto {
namespace {

TEST(Routes, EverySegmentIsPercentEncoded) {
    struct Case { QString in; QByteArray out; };
    // '..' stays as it is because the dot is unreserved, and the one non-ASCII letter of 'bảng'
    // becomes three escaped UTF-8 bytes.
    const Case cases[] = {
        {"a/b c", "a%2Fb%20c"},
        {"3f2a-9c_x.y~z", "3f2a-9c_x.y~z"},
        {"..", ".."},
        {"?#&=+%", "%3F%23%26%3D%2B%25"},
        {QString::fromUtf8("bảng"), "b%E1%BA%A3ng"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(encodeSegment(c.in), c.out) << c.in.toStdString();
}

TEST(Routes, OpsRoute) {
    EXPECT_EQ(opsRoute("b 1", 42, 500), "/boards/b%201/ops?since=42&limit=500");
    // A limit of 0 is sent as 0, leaving the choice to the server.
    EXPECT_EQ(opsRoute("b1", 0, 0, "p/1"), "/boards/b1/ops?since=0&limit=0&page=p%2F1");
    // since is the largest uint64, printed in full, and 2001 is capped to 2000.
    EXPECT_EQ(opsRoute("b1", 18446744073709551615ull, 2001), "/boards/b1/ops?since=18446744073709551615&limit=2000");
}

TEST(Routes, SnapshotRoute) {
    EXPECT_EQ(snapshotRoute("a/b c", "p?1"), "/boards/a%2Fb%20c/pages/p%3F1/snapshot");
}

TEST(Routes, RouteUrlKeepsTheRootPathAndTheEncodedSegments) {
    struct Case { QString root; QByteArray expected; };
    // Roots with and without a trailing slash give the same URL; the root with a query and a
    // fragment keeps only its path /x.
    const Case cases[] = {
        {"https://api.example.test/collab", "https://api.example.test/collab/boards/a%2Fb%20c/pages/p/snapshot"},
        {"https://api.example.test/collab/", "https://api.example.test/collab/boards/a%2Fb%20c/pages/p/snapshot"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/boards/a%2Fb%20c/pages/p/snapshot"},
        {"http://127.0.0.1:8080/x?q=1#f", "http://127.0.0.1:8080/x/boards/a%2Fb%20c/pages/p/snapshot"},
    };
    for (const Case& c : cases) {
        const QUrl url = routeUrl(QUrl(c.root), snapshotRoute("a/b c", "p"));
        ASSERT_TRUE(url.isValid()) << c.root.toStdString();
        EXPECT_EQ(url.toEncoded(), c.expected);
        // The encoded slash stays one segment in what goes out on the request line.
        EXPECT_TRUE(url.path(QUrl::FullyEncoded).contains("a%2Fb%20c"));
    }
    // A string with spaces and no scheme is not an absolute root, so the result is invalid.
    EXPECT_FALSE(routeUrl(QUrl("not a root"), "/boards/x").isValid());
    EXPECT_FALSE(routeUrl(QUrl(), "/boards/x").isValid());
}

} // namespace
} // namespace vl::board::proto
