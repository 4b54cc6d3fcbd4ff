/*
 * Tests guarded against its own contract: the log line's shape, catching and reporting failures,
 * surviving timers that throw, and sink delivery from another thread. The Reports fixture installs
 * a message handler and a failure sink for its lifetime and removes both when destroyed, so every
 * test sees only its own lines and reports. The timer tests rely on QtTimerFactory wrapping
 * timeouts in guarded with the name "timer", which the asserted lines bear out.
 */
#include "common/guarded.h"

#include "common/testing/qt_printers.h"
#include "common/timer.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>

namespace vl {
namespace {

// Collects the log lines and the sink's reports while it lives.
class Reports {
public:
    struct Report {
        QString where;
        QString what;
        bool onMainThread;
    };

    Reports() {
        // The handler must be a capture-less lambda to convert to a function pointer, so it
        // reaches the fixture through this static.
        current() = this;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
            if (!current()) return;
            // The lock is needed because log lines may come from a worker thread while the test
            // reads them.
            std::lock_guard lock(current()->mutex_);
            current()->lines.append(line);
        });
        setCallbackFailureSink([this](const QString& where, const QString& what) {
            // onMainThread compares the calling thread with the application's thread, which lets
            // the tests confirm that the sink is delivered there.
            reports.push_back({where, what, QThread::currentThread() == QCoreApplication::instance()->thread()});
        });
    }
    ~Reports() {
        // The sink is removed first, so no report can reach the fixture after it is gone.
        setCallbackFailureSink({});
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }

    QStringList callbackLines() {
        std::lock_guard lock(mutex_);
        return lines.filter(QStringLiteral("[callback]"));
    }

    QStringList lines;
    std::vector<Report> reports;

private:
    static Reports*& current() {
        static Reports* active = nullptr;
        return active;
    }
    QtMessageHandler previous_ = nullptr;
    std::mutex mutex_;
};

TEST(Guarded, TheLogLineIsOneBoundedLine) {
    struct Case {
        QString where;
        QString what;
        QString line;
    };
    const Case cases[] = {
        {"timer", "boom", "[callback] timer: boom"},
        {"api ClassroomMe", "line one\nline two\r\n\tend", "[callback] api ClassroomMe: line one line two end"},
        {"timer", QString("bell") + QChar(7) + "here", "[callback] timer: bell here"},
        {"timer", "", "[callback] timer: unknown exception"},
        {"timer", QString(600, u'x'), "[callback] timer: " + QString(500, u'x') + u'…'},
    };
    for (const Case& c : cases) EXPECT_EQ(callbackFailureLine(c.where, c.what), c.line);
}

TEST(Guarded, WhatACallbackThrowsIsLoggedAndReportedOnce) {
    Reports seen;
    int after = 0;
    EXPECT_FALSE(guarded("api ClassroomMe", [] { throw std::runtime_error("no \"me\" in the answer"); }));
    EXPECT_FALSE(guarded("timer", [] { throw 42; }));
    EXPECT_TRUE(guarded("timer", [&] { ++after; }));

    EXPECT_EQ(after, 1);
    EXPECT_EQ(seen.callbackLines(),
              (QStringList{"[callback] api ClassroomMe: no \"me\" in the answer", "[callback] timer: unknown exception"}));
    ASSERT_EQ(seen.reports.size(), 2u);
    EXPECT_EQ(seen.reports[0].where, "api ClassroomMe");
    EXPECT_EQ(seen.reports[0].what, "no \"me\" in the answer");
    EXPECT_EQ(seen.reports[1].what, "unknown exception");
}

TEST(Guarded, AThrowingTimerCallbackDoesNotStopTheEventLoop) {
    Reports seen;
    int later = 0;
    auto throwing = QtTimerFactory::instance().create([] { throw std::logic_error("a feature failed in a timer"); });
    auto next = QtTimerFactory::instance().create([&] { ++later; });
    throwing->start(0);
    next->start(0);
    // `next` was started after `throwing`, so once it has run, the throwing timeout has already
    // fired and been caught.
    ASSERT_TRUE(QTest::qWaitFor([&] { return later == 1; }, 10'000));
    // Flushes any events still pending before the assertions.
    QCoreApplication::processEvents();

    EXPECT_EQ(seen.callbackLines(), QStringList{"[callback] timer: a feature failed in a timer"});
    ASSERT_EQ(seen.reports.size(), 1u);
    EXPECT_EQ(seen.reports[0].where, "timer");
    EXPECT_TRUE(seen.reports[0].onMainThread);

    // The same timer fires (and fails) again when asked: nothing was left half-done.
    throwing->start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.reports.size() == 2; }, 10'000));
}

TEST(Guarded, AFailureOnAnotherThreadReachesTheSinkOnTheMainThread) {
    Reports seen;
    QThread worker;
    worker.start();
    QObject anchor;
    // The anchor lives on the worker, so the timer below is created, started and fired on that
    // thread, and the report is queued to the main thread, whose events qWaitFor processes.
    anchor.moveToThread(&worker);
    std::unique_ptr<Timer> timer;
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
            timer = QtTimerFactory::instance().create([] { throw std::runtime_error("ping failed"); });
            timer->start(0);
        },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.reports.empty(); }, 10'000));
    EXPECT_EQ(seen.reports[0].what, "ping failed");
    EXPECT_TRUE(seen.reports[0].onMainThread);
    // The timer is destroyed on the worker thread it belongs to, before that thread stops.
    QMetaObject::invokeMethod(&anchor, [&] { timer.reset(); }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
    EXPECT_EQ(seen.reports.size(), 1u);
}

} // namespace
} // namespace vl
