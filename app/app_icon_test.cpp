/*
 * Checks that each listed size is embedded as a PNG of exactly that size with a visible centre
 * pixel, that the SVG is embedded, and that the built icon offers 32×32.
 */
#include "app/app_icon.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(AppIcon, EverySizeIsEmbeddedAsAPngOfThatSize) {
    for (int size : appIconSizes()) {
        const QString path = QStringLiteral(":/velinora/icon/velinora-%1.png").arg(size);
        QImage image(path);
        ASSERT_FALSE(image.isNull()) << qPrintable(path);
        EXPECT_EQ(image.size(), QSize(size, size)) << qPrintable(path);
        // The mark is drawn: the centre is not transparent.
        EXPECT_GT(qAlpha(image.pixel(size / 2, size / 2)), 0) << qPrintable(path);
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/velinora/icon/velinora.svg")));
    const QIcon icon = appIcon();
    EXPECT_FALSE(icon.isNull());
    // 32 is one of the listed PNG sizes, so the icon must report it.
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
}

} // namespace
} // namespace vl
