/*
 * Table-driven checks of the name helpers. Each row of kRows goes through givenName for both kinds
 * and through familyName, with SCOPED_TRACE naming the failing input. Further cases cover
 * nameWords, decomposed input and nameInitials.
 */
#include "common/person_names.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using vl::NameKind;

// The expected UTF-8 results for one full name: the adult greeting name, the student greeting name
// and the family name.
struct Row {
    const char* fullName;
    const char* adult;
    const char* student;
    const char* family;
};

// "(Sao Mai)" shows the fallback: removing the parentheses leaves only a space, so the raw words
// "(Sao" and "Mai)" are used. That gives adult "Mai)" and student "(Sao Mai)", since "(Sao" is not
// a gender middle name.
const Row kRows[] = {
    {"Trần Thị Mai (Sao Mai)", "Mai", "Mai", "Trần"},
    {"Ngô Thị Lan", "Lan", "Lan", "Ngô"},
    {"Trần Minh Anh", "Anh", "Minh Anh", "Trần"},
    {"Diệp N.", "Diệp", "Diệp", "Diệp"},
    {"Nguyễn VĂN Nam", "Nam", "Nam", "Nguyễn"},
    {"Lê THỊ Hồng Nhung", "Nhung", "Hồng Nhung", "Lê"},
    {"Phạm Văn", "Văn", "Phạm Văn", "Phạm"},
    {"Trần Minh Anh (Bông", "Anh", "Minh Anh", "Trần"},
    {"Trần Minh (Bông) Anh", "Anh", "Minh Anh", "Trần"},
    {"Trần Minh(Bông)Anh", "Anh", "Minh Anh", "Trần"},
    {"(Mai)", "(Mai)", "(Mai)", "(Mai)"},
    {"(Sao Mai)", "Mai)", "(Sao Mai)", "(Sao"},
    {"  Hoàng \t  Thu\u00a0Hà  ", "Hà", "Thu Hà", "Hoàng"},
    {"Mary J. K.", "Mary", "Mary", "Mary"},
    {"Võ Thanh X. Y", "Y", "X. Y", "Võ"},
    {"An", "An", "An", "An"},
    {"N.", "N.", "N.", "N."},
    {"", "", "", ""},
    {"   ", "", "", ""},
};

TEST(PersonNames, GivenAndFamilyNames) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.fullName);
        const QString name = QString::fromUtf8(row.fullName);
        EXPECT_EQ(vl::givenName(name, NameKind::Adult), QString::fromUtf8(row.adult));
        EXPECT_EQ(vl::givenName(name, NameKind::Student), QString::fromUtf8(row.student));
        EXPECT_EQ(vl::familyName(name), QString::fromUtf8(row.family));
    }
}

TEST(PersonNames, WordsDropParenthesesAndTrailingInitials) {
    EXPECT_EQ(vl::nameWords(QString::fromUtf8("Trần Thị Mai (Sao Mai) B.")),
              QStringList({QString::fromUtf8("Trần"), QString::fromUtf8("Thị"), QStringLiteral("Mai")}));
}

// NFD turns "ị" into a base letter plus a mark, so nameWords must compose it again before "Thị"
// can be recognised and dropped.
TEST(PersonNames, DecomposedGenderMiddleNameIsRecognised) {
    const QString name = QString::fromUtf8("Ngô Thị Lan").normalized(QString::NormalizationForm_D);
    EXPECT_EQ(vl::givenName(name, NameKind::Student), QStringLiteral("Lan"));
}

TEST(PersonNames, Initials) {
    const struct {
        const char* name;
        const char* initials;
    } cases[] = {
        {"Trần Thị Mai", "TM"},
        {"Đặng Văn Ánh", "ĐÁ"},
        {"lê (Sao Mai) hồng", "LH"},
        {"Vy", "V"},
        {"  ", ""},
        {"Nguyễn An N.", "NA"},
    };
    // The streamed name labels a failing case; "Nguyễn An N." drops the initial before the last
    // word is taken.
    for (const auto& c : cases) EXPECT_EQ(vl::nameInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials)) << c.name;
    // A decomposed capital keeps its mark together with the letter.
    EXPECT_EQ(vl::nameInitials(QString::fromUtf8("A\u0301nh Le").normalized(QString::NormalizationForm_D)), QString::fromUtf8("ÁL"));
}

} // namespace
