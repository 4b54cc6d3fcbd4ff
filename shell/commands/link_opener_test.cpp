#include "shell/commands/link_opener.h"

#include "common/testing/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using vl::shell::SystemLinkOpener;

// Bounds a wait that only a broken opener would reach; a working one never comes near it.
constexpr std::chrono::seconds kHangBound{30};

// A stand-in for the system opener under its own name, first on PATH while it lives. When run it
// records each argument in a file of its own (arg1, arg2 …, and their number in argc), waits until
// the test lets it go, writes the marker "done" and says so on the pipe "finished". Letting it go
// happens when the test calls letGo(), or after kHangBound when an opener that waits for its
// child would otherwise hang the test.
class StubOpener {
public:
    StubOpener() {
        if (!dir_.isValid() || dir_.path().contains(QLatin1Char('\''))) return;
        const QString bin = dir_.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile script(bin + QLatin1Char('/') + vl::shell::defaultOpenerProgram());
        if (!script.open(QIODevice::WriteOnly)) return;
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "dir='%1'\n"
                                    "i=0\n"
                                    "for arg in \"$@\"; do\n"
                                    "  i=$((i + 1))\n"
                                    "  printf '%s' \"$arg\" > \"$dir/arg$i\"\n"
                                    "done\n"
                                    "printf '%s' \"$i\" > \"$dir/argc\"\n"
                                    "read go < \"$dir/release\"\n"
                                    ": > \"$dir/done\"\n"
                                    "echo finished > \"$dir/finished\"\n")
                         .arg(dir_.path())
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (::mkfifo(path("release").constData(), 0600) != 0 || ::mkfifo(path("finished").constData(), 0600) != 0) return;
        // Read-write: opening never blocks, and the stub's read waits for a line instead of
        // meeting an end of file.
        releaseFd_ = ::open(path("release").constData(), O_RDWR);
        finishedFd_ = ::open(path("finished").constData(), O_RDONLY | O_NONBLOCK);
        if (releaseFd_ < 0 || finishedFd_ < 0) return;

        oldPath_ = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + oldPath_);
        pathSet_ = true;
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            cv_.wait_for(lock, kHangBound, [this] { return released_; });
            released_ = true;
            lock.unlock();
            [[maybe_unused]] const auto written = ::write(releaseFd_, "go\n", 3);
        });
    }

    ~StubOpener() {
        letGo();
        if (pathSet_) qputenv("PATH", oldPath_);
        if (releaseFd_ >= 0) ::close(releaseFd_);
        if (finishedFd_ >= 0) ::close(finishedFd_);
    }

    bool ready() const { return pathSet_; }

    bool done() const { return QFile::exists(dir_.filePath(QStringLiteral("done"))); }

    void letGo() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
        if (watchdog_.joinable()) watchdog_.join();
    }

    // Waits until the stub has finished; false when it never ran.
    bool waitFinished() {
        pollfd p{finishedFd_, POLLIN, 0};
        const int bound = int(std::chrono::milliseconds(kHangBound).count());
        return ::poll(&p, 1, bound) == 1 && (p.revents & POLLIN);
    }

    // The arguments the stub received, in order.
    QStringList arguments() const {
        const int count = read(QStringLiteral("argc")).toInt();
        QStringList out;
        for (int i = 1; i <= count; ++i) out << read(QStringLiteral("arg%1").arg(i));
        return out;
    }

    // Files a shell would have made by running parts of the address as commands.
    QStringList strayFiles() const {
        return QDir(dir_.path()).entryList({QStringLiteral("pwned*")}, QDir::Files | QDir::System);
    }

    QString dir() const { return dir_.path(); }

private:
    QByteArray path(const char* name) const { return QFile::encodeName(dir_.filePath(QString::fromLatin1(name))); }

    QString read(const QString& name) const {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir_;
    int releaseFd_ = -1;
    int finishedFd_ = -1;
    QByteArray oldPath_;
    bool pathSet_ = false;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    std::thread watchdog_;
};

TEST(SystemLinkOpener, UsesThePlatformOpener) {
#if defined(Q_OS_MACOS)
    EXPECT_EQ(vl::shell::defaultOpenerProgram(), QStringLiteral("open"));
#else
    EXPECT_EQ(vl::shell::defaultOpenerProgram(), QStringLiteral("xdg-open"));
#endif
}

TEST(SystemLinkOpener, ReportsTheSystemErrorWhenTheOpenerCannotStart) {
    SystemLinkOpener opener(QStringLiteral("/nonexistent/velinora-no-such-opener"));
    const QString error = opener.open(QStringLiteral("https://example.com/"));
    EXPECT_FALSE(error.isEmpty());
}

// Each address reaches the opener unchanged as its one argument, with no shell on the way, and
// the call returns while the opener is still running.
TEST(SystemLinkOpener, HandsTheAddressOverUnchangedAndReturnsAtOnce) {
    const QStringList addresses = {
        QStringLiteral("https://example.com/a b?q=1 2"),
        QStringLiteral("https://example.com/a?b=1;touch %DIR%/pwned-semicolon;x"),
        QStringLiteral("https://example.com/$(touch %DIR%/pwned-substitution)"),
        QStringLiteral("https://example.com/`touch %DIR%/pwned-backtick`"),
        QStringLiteral("https://example.com/it's \"quoted\" \\ and 'closed"),
        QStringLiteral("https://example.com/a|b&c>%DIR%/pwned-redirect<d*?~#x"),
        QStringLiteral("--help"),
        QStringLiteral("-a Calculator"),
        QString::fromUtf8("https://example.com/Ti\u1ebfng Vi\u1ec7t?$HOME=${PATH}"),
    };
    for (const QString& pattern : addresses) {
        StubOpener stub;
        ASSERT_TRUE(stub.ready());
        const QString address = QString(pattern).replace(QStringLiteral("%DIR%"), stub.dir());
        SCOPED_TRACE(address.toStdString());

        SystemLinkOpener opener;
        EXPECT_TRUE(opener.open(address).isNull());
        ASSERT_FALSE(stub.done()) << "the call waited for the opener to finish";
        stub.letGo();

        ASSERT_TRUE(stub.waitFinished()) << "the opener never ran";
        EXPECT_EQ(stub.arguments(), QStringList{address});
        EXPECT_EQ(stub.strayFiles(), QStringList{}) << "a shell ran part of the address";
    }
}

} // namespace
