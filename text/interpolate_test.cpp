/*
 * Tests the placeholder rules of interpolate, placeholderNames and isWellFormedTemplate.
 * Substitution runs as a parameterised suite over Case rows, and each row names its situation in
 * `what` so a failing row can be identified in the output. The other tests use inline tables of
 * inputs and expected results.
 */
#include "text/interpolate.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

struct Case {
    const char* what;
    QString templ;
    QHash<QString, QString> params;
    QString expected;
};

// Parameterised by Case; the INSTANTIATE_TEST_SUITE_P call below supplies the rows.
class InterpolateTest : public ::testing::TestWithParam<Case> {};

TEST_P(InterpolateTest, Substitutes) {
    const Case& c = GetParam();
    EXPECT_EQ(interpolate(c.templ, c.params), c.expected) << c.what;
}

// The rows cover values that themselves contain placeholders, which must not be expanded. They
// also cover unknown names, inner spaces, dotted names, surplus braces, and unclosed or invalid
// braces, all of which are copied unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterpolateTest,
    ::testing::Values(
        Case{"no placeholder", QStringLiteral("Đang lưu…"), {{"name", "An"}}, QStringLiteral("Đang lưu…")},
        Case{"one placeholder", QStringLiteral("Chào {{name}}!"), {{"name", "Lan"}}, QStringLiteral("Chào Lan!")},
        Case{"a value's own placeholder is not expanded", QStringLiteral("{{name}} · {{count}} em"),
             {{"name", "{{count}}"}, {"count", "3"}}, QStringLiteral("{{count}} · 3 em")},
        Case{"a value naming itself does not recurse", QStringLiteral("[{{name}}]"),
             {{"name", "{{name}}"}}, QStringLiteral("[{{name}}]")},
        Case{"repeated placeholder",
             QStringLiteral("{{name}} đang chia sẻ màn hình — bấm “Màn của {{name}}” để xem trước"),
             {{"name", "Minh"}},
             QStringLiteral("Minh đang chia sẻ màn hình — bấm “Màn của Minh” để xem trước")},
        Case{"adjacent placeholders", QStringLiteral("{{a}}{{b}}{{a}}"), {{"a", "x"}, {"b", "y"}},
             QStringLiteral("xyx")},
        Case{"unknown placeholder kept as written", QStringLiteral("{{ who }} và {{name}}"),
             {{"name", "An"}}, QStringLiteral("{{ who }} và An")},
        Case{"spaces inside the braces", QStringLiteral("{{ name }}/{{name  }}"), {{"name", "An"}},
             QStringLiteral("An/An")},
        Case{"empty value", QStringLiteral("a{{x}}b"), {{"x", ""}}, QStringLiteral("ab")},
        Case{"dotted name", QStringLiteral("{{s.name}}"), {{"s.name", "An"}}, QStringLiteral("An")},
        Case{"extra braces around a placeholder", QStringLiteral("{{{name}}}"), {{"name", "An"}},
             QStringLiteral("{An}")},
        Case{"not a placeholder", QStringLiteral("{{}} {{ }} {{1a}} {{a b}} {name}"),
             {{"a", "x"}, {"1a", "y"}}, QStringLiteral("{{}} {{ }} {{1a}} {{a b}} {name}")},
        Case{"unclosed", QStringLiteral("Chào {{name"), {{"name", "An"}}, QStringLiteral("Chào {{name")},
        Case{"value with braces and a following placeholder", QStringLiteral("{{a}}}}{{b}}"),
             {{"a", "{{"}, {"b", "B"}}, QStringLiteral("{{}}B")}));

// The QVariantMap overload shows each value through QVariant::toString, so 21 and 1.5 appear as
// "21" and "1.5". A string value that holds a placeholder still stays literal.
TEST(Interpolate, VariantValuesAreShownAsText) {
    const QVariantMap params{{"count", 21}, {"name", QStringLiteral("{{count}}")}, {"ratio", 1.5}};
    EXPECT_EQ(interpolate(QStringLiteral("{{name}}: {{count}} em, {{ratio}}"), params),
              QStringLiteral("{{count}}: 21 em, 1.5"));
}

// The later "{{b}}" is not listed again, and neither "{{}}" nor the unclosed "{{c" yields a name.
TEST(PlaceholderNames, InOrderOfFirstAppearanceEachOnce) {
    EXPECT_EQ(placeholderNames(QStringLiteral("{{ b }} {{a}} {{b}} {{}} {{c")),
              (QStringList{"b", "a"}));
    EXPECT_TRUE(placeholderNames(QStringLiteral("Đóng")).isEmpty());
}

// Single braces, a lone "}" and the empty string all pass, because only the pairs "{{" and "}}"
// are checked.
TEST(WellFormedTemplate, AcceptsPlaceholdersAndPlainBraces) {
    for (const QString& templ : {QStringLiteral(""), QStringLiteral("Đóng"), QStringLiteral("{{a}}{{ b }}"),
                                 QStringLiteral("{x} }"), QStringLiteral("{{s18.today}} — {{count}}")}) {
        QString problem;
        EXPECT_TRUE(isWellFormedTemplate(templ, &problem)) << templ.toStdString() << ": "
                                                           << problem.toStdString();
    }
}

// Each expected offset is the index where the bad pair starts. For "{{a}}}}", the placeholder ends
// at 5 and the stray "}}" begins there.
TEST(WellFormedTemplate, RejectsBrokenBracesWithTheOffset) {
    const struct {
        QString templ;
        const char* offset;
    } cases[] = {
        {QStringLiteral("Chào {{name"), "offset 5"},
        {QStringLiteral("Chào {{name}"), "offset 5"},
        {QStringLiteral("{{}}"), "offset 0"},
        {QStringLiteral("{{1x}}"), "offset 0"},
        {QStringLiteral("a }} b"), "offset 2"},
        {QStringLiteral("{{a}}}}"), "offset 5"},
    };
    // The problem text is checked only by substring, so its wording can change as long as the
    // offset stays in it.
    for (const auto& c : cases) {
        QString problem;
        EXPECT_FALSE(isWellFormedTemplate(c.templ, &problem)) << c.templ.toStdString();
        EXPECT_TRUE(problem.contains(QLatin1String(c.offset)))
            << c.templ.toStdString() << ": " << problem.toStdString();
    }
}

} // namespace
} // namespace vl
