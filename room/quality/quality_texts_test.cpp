/*
 * Checks that each quality key exists in the Vietnamese room table and reads the expected words in
 * Vietnamese and English, then reads one label through netLabel.
 */
#include "room/quality/quality_texts.h"

#include "common/testing/qt_printers.h"
#include "text/tables.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

TEST(QualityTexts, LabelsAndNoticesInBothLanguages) {
    const struct {
        QString key;
        const char* vi;
        const char* en;
    } cases[] = {
        {netLabelKey(NetLevel::Good), "Mạng tốt", "Good network"},
        {netLabelKey(NetLevel::Medium), "Mạng trung bình", "Fair network"},
        {netLabelKey(NetLevel::Weak), "Mạng yếu", "Weak network"},
        {netLabelKey(std::nullopt), "Đang đo…", "Measuring…"},
        {kAudioOnlyKey, "Chỉ còn tiếng", "Audio only"},
        {kWeakToastKey, "Mạng yếu — tạm tắt hình để giữ tiếng", "Weak network — video paused to keep sound"},
    };
    for (const auto& c : cases) {
        // ASSERT stops the test at the first missing key, before its texts are compared; only the
        // Vietnamese table is checked for presence.
        ASSERT_TRUE(roomTable(Language::VI).has(c.key)) << c.key.toStdString();
        EXPECT_EQ(roomTable(Language::VI).t(c.key), QString::fromUtf8(c.vi));
        EXPECT_EQ(roomTable(Language::EN).t(c.key), QString::fromUtf8(c.en));
    }
    EXPECT_EQ(netLabel(roomTable(Language::EN), NetLevel::Medium), QStringLiteral("Fair network"));
}

} // namespace
} // namespace vl::room
