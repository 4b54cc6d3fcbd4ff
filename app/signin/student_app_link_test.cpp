/*
 * Table tests of studentAppLink, one row per school code and returnTo, plus a list of near-miss
 * URLs that isStudentAppLink must refuse; SCOPED_TRACE names the failing row.
 */
#include "app/signin/student_app_link.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::signin {
namespace {

TEST(StudentAppLink, BuiltOnlyForASubjectLinkAndAValidCode) {
    struct Case {
        const char* code;
        std::optional<QString> returnTo;
        std::optional<QString> link;
    };
    // Rows cover upper case folded to lower, a dropped trailing slash, a dropped query and
    // fragment, a missing returnTo, another route, a dash-led slug, an encoded slash, a
    // 129-character slug (one past the limit), and an empty or dash-led school code.
    const Case cases[] = {
        {"thcs-ngoc-lam", QString("/l/toan-6a"), QString("velinora://thcs-ngoc-lam/edu/l/toan-6a")},
        {"demo", QString("/l/3A/"), QString("velinora://demo/edu/l/3a")},
        {"demo", QString("/l/3a?from=mail#top"), QString("velinora://demo/edu/l/3a")},
        {"demo", std::nullopt, std::nullopt},
        {"demo", QString("/lop/abc"), std::nullopt},
        {"demo", QString("/l/-bad"), std::nullopt},
        {"demo", QString("/l/a%2Fb"), std::nullopt},
        {"demo", QString("/l/") + QString(129, 'a'), std::nullopt},
        {"", QString("/l/3a"), std::nullopt},
        {"-demo", QString("/l/3a"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returnTo.value_or("(none)").toStdString());
        EXPECT_EQ(studentAppLink(c.code, c.returnTo), c.link);
    }
}

TEST(StudentAppLink, TheOpenerAcceptsOnlyThatForm) {
    EXPECT_TRUE(isStudentAppLink("velinora://demo/edu/l/3a"));
    // Each URL differs from the accepted form in one way: scheme, query, trailing slash, path
    // shape, leading dash, letter case, trailing space or a dot segment.
    for (const char* url : {"https://demo/edu/l/3a", "velinora://demo/edu/l/3a?x=1", "velinora://demo/edu/l/3a/",
                            "velinora://j/abc", "velinora://-demo/edu/l/3a", "velinora://demo/edu/l/-3a",
                            "VELINORA://demo/edu/l/3a", "velinora://demo/edu/l/3a ", "velinora://demo/../l/3a"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(isStudentAppLink(url));
    }
}

} // namespace
} // namespace vl::signin
