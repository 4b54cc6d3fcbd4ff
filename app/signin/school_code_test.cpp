/*
 * Tests how typed school codes are normalised and checked for form, and which field state
 * codeStateOf gives for each kind of lookup answer.
 */
#include "app/signin/school_code.h"

#include <gtest/gtest.h>

namespace vl::signin {
namespace {

TEST(SchoolCode, NormalisesAndChecksTheForm) {
    struct Case {
        const char* typed;
        const char* normalised;
        bool valid;
    };
    // From these cases, normalising trims and lower-cases but leaves inner spaces and other
    // characters in place; the form check then refuses a hyphen at either end, spaces,
    // underscores, letters with diacritics and the empty code.
    const Case cases[] = {
        {"  Demo ", "demo", true},
        {"thcs-ngoc-lam", "thcs-ngoc-lam", true},
        {"a", "a", true},
        {"9", "9", true},
        {"-demo", "-demo", false},
        {"demo-", "demo-", false},
        {"de mo", "de mo", false},
        {"trường", "trường", false},
        {"de_mo", "de_mo", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString code = normalizeSchoolCode(QString::fromUtf8(c.typed));
        EXPECT_EQ(code, QString::fromUtf8(c.normalised));
        EXPECT_EQ(isValidSchoolCode(code), c.valid);
    }
    // 63 characters are accepted and 64 refused, so the longest valid code has 63 characters.
    EXPECT_TRUE(isValidSchoolCode(QString(63, u'a')));
    EXPECT_FALSE(isValidSchoolCode(QString(64, u'a')));
}

TEST(SchoolCode, StateFollowsTheLookup) {
    CodeLookup found{CodeLookup::Kind::Found, "Trường Demo", {}, false};
    CodeLookup missing{CodeLookup::Kind::Missing, {}, {}, false};
    CodeLookup offline{CodeLookup::Kind::Offline, {}, {}, false};
    // This answer has retry set, showing that only the kind, not retry, decides the state.
    CodeLookup broken{CodeLookup::Kind::ServerError, {}, {}, true};
    EXPECT_EQ(codeStateOf("", nullptr), CodeState::Idle);
    // "-x" fails the form check, so it is Bad before any lookup is made.
    EXPECT_EQ(codeStateOf("-x", nullptr), CodeState::Bad);
    EXPECT_EQ(codeStateOf("demo", nullptr), CodeState::Sending);
    EXPECT_EQ(codeStateOf("demo", &found), CodeState::Ok);
    EXPECT_EQ(codeStateOf("demo", &missing), CodeState::Bad);
    EXPECT_EQ(codeStateOf("demo", &offline), CodeState::Offline);
    EXPECT_EQ(codeStateOf("demo", &broken), CodeState::ServerError);
}

} // namespace
} // namespace vl::signin
