/*
 * Checks plain() on composed and decomposed Vietnamese text, and checks that only marks in
 * U+0300..U+036F are removed.
 */
#include "common/plain_text.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// The rows mix upper-case Đ, digits and punctuation to show that case and non-letters pass through
// unchanged.
TEST(PlainText, RemovesVietnameseDiacriticsAndKeepsCase) {
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"Trần Đức", "Tran Duc"},
        {"Đặng Thị Ngọc Huyền", "Dang Thi Ngoc Huyen"},
        {"ĐƯỜNG ĐỜI ƠI", "DUONG DOI OI"},
        {"đường phố Hà Nội", "duong pho Ha Noi"},
        {"Nguyễn Văn Bình, lớp 10A1", "Nguyen Van Binh, lop 10A1"},
        {"Mary Jane 3A", "Mary Jane 3A"},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(vl::plain(QString::fromUtf8(row.in)), QString::fromUtf8(row.out));
    }
}

TEST(PlainText, DecomposedInputGivesTheSameResult) {
    const QString composed = QString::fromUtf8("Nguyễn Thị Hương");
    // NFD input must fold to the same text as the composed form, because plain() decomposes it
    // anyway.
    EXPECT_EQ(vl::plain(composed.normalized(QString::NormalizationForm_D)), QStringLiteral("Nguyen Thi Huong"));
}

TEST(PlainText, OnlyTheCombiningDiacriticBlockIsDropped) {
    // A combining mark outside U+0300..U+036F (here U+20DD, enclosing circle) stays.
    const QString text = QStringLiteral("A") + QChar(0x20DD);
    EXPECT_EQ(vl::plain(text), text);
}

} // namespace
