#include "common/name_order.h"

#include "common/testing/qt_printers.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace {

QStringList utf8List(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* s : items) out.append(QString::fromUtf8(s));
    return out;
}

QStringList sortedBy(QStringList list, bool (*less)(const QString&, const QString&)) {
    std::sort(list.begin(), list.end(), less);
    return list;
}

bool vietnameseLess(const QString& a, const QString& b) { return vl::compareVietnamese(a, b) < 0; }

TEST(NameOrder, NumbersCompareByValue) {
    EXPECT_LT(vl::compareVietnamese(QStringLiteral("3A"), QStringLiteral("10A")), 0);
    EXPECT_GT(vl::compareVietnamese(QStringLiteral("10A"), QStringLiteral("3A")), 0);
    EXPECT_LT(vl::compareVietnamese(QString::fromUtf8("Lớp 2B"), QString::fromUtf8("Lớp 12A")), 0);
    EXPECT_EQ(vl::compareVietnamese(QStringLiteral("10A"), QStringLiteral("10A")), 0);
}

TEST(NameOrder, VietnameseLettersHaveTheirOwnPlaces) {
    // Ă and Â follow A, Đ follows D, Ơ follows Ô follows O, Ư follows U: whole letters, not accents.
    EXPECT_EQ(sortedBy(utf8List({"Ba", "Âu", "Ăn", "Anh", "Đa", "Dz", "Ơn", "Ôm", "Oz", "Ưng", "Uy"}), vietnameseLess),
              utf8List({"Anh", "Ăn", "Âu", "Ba", "Dz", "Đa", "Oz", "Ôm", "Ơn", "Uy", "Ưng"}));
}

TEST(NameOrder, PeopleSortByGivenNameThenFullName) {
    const QStringList people = utf8List({
        "Nguyễn Văn Bình",
        "Trần An",
        "Trần an",
        "Lê Án",
        "Phạm Thị An",
        "Đỗ Thị Mai (Sao Mai)",
        "Học sinh 10",
        "Học sinh 2",
        "Dương Đạt",
        "Vũ Dũng",
    });
    // Tones and case are ignored for the given name, so "Lê Án" stands among the "An"s by its
    // full name; identical letters fall back to the full collation ("an" before "An").
    EXPECT_EQ(sortedBy(people, vl::byGivenNameThenFullName), utf8List({
                  "Học sinh 2",
                  "Học sinh 10",
                  "Lê Án",
                  "Phạm Thị An",
                  "Trần an",
                  "Trần An",
                  "Nguyễn Văn Bình",
                  "Vũ Dũng",
                  "Dương Đạt",
                  "Đỗ Thị Mai (Sao Mai)",
              }));
}

TEST(NameOrder, PeopleOrderIsStrict) {
    const QString a = QString::fromUtf8("Trần An");
    EXPECT_FALSE(vl::byGivenNameThenFullName(a, a));
    // Canonically equivalent spellings still get one repeatable order.
    const QString decomposed = a.normalized(QString::NormalizationForm_D);
    EXPECT_NE(vl::byGivenNameThenFullName(a, decomposed), vl::byGivenNameThenFullName(decomposed, a));
}

TEST(NameOrder, SortsTheSameOnEveryThread) {
    const QStringList people = utf8List({"Vũ Dũng", "Trần An", "Lê Án", "Nguyễn Văn Bình", "Dương Đạt"});
    const QStringList expected = sortedBy(people, vl::byGivenNameThenFullName);
    std::vector<QStringList> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&people, &result] {
            for (int i = 0; i < 50; ++i) result = sortedBy(people, vl::byGivenNameThenFullName);
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& result : results) EXPECT_EQ(result, expected);
}

} // namespace
