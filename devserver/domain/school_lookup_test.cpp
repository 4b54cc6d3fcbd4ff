/*
 * Tests the code rules and both lookups: codes are checked after normalising, and a host resolves
 * only through a dotted name whose first label is a stored school's code.
 */
#include "devserver/domain/school_lookup.h"

#include <gtest/gtest.h>

namespace vl::dev {
namespace {

TEST(SchoolLookup, CodesAreNormalisedAndChecked) {
    struct Row {
        const char* code;
        bool valid;
    } rows[] = {{"demo", true}, {"a", true}, {"th-velinora-1", true}, {"-demo", false}, {"demo-", false},
                {"dé", false},  {"", false}, {"de mo", false}};
    for (const Row& r : rows) EXPECT_EQ(isValidSchoolCode(QString::fromUtf8(r.code)), r.valid) << r.code;
    // 63 characters pass and 64 fail, which pins the length bound.
    EXPECT_TRUE(isValidSchoolCode(QString(63, u'a')));
    EXPECT_FALSE(isValidSchoolCode(QString(64, u'a')));
    EXPECT_EQ(normalizeSchoolCode("  DeMo "), "demo");
}

TEST(SchoolLookup, ByCodeAndByHost) {
    SchoolStore store;
    ASSERT_TRUE(store.addSchool({"demo", "Trường Demo", {}, {}, {}}));
    EXPECT_NE(schoolByCode(store, " DEMO "), nullptr);
    EXPECT_EQ(schoolByCode(store, "other"), nullptr);
    EXPECT_NE(schoolByHost(store, "demo.velinora.vn"), nullptr);
    EXPECT_NE(schoolByHost(store, "Demo.velinora.vn:8443"), nullptr);
    // An IPv4 host has dots, but its first label "127" names no stored school, so nothing is
    // found.
    EXPECT_EQ(schoolByHost(store, "127.0.0.1:58081"), nullptr);
    EXPECT_EQ(schoolByHost(store, "localhost"), nullptr);
    EXPECT_EQ(schoolByHost(store, "[::1]:58081"), nullptr);
}

} // namespace
} // namespace vl::dev
