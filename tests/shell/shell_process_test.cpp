// The client as real processes: single instance, deep links handed to the running instance, a
// crashed instance's leftovers, and start-up with the local asset port taken.
#include "app/automation/automation_client.h"
#include "common/http/testing/http_test_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using vl::testing::RawHttpClient;

namespace {

constexpr int kStartMs = 60'000;
constexpr int kExitMs = 15'000;
const QString kBundle = QStringLiteral("vn.velinora.edu.classroom");

// One machine user's session: a private runtime folder (single-instance socket and lock) and
// private config and data folders, so tests never meet a client the developer is running.
class Session {
public:
    Session() {
        for (const char* sub : {"runtime", "config", "data", "cache"}) QDir(home_.path()).mkdir(QLatin1String(sub));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const char* sub) const { return home_.filePath(QLatin1String(sub)); }
    QString automationSocket() const { return home_.filePath(QStringLiteral("automation.sock")); }
    QString guardFile(const char* suffix) const {
        return QDir(path("runtime")).filePath(kBundle + u'-' + QString::number(::getuid()) + QLatin1String(suffix));
    }

    // Starts the client with `arguments`; with an automation socket when `driven`.
    std::unique_ptr<QProcess> launch(const QStringList& arguments, bool driven) const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        env.remove(QStringLiteral("VELINORA_START_ROUTE"));
        if (driven) env.insert(QStringLiteral("VELINORA_AUTOMATION"), automationSocket());
        else env.remove(QStringLiteral("VELINORA_AUTOMATION"));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(home_.path());
        process->start(QStringLiteral(VELINORA_CLIENT_PATH), arguments);
        return process;
    }

private:
    QTemporaryDir home_;
};

// A running client driven over its automation socket; stopped when the object goes.
class RunningClient {
public:
    RunningClient(const Session& session, const QStringList& arguments = {})
        : process_(session.launch(arguments, true)) {
        ok_ = process_->waitForStarted(kStartMs) && driver_.connectTo(session.automationSocket(), kStartMs) &&
              driver_.waitVisible(QStringLiteral("main.window"), kStartMs);
    }
    ~RunningClient() { stop(); }

    bool started() const { return ok_; }
    bool running() const { return process_->state() == QProcess::Running; }
    QProcess& process() { return *process_; }
    vl::automation::Client& driver() { return driver_; }

    // The deep links the client recorded: {"current": …, "received": […]}.
    QJsonObject deepLinks() {
        const QJsonObject answer = driver_.read(QStringLiteral("shell.deepLinks"));
        return QJsonDocument::fromJson(answer.value(QStringLiteral("text")).toString().toUtf8()).object();
    }

    // Waits until the window was brought forward `times` times in all.
    bool waitRaised(int times) {
        return RawHttpClient::waitUntil(
            [&] { return driver_.read(QStringLiteral("window.raised")).value(QStringLiteral("text")).toString() ==
                         QString::number(times); },
            kStartMs);
    }

    bool waitReceived(const QJsonArray& urls) {
        return RawHttpClient::waitUntil([&] { return deepLinks().value(QStringLiteral("received")) == urls; },
                                        kStartMs);
    }

    void stop() {
        if (process_->state() == QProcess::NotRunning) return;
        process_->terminate();
        if (!process_->waitForFinished(kExitMs)) {
            process_->kill();
            process_->waitForFinished(kExitMs);
        }
    }

private:
    std::unique_ptr<QProcess> process_;
    vl::automation::Client driver_;
    bool ok_ = false;
};

// Launches a second client and waits for it to end; its exit code, or -1 when it kept running.
int secondLaunch(const Session& session, const QStringList& arguments) {
    std::unique_ptr<QProcess> second = session.launch(arguments, false);
    if (!second->waitForFinished(kExitMs)) {
        second->kill();
        second->waitForFinished(kExitMs);
        return -1;
    }
    return second->exitStatus() == QProcess::NormalExit ? second->exitCode() : -1;
}

} // namespace

TEST(ShellProcess, SecondLaunchHandsItsLinkToTheRunningInstanceAndExits) {
    Session session;
    RunningClient first(session);
    ASSERT_TRUE(first.started()) << first.process().readAllStandardError().toStdString();
    EXPECT_EQ(first.deepLinks(), (QJsonObject{{"current", QJsonValue()}, {"received", QJsonArray()}}));

    const QString link = QStringLiteral("velinora-teacher://j/test-join-token-1");
    EXPECT_EQ(secondLaunch(session, {link}), 0);
    EXPECT_TRUE(first.waitReceived({link}));
    EXPECT_TRUE(first.running());
    // The running window came forward and went to the join screen (the token left the address).
    EXPECT_TRUE(first.waitRaised(1));
    EXPECT_TRUE(first.driver().waitPath(QStringLiteral("/j")));

    // A launch without links only brings the window forward; a further link follows the first.
    first.driver().navigate(QStringLiteral("/dang-nhap"));
    EXPECT_EQ(secondLaunch(session, {}), 0);
    EXPECT_TRUE(first.waitRaised(2));
    // Raising and passing on the links is one step: once raised, nothing else will follow.
    EXPECT_EQ(first.driver().request({{"cmd", "route"}}).value("path").toString(), QStringLiteral("/dang-nhap"));
    const QString another = QStringLiteral("velinora-teacher://j/test-join-token-2");
    EXPECT_EQ(secondLaunch(session, {QStringLiteral("--ignored"), another}), 0);
    EXPECT_TRUE(first.waitReceived({link, another}));
    EXPECT_TRUE(first.driver().waitPath(QStringLiteral("/j")));
    EXPECT_TRUE(first.driver().waitVisible(QStringLiteral("main.window")));
}

TEST(ShellProcess, LaunchLinkIsKeptForGetCurrent) {
    Session session;
    const QString link = QStringLiteral("velinora-teacher://j/test-launch-token");
    RunningClient first(session, {link});
    ASSERT_TRUE(first.started()) << first.process().readAllStandardError().toStdString();
    EXPECT_EQ(first.deepLinks().value(QStringLiteral("current")), QJsonValue(QJsonArray{link}));
    EXPECT_EQ(first.deepLinks().value(QStringLiteral("received")), QJsonValue(QJsonArray()));
}

TEST(ShellProcess, CrashedInstanceLeftoversDoNotBlockTheNextStart) {
    Session session;
    {
        RunningClient crashed(session);
        ASSERT_TRUE(crashed.started()) << crashed.process().readAllStandardError().toStdString();
        crashed.process().kill(); // no clean-up runs
        ASSERT_TRUE(crashed.process().waitForFinished(kExitMs));
    }
    ASSERT_TRUE(QFileInfo::exists(session.guardFile(".sock")));
    ASSERT_TRUE(QFileInfo::exists(session.guardFile(".lock")));

    RunningClient next(session);
    ASSERT_TRUE(next.started()) << next.process().readAllStandardError().toStdString();
    const QString link = QStringLiteral("velinora-teacher://j/test-after-crash");
    EXPECT_EQ(secondLaunch(session, {link}), 0);
    EXPECT_TRUE(next.waitReceived({link}));
}

TEST(ShellProcess, TerminationSignalReleasesTheGuard) {
    Session session;
    RunningClient client(session);
    ASSERT_TRUE(client.started()) << client.process().readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(session.guardFile(".sock")));
    client.process().terminate();
    ASSERT_TRUE(client.process().waitForFinished(kExitMs));
    EXPECT_EQ(client.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.process().exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(session.guardFile(".sock")));
    EXPECT_FALSE(QFileInfo::exists(session.guardFile(".lock")));
}

TEST(ShellProcess, StartsFromItsOwnOriginWhenTheAssetPortIsTaken) {
    // Whoever holds the port (this socket, or another program already), it is taken.
    QTcpServer holder;
    const bool held = holder.listen(QHostAddress::LocalHost, 47871);
    if (!held) {
        QTcpServer probe;
        ASSERT_FALSE(probe.listen(QHostAddress::LocalHost, 47871)) << "the port was neither free nor taken";
    }
    Session session;
    RunningClient client(session);
    ASSERT_TRUE(client.started()) << client.process().readAllStandardError().toStdString();
    EXPECT_TRUE(client.driver().waitVisible(QStringLiteral("main.window")));
    client.stop();
    EXPECT_TRUE(client.process().readAllStandardError().contains("local-origin mode is off"));
}
