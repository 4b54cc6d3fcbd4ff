/*
 * Pins the z-order key format and its ordering with fake clocks and counters started at chosen
 * values. Covers base-36 padding, time-plus-counter keys, counter wrap, lifting above existing
 * keys, runs of keys on top and below, and draw order.
 */
#include "board/model/z_order.h"

#include "common/testing/fake_time.h"

#include <gtest/gtest.h>

namespace vl::board {
namespace {

using vl::testing::FakeClock;

TEST(ZOrder, Base36Padding)
{
    const std::tuple<std::uint64_t, int, const char*> cases[] = {
        {0, 2, "00"}, {35, 2, "0z"}, {36, 2, "10"}, {1295, 2, "zz"}, {1296, 2, "100"}, {1790000000000, 9, "0mubbs7i8"}};
    for (const auto& [value, width, expected] : cases)
        EXPECT_EQ(toBase36(value, width), QString::fromLatin1(expected)) << value;
}

TEST(ZOrder, KeyOnTopIsTimeThenCounter)
{
    FakeClock clock(1'790'000'000'000);
    ZKeyCounter counter(37);
    // Counter 37 is "11" in base 36, appended to the 9-character time; the next take gives "12".
    EXPECT_EQ(keyOnTop({}, clock, counter), QStringLiteral("0mubbs7i811"));
    EXPECT_EQ(keyOnTop({}, clock, counter), QStringLiteral("0mubbs7i812"));
}

TEST(ZOrder, CounterWrapsModulo1296)
{
    ZKeyCounter counter(1295);
    EXPECT_EQ(counter.take(), 1295);
    EXPECT_EQ(counter.take(), 0);
}

TEST(ZOrder, SameMillisecondStillSortsAbove)
{
    FakeClock clock;
    ZKeyCounter counter;
    QStringList keys;
    // The clock never advances here, so after 1296 keys the counter returns to "00". Only the ≥
    // check against earlier keys keeps the sequence rising.
    for (int i = 0; i < 1300; ++i) { // wraps the counter within one millisecond
        const QString key = keyOnTop(keys, clock, counter);
        ASSERT_TRUE(keys.isEmpty() || key > keys.back()) << i << " " << key.toStdString();
        keys.push_back(key);
    }
}

TEST(ZOrder, ExistingKeyAtOrAboveGetsZSuffix)
{
    FakeClock clock(1'790'000'000'000);
    ZKeyCounter counter;
    const QString future = QStringLiteral("0zzzzzzzz00");
    // Only the key beyond the time range forces a suffix; "0a" and "00" already sort below the new
    // key.
    const QString key = keyOnTop({QStringLiteral("0a"), future, QStringLiteral("00")}, clock, counter);
    EXPECT_EQ(key, future + QLatin1Char('z'));
    // A key equal to the new one counts as "≥".
    ZKeyCounter again;
    EXPECT_EQ(keyOnTop({QStringLiteral("0mubbs7i800")}, clock, again), QStringLiteral("0mubbs7i800z"));
}

TEST(ZOrder, NKeysOnTopAscend)
{
    FakeClock clock;
    // Starting at 1294 yields "zy" and "zz", then the wrap to "00" and "01" for the third and
    // fourth keys.
    ZKeyCounter counter(1294);
    const QStringList keys = keysOnTop(4, {}, clock, counter);
    ASSERT_EQ(keys.size(), 4);
    for (int i = 1; i < keys.size(); ++i)
        EXPECT_GT(keys[i], keys[i - 1]) << i;
    // The counter wrapped after "zz": the key is the previous one with "1" appended.
    EXPECT_EQ(keys[2], keys[1] + QLatin1Char('1'));
}

TEST(ZOrder, KeysBelowEverything)
{
    FakeClock clock;
    ZKeyCounter counter;
    struct Case {
        QStringList page;
        int n;
        QStringList expected;
    };
    // The smallest key "0mabcdefg12" keeps one leading "0" and adds another, so n = 1 gives "00" +
    // "01". "001" gives the prefix "000". The last case checks only count and ordering.
    const Case cases[] = {
        {{QStringLiteral("0mabcdefg12"), QStringLiteral("0mabcdefg13")}, 1, {QStringLiteral("0001")}},
        {{QStringLiteral("0mabcdefg12")}, 2, {QStringLiteral("0001"), QStringLiteral("0002")}},
        {{QStringLiteral("001")}, 1, {QStringLiteral("00001")}},
        {{QStringLiteral("m")}, 1296, {}},
    };
    for (const Case& c : cases) {
        const QStringList keys = keysBelow(c.n, c.page, clock, counter);
        ASSERT_EQ(keys.size(), c.n);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(keys.mid(0, c.expected.size()), c.expected);
        }
        for (const QString& key : keys) {
            // Every new key must sort below every existing key.
            for (const QString& existing : c.page)
                EXPECT_LT(key, existing);
        }
    }
    // 1,296 keys need 3 digits: ⌈log36(1297)⌉ = 3.
    EXPECT_EQ(keysBelow(1296, {QStringLiteral("m")}, clock, counter).back(), QStringLiteral("0100"));
    // 1,295 keys still fit in 2 digits because 36² = 1296 ≥ 1295 + 1, so the last is "0" + "zz".
    EXPECT_EQ(keysBelow(1295, {QStringLiteral("m")}, clock, counter).back(), QStringLiteral("0zz"));
}

TEST(ZOrder, KeysBelowOnEmptyPageAreKeysOnTop)
{
    FakeClock clock(1'790'000'000'000);
    ZKeyCounter counter;
    // On an empty page the keys come from keysOnTop, so the fake time and counter value 0 appear.
    EXPECT_EQ(keysBelow(1, {}, clock, counter), QStringList{QStringLiteral("0mubbs7i800")});
}

TEST(ZOrder, DrawOrderByKeyThenId)
{
    std::map<QString, BObject> objects;
    // The map iterates a, b, c by id; the draw order c, a, b shows that zKey decides first and id
    // breaks the k1 tie.
    objects[QStringLiteral("b")] = BObject{QStringLiteral("b"), ObjectType::Stroke, {}, QStringLiteral("k1"), {}};
    objects[QStringLiteral("a")] = BObject{QStringLiteral("a"), ObjectType::Stroke, {}, QStringLiteral("k1"), {}};
    objects[QStringLiteral("c")] = BObject{QStringLiteral("c"), ObjectType::Stroke, {}, QStringLiteral("k0"), {}};
    const auto ordered = inZOrder(objects);
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0]->id, QStringLiteral("c"));
    EXPECT_EQ(ordered[1]->id, QStringLiteral("a"));
    EXPECT_EQ(ordered[2]->id, QStringLiteral("b"));
}

} // namespace
} // namespace vl::board
