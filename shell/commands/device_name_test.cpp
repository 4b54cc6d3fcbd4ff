/*
 * Table tests fix how raw names are normalized, especially around the 60-code-point limit with
 * combining marks and non-BMP characters, and how PRETTY_HOSTNAME is unquoted. They also fix how
 * deviceInfo chooses between a computer name and a host name through FixedMachineNames, and what
 * the real system reports.
 */
#include "shell/commands/device_name.h"

#include "common/testing/qt_printers.h"
#include "shell/commands/machine_names.h"
#include "shell/commands/testing/fake_services.h"

#include <gtest/gtest.h>

namespace {

using vl::shell::normalizeDeviceName;

// Plain ASCII runs, where code points, UTF-16 units and graphemes all coincide, make the length
// rows easy to read.
QString a(int n) { return QString(n, QLatin1Char('a')); }

TEST(DeviceName, Normalises) {
    const QString qTilde = QStringLiteral("q") + QChar(0x0303);  // no precomposed form: two code points
    const QString eAcuteDecomposed = QStringLiteral("e") + QChar(0x0301);
    // One code point stored as two UTF-16 units; it tests that the surrogate pair is counted once.
    const QString grin = QString::fromUcs4(U"\U0001F600");
    // The length rows sit at the 60 limit: a(59) + "q" + U+0303 has 61 code points and loses the
    // whole cluster, while a(59) + "e" + U+0301 composes to é and fits at 60.
    const struct {
        const char* what;
        QString raw;
        QString name;
    } rows[] = {
        {"empty", QString(), QStringLiteral("Máy tính")},
        {"only controls and spaces",
         QStringLiteral(" \t\x01\x1f ") + QChar(0x7f) + QChar(0x80) + QChar(0x9f) + QChar(0x85) + QStringLiteral(" \n"),
         QStringLiteral("Máy tính")},
        {"every .local ending goes", QStringLiteral("Bàn GV 3.local.local"), QStringLiteral("Bàn GV 3")},
        {"host name", QStringLiteral("MacBook-Pro-cua-Lan.local"), QStringLiteral("MacBook-Pro-cua-Lan")},
        {"nothing but .local", QStringLiteral(" .local "), QStringLiteral("Máy tính")},
        {"space before .local is trimmed after", QStringLiteral("Phòng Lab .local"), QStringLiteral("Phòng Lab")},
        {".local in the middle stays", QStringLiteral("a.local.b"), QStringLiteral("a.local.b")},
        {"controls inside are skipped", QStringLiteral("Máy\x07 của\x1b cô Lan"), QStringLiteral("Máy của cô Lan")},
        {"decomposed text is composed", QStringLiteral("Ph") + QStringLiteral("o") + QChar(0x0300) + QStringLiteral("ng"),
         QStringLiteral("Phòng")},
        {"61 plain characters", a(61), a(60)},
        {"61 code points ending in a combining sequence: the letter goes with its mark", a(59) + qTilde, a(59)},
        {"60 code points with a combining sequence fit", a(58) + qTilde, a(58) + qTilde},
        {"61 code points that compose to 60", a(59) + eAcuteDecomposed, a(59) + QChar(0x00E9)},
        {"a character outside the BMP counts once", a(59) + grin + grin, a(59) + grin},
        {"the cut is trimmed", a(59) + QStringLiteral(" b"), a(59)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(normalizeDeviceName(row.raw), row.name);
    }
}

// Rows cover both quote styles, an escape in an unquoted value, an escaped quote inside double
// quotes, an empty quoted value, and a commented-out key.
TEST(DeviceName, PrettyHostNameFromMachineInfo) {
    const struct {
        const char* content;
        QString name;  // empty: not there
    } rows[] = {
        {"PRETTY_HOSTNAME=\"Bàn GV 3\"\nCHASSIS=laptop\n", QStringLiteral("Bàn GV 3")},
        {"CHASSIS=vm\nPRETTY_HOSTNAME='Lab \"A\"'\n", QStringLiteral("Lab \"A\"")},
        {"PRETTY_HOSTNAME=Plain\\ Name\n", QStringLiteral("Plain Name")},
        {"PRETTY_HOSTNAME=\"a\\\"b\"", QStringLiteral("a\"b")},
        {"PRETTY_HOSTNAME=\"\"\n", QStringLiteral("")},
        {"# PRETTY_HOSTNAME=x\nCHASSIS=vm\n", QString()},
        {"", QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.content);
        const QString name = vl::shell::prettyHostNameFromMachineInfo(QByteArray(row.content));
        EXPECT_EQ(name, row.name);
    }
}

// The rows show that a computer name of only whitespace falls through to the host name with
// ".local" stripped, and that two empty names give the fallback.
TEST(DeviceInfo, PrefersTheComputerNameAndFallsBackToTheHostName) {
    using vl::shell::testing::FixedMachineNames;
    const struct {
        const char* computer;
        const char* host;
        const char* name;
    } rows[] = {
        {"Bàn GV 3", "lab-07.local", "Bàn GV 3"},
        {"  \n", "lab-07.local", "lab-07"},
        {"", "", "Máy tính"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FixedMachineNames names(QString::fromUtf8(row.computer), QString::fromUtf8(row.host));
        const QJsonObject info = vl::shell::deviceInfo(names, QStringLiteral("linux"));
        EXPECT_EQ(info, (QJsonObject{{QStringLiteral("platform"), QStringLiteral("linux")},
                                     {QStringLiteral("name"), QString::fromUtf8(row.name)}}));
    }
}

TEST(DeviceInfo, ThisBuildNamesItsPlatform) {
#if defined(Q_OS_MACOS)
    // Only macOS and Linux are checked; on other platforms the preprocessor drops the assertion.
    EXPECT_EQ(vl::shell::currentPlatform(), QStringLiteral("macos"));
#elif defined(Q_OS_LINUX)
    EXPECT_EQ(vl::shell::currentPlatform(), QStringLiteral("linux"));
#endif
    // The real machine always yields some name.
    vl::shell::SystemMachineNames names;
    EXPECT_FALSE(vl::shell::deviceInfo(names).value(QStringLiteral("name")).toString().isEmpty());
}

} // namespace
