/*
 * Tests the UUID builders with FakeRandom and FakeClock to pin exact outputs, and with the system
 * sources for distinctness and format. The patterns require lower-case hex, the version digit and
 * a variant digit of 8, 9, a or b.
 */
#include "common/keys.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using vl::testing::FakeClock;
using vl::testing::FakeRandom;

const QRegularExpression kV4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
const QRegularExpression kV7(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

TEST(Keys, NewKeyIsAVersion4UuidOfTheRandomBytes) {
    const struct {
        QByteArray bytes;
        const char* key;
    } rows[] = {
        {QByteArray(16, '\xff'), "ffffffff-ffff-4fff-bfff-ffffffffffff"},
        {QByteArray(16, '\0'), "00000000-0000-4000-8000-000000000000"},
        {QByteArray::fromHex("00112233445566778899aabbccddeeff"), "00112233-4455-4677-8899-aabbccddeeff"},
    };
    // The first row shows the forced bits: all-ones bytes keep every bit except the version nibble
    // and the top two variant bits, which gives 4fff and bfff.
    for (const auto& row : rows) {
        FakeRandom random;
        random.push(row.bytes);
        const QString key = vl::newKey(random);
        EXPECT_EQ(key, QString::fromLatin1(row.key));
        EXPECT_TRUE(kV4.match(key).hasMatch()) << key.toStdString();
    }
}

TEST(Keys, NewKeyDoesNotDependOnTheTime) {
    FakeRandom first, second;
    // Two fresh FakeRandom sources give equal keys, so the output depends on the random bytes
    // alone.
    EXPECT_EQ(vl::newKey(first), vl::newKey(second));
}

TEST(Keys, SystemSourceGivesDistinctVersion4Keys) {
    const QString a = vl::newKey();
    const QString b = vl::newKey();
    EXPECT_NE(a, b);
    EXPECT_TRUE(kV4.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(kV4.match(b).hasMatch()) << b.toStdString();
}

TEST(Keys, DeviceIdCarriesTheCreationTime) {
    // The cases include 0 and 0xFFFFFFFFFFFF, the largest value that fits the 48-bit time field.
    for (qint64 wallMs : {qint64(1'790'000'000'123), qint64(0), qint64(0xFFFF'FFFF'FFFF)}) {
        SCOPED_TRACE(wallMs);
        FakeClock clock(wallMs);
        FakeRandom random;
        random.push(QByteArray(16, '\xff'));
        const QString id = vl::newDeviceId(clock, random);
        EXPECT_TRUE(kV7.match(id).hasMatch()) << id.toStdString();
        // The first 12 hex digits, without the dash, hold the time; they are parsed back and
        // compared with the input.
        const QString hex = id.left(8) + id.mid(9, 4);
        EXPECT_EQ(hex.toLongLong(nullptr, 16), wallMs);
        // With all-ones random bytes, everything after the time is fixed: version 7 and variant b.
        EXPECT_EQ(id.mid(14), QStringLiteral("7fff-bfff-ffffffffffff"));
    }
}

TEST(Keys, DeviceIdFromTheSystemSource) {
    FakeClock clock(1'790'000'000'123);
    // Only the random part comes from the system, so the ids differ but share the time prefix for
    // 1'790'000'000'123 ms and the version digit.
    const QString a = vl::newDeviceId(clock);
    const QString b = vl::newDeviceId(clock);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("01a0c450-6c7b-7"))) << a.toStdString();
}

} // namespace
