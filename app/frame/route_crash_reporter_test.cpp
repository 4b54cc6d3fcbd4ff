/*
 * Checks the crash line format and the reporter's state. A report sets crashed once per path,
 * follow clears it only for another path, and guard turns thrown exceptions into reports. Log
 * captures Qt messages for the length of each test.
 */
#include "app/frame/route_crash_reporter.h"

#include "common/testing/qt_printers.h"

#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace vl::frame;

namespace {

// Collects the log lines written while it lives.
class Log {
public:
    // The shared list is cleared first so lines from an earlier test do not leak in. The lambda
    // has no captures, so it converts to QtMessageHandler and must reach the list through the
    // static function.
    Log() {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            lines().append(text);
        });
    }
    // Puts back the handler that was installed before, so Qt messages after the test are handled
    // as they were.
    ~Log() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList list;
        return list;
    }

private:
    QtMessageHandler previous_;
};

} // namespace

TEST(RouteCrashLog, Line) {
    struct Case { const char* address; const char* error; const char* line; };
    const Case cases[] = {
        {"/lop/abc", "TypeError: x is undefined", "[route-crash] /lop/abc: TypeError: x is undefined"},
        // Search texts and fragments stay out of the log.
        {"/class/s1/session/x/review?q=Tr%E1%BA%A7n#top", "boom", "[route-crash] /class/s1/session/x/review: boom"},
        // A join token is never written.
        {"/j/AbCdEfGh12345678_-", "boom", "[route-crash] /j/…: boom"},
        {"/j", "boom", "[route-crash] /j: boom"},
        // One line, whatever the error carries.
        {"/", "qrc:/Main.qml:12: error\n  qrc:/Other.qml:3: more\r\n", "[route-crash] /: qrc:/Main.qml:12: error qrc:/Other.qml:3: more"},
        {"/", "", "[route-crash] /: the screen could not be created"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crashLogLine(QString::fromUtf8(c.address), QString::fromUtf8(c.error)), QString::fromUtf8(c.line))
            << c.address;
}

TEST(RouteCrashLog, LongErrorsAreCut) {
    // 500 kept characters, plus the ellipsis and the 17-character "[route-crash] /: " prefix, come
    // to 518, which is under 600.
    const QString line = crashLogLine(QStringLiteral("/"), QString(5000, u'x'));
    EXPECT_LT(line.size(), 600);
    EXPECT_TRUE(line.endsWith(u'…'));
}

TEST(RouteCrashReporter, ReportShowsTheCrashAndLogsIt) {
    Log log;
    RouteCrashReporter reporter;
    QSignalSpy changed(&reporter, &RouteCrashReporter::crashedChanged);
    EXPECT_FALSE(reporter.crashed());

    reporter.report(QStringLiteral("/lop/abc"), QStringLiteral("the screen could not be created"));
    EXPECT_TRUE(reporter.crashed());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Log::lines(), QStringList{QStringLiteral("[route-crash] /lop/abc: the screen could not be created")});

    // Each failure is logged; the state stays.
    reporter.report(QStringLiteral("/lop/abc?tab=1"), QStringLiteral("again"));
    // The path is the same with a different query, so a second line is logged but crashedChanged
    // does not fire again.
    EXPECT_EQ(Log::lines().size(), 2);
    EXPECT_EQ(changed.count(), 1);
}

TEST(RouteCrashReporter, AnotherPathLeavesTheCrashBehind) {
    Log log;
    RouteCrashReporter reporter;
    reporter.follow(QStringLiteral("/"));  // nothing crashed: nothing changes
    EXPECT_FALSE(reporter.crashed());

    reporter.report(QStringLiteral("/lop/abc"), QStringLiteral("boom"));
    reporter.follow(QStringLiteral("/lop/abc?x=1"));  // same route, other search: still broken
    EXPECT_TRUE(reporter.crashed());
    reporter.follow(QStringLiteral("/dang-nhap"));  // e.g. the session was lost meanwhile
    EXPECT_FALSE(reporter.crashed());
}

TEST(RouteCrashReporter, GuardReportsWhatTheBuilderThrows) {
    Log log;
    RouteCrashReporter reporter;
    bool built = false;
    // A builder that returns normally gives true and leaves no crash and no log line.
    EXPECT_TRUE(reporter.guard(QStringLiteral("/dang-nhap"), [&] { built = true; }));
    EXPECT_TRUE(built);
    EXPECT_FALSE(reporter.crashed());
    EXPECT_TRUE(Log::lines().isEmpty());

    struct Case { std::function<void()> build; const char* line; };
    const Case cases[] = {
        {[] { throw std::runtime_error("bad model"); }, "[route-crash] /dang-nhap: bad model"},
        {[] { throw 42; }, "[route-crash] /dang-nhap: unknown exception"},
    };
    // Each case gets a fresh reporter, so crashed starts false and the true value afterwards comes
    // from that case's throw.
    for (const auto& c : cases) {
        RouteCrashReporter fresh;
        // Drops the lines from the previous case; the Log of this test is still installed.
        Log::lines().clear();
        EXPECT_FALSE(fresh.guard(QStringLiteral("/dang-nhap"), c.build));
        EXPECT_TRUE(fresh.crashed());
        EXPECT_EQ(Log::lines(), QStringList{QString::fromUtf8(c.line)});
    }
}
