/*
 * Checks that the environment sets reduced motion only when a settings object is built, and that
 * each setter signals once per real change.
 */
#include "app/ui/ui_settings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vl::ui {
namespace {

TEST(UiSettings, ReducedMotionFollowsTheEnvironmentAtStart) {
    const struct {
        const char* value;
        bool reduced;
    } cases[] = {{"1", true}, {"true", true}, {"0", false}, {"", false}, {"yes please", false}};
    for (const auto& c : cases) {
        qputenv("VELINORA_REDUCED_MOTION", c.value);
        UiSettings settings(nullptr);
        EXPECT_EQ(settings.reducedMotion(), c.reduced) << c.value;
    }
    // With the variable removed, a new object starts with reduced motion off.
    qunsetenv("VELINORA_REDUCED_MOTION");
    EXPECT_FALSE(UiSettings(nullptr).reducedMotion());
}

TEST(UiSettings, ChangesAreAnnouncedOnce) {
    UiSettings settings(nullptr);
    QSignalSpy motion(&settings, &UiSettings::reducedMotionChanged);
    settings.setReducedMotion(true);
    // Setting the same value a second time emits nothing, so the spy still counts one.
    settings.setReducedMotion(true);
    EXPECT_EQ(motion.count(), 1);

    QSignalSpy family(&settings, &UiSettings::fontFamilyChanged);
    EXPECT_EQ(settings.fontFamily(), QStringLiteral("Inter"));
    settings.setFontFamily(QString());  // a failed font load keeps the name
    EXPECT_EQ(family.count(), 0);
    settings.setFontFamily(QStringLiteral("Be Vietnam Pro"));
    EXPECT_EQ(family.count(), 1);
}

} // namespace
} // namespace vl::ui
