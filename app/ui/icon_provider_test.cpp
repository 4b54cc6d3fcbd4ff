/*
 * Tests the icon provider against the real embedded icons: the expected names exist, every SVG
 * uses the 1.75 stroke, rendering honours colour and size, bad ids give null images, and huge
 * sizes are capped. One test checks loadFonts. inkOf judges colour by scanning every nearly opaque
 * pixel.
 */
#include "app/ui/icon_provider.h"
#include "app/ui/ui_settings.h"
#include "app/ui/ui_setup.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

namespace vl::ui {
namespace {

// Counts pixels that carry some ink, and whether all of them have the given hue.
struct Ink {
    int pixels = 0;
    bool allOfColour = true;
};

Ink inkOf(const QImage& image, QColor colour) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Faint edge pixels are skipped; only pixels with alpha 200 or more count as ink.
            if (pixel.alpha() < 200) continue;
            ++ink.pixels;
            // Each channel may differ by up to 8 before the pixel counts as another colour.
            if (qAbs(pixel.red() - colour.red()) > 8 || qAbs(pixel.green() - colour.green()) > 8 ||
                qAbs(pixel.blue() - colour.blue()) > 8)
                ink.allOfColour = false;
        }
    }
    return ink;
}

TEST(IconProvider, EmbedsTheKitIconsWithTheThinnerStroke) {
    const QStringList& names = IconImageProvider::iconNames();
    for (const char* expected : {"check", "x", "triangle-alert", "info", "circle-alert", "loader",
                                 "chevron-right", "log-out", "refresh-cw", "wifi-off", "bell",
                                 "calendar", "users", "search", "eye", "eye-off"})
        EXPECT_TRUE(names.contains(QLatin1String(expected))) << expected;
    for (const QString& name : names) {
        const QByteArray svg = IconImageProvider::iconSource(name);
        // Both checks run on each icon, so an icon with any 2-wide stroke fails even if it also
        // has a 1.75 stroke.
        EXPECT_TRUE(svg.contains("stroke-width=\"1.75\"")) << qPrintable(name);
        EXPECT_FALSE(svg.contains("stroke-width=\"2\"")) << qPrintable(name);
    }
}

TEST(IconProvider, RendersInTheRequestedColourAndSize) {
    IconImageProvider provider;
    QSize size;
    // %23 is the encoded '#', so the colour is #BC2E29; the size comes back through the out
    // parameter.
    const QImage image = provider.requestImage(QStringLiteral("check?color=%23BC2E29"), &size, QSize(48, 48));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(size, QSize(48, 48));
    const Ink ink = inkOf(image, QColor(0xBC, 0x2E, 0x29));
    // Requiring more than 20 pixels keeps a nearly empty render from passing allOfColour
    // trivially.
    EXPECT_GT(ink.pixels, 20);
    EXPECT_TRUE(ink.allOfColour);

    // A literal '#', only one dimension requested, and no colour (ink) are all accepted.
    EXPECT_EQ(provider.requestImage(QStringLiteral("bell?color=#2447c9"), &size, QSize(0, 32)).size(), QSize(32, 32));
    // An invalid requested size falls back to 24 × 24, and a missing colour falls back to the
    // default ink.
    const QImage defaultInk = provider.requestImage(QStringLiteral("info"), &size, QSize());
    EXPECT_EQ(defaultInk.size(), QSize(24, 24));
    EXPECT_TRUE(inkOf(defaultInk, QColor(0x1C, 0x19, 0x39)).allOfColour);
}

TEST(IconProvider, EveryEmbeddedIconRenders) {
    for (const QString& name : IconImageProvider::iconNames()) {
        const QImage image = IconImageProvider::render(name, QStringLiteral("#1C1939"), QSize(24, 24));
        EXPECT_GT(inkOf(image, QColor(0x1C, 0x19, 0x39)).pixels, 0) << qPrintable(name);
    }
}

TEST(IconProvider, BadInputGivesAnEmptyImage) {
    IconImageProvider provider;
    // Covers names outside the list, including paths, a file name and a different case, and
    // colours that are not exactly '#' plus six hex digits, including an empty value.
    const char* ids[] = {
        "no-such-icon?color=%23000000",
        "../icons/check?color=%23000000",
        "check.svg",
        ":/velinora/ui/icons/check",
        "/etc/passwd",
        "CHECK",
        "",
        "check?color=red",
        "check?color=%23FFF",
        "check?color=%23GGGGGG",
        "check?color=%2300000000",
        "check?color=",
    };
    for (const char* id : ids) {
        // Starting from 1 × 1 shows that requestImage overwrites the size even on failure.
        QSize size(1, 1);
        EXPECT_TRUE(provider.requestImage(QString::fromLatin1(id), &size, QSize(24, 24)).isNull()) << id;
        EXPECT_TRUE(size.isEmpty()) << id;
    }
}

TEST(IconProvider, HugeRequestsAreCapped) {
    const QImage image = IconImageProvider::render(QStringLiteral("check"), QStringLiteral("#000000"), QSize(100000, 100000));
    // 100000 on each side is clamped to kMaxSize.
    EXPECT_EQ(image.size(), QSize(512, 512));
}

TEST(Fonts, LoadsTheEmbeddedInterFaces) {
    const QString family = loadFonts();
    EXPECT_EQ(family, QStringLiteral("Inter"));
    // The static in loadFonts is initialised once, so a second call returns the same family.
    EXPECT_EQ(loadFonts(), family);  // once per process
    EXPECT_EQ(UiSettings::instance().fontFamily(), family);
    const QStringList styles = QFontDatabase::styles(family);
    for (const char* style : {"Regular", "Semi Bold", "Bold"})
        EXPECT_TRUE(styles.contains(QLatin1String(style))) << qPrintable(styles.join(u','));
}

} // namespace
} // namespace vl::ui
