/*
 * Checks the asset-path resolver case by case against a production-style and a local endpoint, and
 * checks the school address format.
 */
#include "app/bridge/addresses.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::bridge {
namespace {

TEST(Addresses, AssetPathsResolveAgainstTheGraphqlEndpoint) {
    const QString prod = "https://api.velinora.test/ostrel-conf-bff-school/graphql";
    const QString dev = "http://127.0.0.1:58081/edu/graphql";
    struct Case {
        const char* name;
        QString path;
        QString base;
        QString expected;
    };
    // resolved() replaces the endpoint's whole path, so "/ostrel-conf-bff-school/graphql" drops
    // out and only the scheme, host and port remain, as the school logo case shows.
    const Case cases[] = {
        {"null", QString(), prod, QString()},
        {"empty", QStringLiteral(""), prod, QString()},
        {"school logo", "/edu/school-logo/thpt-a?v=3", prod, "https://api.velinora.test/edu/school-logo/thpt-a?v=3"},
        {"keeps the port", "/edu/school-logo/a", dev, "http://127.0.0.1:58081/edu/school-logo/a"},
        {"absolute URL unchanged", "https://cdn.velinora.test/x.png", prod, "https://cdn.velinora.test/x.png"},
        {"relative path unchanged", "logo.png", prod, "logo.png"},
        {"spaces are encoded", "/edu/a b", prod, "https://api.velinora.test/edu/a%20b"},
        {"unusable endpoint: unchanged", "/edu/x", "not a url", "/edu/x"},
        {"another host is not a server path", "//evil.example/x.png", prod, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString got = bffAssetUrl(c.path, c.base);
        EXPECT_EQ(got, c.expected);
        // QString compares an empty string equal to a null one, so isNull is checked separately to
        // hold the header's null-versus-empty contract.
        EXPECT_EQ(got.isNull(), c.expected.isNull());
    }
}

TEST(Addresses, SchoolWebAddressIsCodeDotDomain) {
    EXPECT_EQ(schoolWebAddress("thpt-a", "velinora.test"), "thpt-a.velinora.test");
    // The build domain only needs to be non-empty, since it comes from a build setting or from the
    // fallback.
    EXPECT_FALSE(buildPublicDomain().isEmpty());
}

} // namespace
} // namespace vl::bridge
