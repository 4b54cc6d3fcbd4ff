/*
 * Tests ShellHost through its public calls only. Each test sends commands as a named window and
 * runs the Qt event loop until every reply has come. It then checks that each reply came exactly
 * once, on the application thread, and never inside invoke(). The fixture builds the host over an
 * in-memory credential store, fixed machine names, a recording link opener, a disabled KhoCapNhat
 * and a CaptureBroker on fake time, and reads those services afterwards to show what a command did
 * or did not do. A second fixture swaps in a store that blocks until released, with deadlines on
 * fake time, to check timeouts and shutdown.
 */
#include "shell/commands/shell_host.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "shell/commands/capture_broker.h"
#include "shell/commands/machine_names.h"
#include "shell/commands/testing/fake_services.h"
#include "shell/commands/secret_call_queue.h"
#include "shell/commands/secret_commands.h"
#include "shell/commands/testing/memory_secret_store.h"
#include "shell/commands/testing/stuck_secret_store.h"
#include "shell/commands/update_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

using vl::shell::CaptureDecision;
using vl::shell::CommandResult;
using vl::shell::ShellHost;

// kMain matches ShellHost::mainWindowLabel(), so it holds every permission; kSecond holds nothing
// until a test calls grant().
const QString kMain = QStringLiteral("main");
const QString kSecond = QStringLiteral("board-2");

// QJsonObject::insert replaces an existing key, so a repeated key in `items` keeps its last value.
QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> items) {
    QJsonObject o;
    for (const auto& [k, v] : items) o.insert(k, v);
    return o;
}

class ShellHostTest : public ::testing::Test {
protected:
    // Every test starts from a host over the in-memory store with Qt timers; the stuck-store
    // fixture replaces it in its own constructor.
    ShellHostTest() { host = makeHost(secrets); }

    // A host over `store`; credential-store deadlines on `timers` (Qt timers when null).
    std::unique_ptr<ShellHost> makeHost(std::shared_ptr<vl::shell::SecretStore> store, vl::TimerFactory* timers = nullptr) {
        vl::shell::ShellServices services;
        services.secrets = std::move(store);
        // The device_info row expects the name "Bàn GV 3", the computer name given here without
        // its ".local" ending, so a change to either string must change both.
        services.machineNames = std::make_shared<vl::shell::testing::FixedMachineNames>(
            QStringLiteral("Bàn GV 3.local"), QStringLiteral("lab-07"));
        services.linkOpener = opener;
        services.updates = updates;
        services.capture = &broker;
        // With null timers the host times credential-store calls on real time; passing the
        // fixture's FakeTime lets a test expire deadlines with time.advance().
        services.timers = timers;
        return std::make_unique<ShellHost>(std::move(services));
    }

    // Shared between the reply callback and the test so it outlives send(); `count` catches a
    // reply delivered twice, and `onUiThread` catches one delivered from a worker.
    struct Reply {
        int count = 0;
        CommandResult result;
        bool onUiThread = false;
    };

    // Sends a command; checks that nothing is answered inside the call.
    std::shared_ptr<Reply> send(const QString& window, const QString& command, const QJsonObject& args = {}) {
        auto reply = std::make_shared<Reply>();
        // Capturing `this` lets the callback quit whichever loop settle() is running, so settle()
        // re-checks allAnswered() after each reply.
        host->invoke(window, command, args, [this, reply](const CommandResult& result) {
            ++reply->count;
            reply->result = result;
            reply->onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            if (loop_) loop_->quit();
        });
        EXPECT_EQ(reply->count, 0) << "answered inside invoke(): " << command.toStdString();
        pending_.push_back(reply);
        return reply;
    }

    // Runs the event loop until every sent command has its reply, then checks each came once.
    void settle() {
        QEventLoop loop;
        loop_ = &loop;
        QTimer guard;  // a hang fails the test instead of blocking the suite
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The guard runs on real time, not FakeTime; the loop is re-entered after each reply until
        // every reply has come or 30 s have passed.
        guard.start(30'000);
        while (guard.isActive() && !allAnswered()) loop.exec();
        loop_ = nullptr;
        // Drains events already posted after the last quit, so a duplicate reply arrives now and
        // fails the count check below instead of leaking into the next test.
        QCoreApplication::processEvents();
        for (const auto& reply : pending_) {
            EXPECT_EQ(reply->count, 1);
            EXPECT_TRUE(reply->onUiThread);
        }
        // Cleared so that the next settle() only judges the commands sent after this one.
        pending_.clear();
    }

    // Blocks until this reply and every earlier unsettled one have come.
    CommandResult call(const QString& window, const QString& command, const QJsonObject& args = {}) {
        auto reply = send(window, command, args);
        settle();
        return reply->result;
    }

    bool allAnswered() const {
        for (const auto& reply : pending_)
            if (reply->count == 0) return false;
        return true;
    }

    vl::testing::FakeTime time;
    // The predicate accepts every URL, so the broker's answers depend only on the surface choice
    // the host left and on fake time.
    vl::shell::CaptureBroker broker{time.clock(), time, [](const QUrl&) { return true; }};
    std::shared_ptr<vl::shell::testing::MemorySecretStore> secrets =
        std::make_shared<vl::shell::testing::MemorySecretStore>();
    std::shared_ptr<vl::shell::testing::RecordingLinkOpener> opener =
        std::make_shared<vl::shell::testing::RecordingLinkOpener>();
    // Constructed with `false`, so the update commands answer {"status": "DISABLED"}, as the rows
    // below expect.
    std::shared_ptr<vl::shell::KhoCapNhat> updates = std::make_shared<vl::shell::KhoCapNhat>(false);
    std::unique_ptr<ShellHost> host;

private:
    // Non-null only while settle() runs its loop; the reply callback checks it before quitting.
    QEventLoop* loop_ = nullptr;
    std::vector<std::shared_ptr<Reply>> pending_;
};

// What each command leaves behind, to show a refused command did nothing.
struct Traces {
    // Counts taken before and after a run of refused commands; equal snapshots show that the
    // refusals stored, opened and flagged nothing.
    qsizetype secrets;
    qsizetype opened;
    bool inRoom;
    bool operator==(const Traces&) const = default;
};

// The rows run in order on one host and one store, so the second secret_get sees the delete before
// it and answers null.
TEST_F(ShellHostTest, MainWindowRunsEveryCommand) {
    const struct {
        const char* command;
        QJsonObject args;
        QJsonValue value;
    } rows[] = {
        {"secret_set", obj({{"name", "session-token"}, {"value", "tok-1"}}), QJsonValue()},
        {"secret_get", obj({{"name", "session-token"}}), QJsonValue(QStringLiteral("tok-1"))},
        {"secret_delete", obj({{"name", "session-token"}}), QJsonValue()},
        {"secret_get", obj({{"name", "session-token"}}), QJsonValue()},
        {"device_info", {}, obj({{"platform", vl::shell::currentPlatform()}, {"name", "Bàn GV 3"}})},
        {"open_link", obj({{"url", "HTTPS://truong.edu.vn/tai-lieu"}}), QJsonValue()},
        {"share_surface", obj({{"surface", "window"}}), QJsonValue()},
        {"update_check", {}, obj({{"status", "DISABLED"}})},
        {"update_install", {}, obj({{"status", "DISABLED"}})},
        {"update_set_in_room", obj({{"inRoom", true}}), QJsonValue()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        const CommandResult result = call(kMain, QLatin1String(row.command), row.args);
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(result.value, row.value);
    }
    // The opener receives the URL exactly as sent, with the upper-case scheme kept.
    EXPECT_EQ(opener->opened(), QStringList{QStringLiteral("HTTPS://truong.edu.vn/tai-lieu")});
    EXPECT_TRUE(updates->inRoom());
    std::vector<CaptureDecision> decisions;
    // The earlier share_surface "window" left a choice, so the broker answers WindowPicker at once
    // without waiting on fake time.
    broker.request(QUrl(QStringLiteral("velinora://localhost")), [&](CaptureDecision d) { decisions.push_back(d); });
    EXPECT_EQ(decisions, std::vector<CaptureDecision>{CaptureDecision::WindowPicker});
}

TEST_F(ShellHostTest, UnknownCommandsAnswerAnError) {
    // The names are matched exactly: a case change, an empty name, or a plugin-style name outside
    // the command set is refused.
    for (const char* command : {"secret_list", "", "SECRET_GET", "plugin:deep-link|register", "fs_read"}) {
        SCOPED_TRACE(command);
        const CommandResult result = call(kMain, QLatin1String(command), obj({{"name", "session-token"}}));
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.error.isEmpty());
    }
    // Zero store calls shows that unknown commands are refused before the store is reached.
    EXPECT_EQ(secrets->calls(), 0);
}

TEST_F(ShellHostTest, WindowWithoutPermissionRunsNothing) {
    // This direct set is the store's one call, as checked below.
    secrets->set(QStringLiteral("session-token"), QStringLiteral("tok-1"));
    const Traces before{secrets->entries().size(), opener->opened().size(), updates->inRoom()};
    const struct {
        const char* command;
        QJsonObject args;
    } rows[] = {
        {"secret_get", obj({{"name", "session-token"}})},
        {"secret_set", obj({{"name", "device-key"}, {"value", "k"}})},
        {"secret_delete", obj({{"name", "session-token"}})},
        {"device_info", {}},
        {"open_link", obj({{"url", "https://example.com"}})},
        {"share_surface", obj({{"surface", "window"}})},
        {"update_check", {}},
        {"update_install", {}},
        {"update_set_in_room", obj({{"inRoom", true}})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        const CommandResult result = call(kSecond, QLatin1String(row.command), row.args);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.value.isNull());  // not even the value of a read
    }
    EXPECT_EQ((Traces{secrets->entries().size(), opener->opened().size(), updates->inRoom()}), before);
    EXPECT_EQ(secrets->calls(), 1);  // only the setup above
    std::vector<CaptureDecision> decisions;
    broker.request(QUrl(QStringLiteral("velinora://localhost")), [&](CaptureDecision d) { decisions.push_back(d); });
    EXPECT_TRUE(decisions.empty());  // no surface choice was left
    time.advance(1'500);  // answered while `decisions` is still there (the broker outlives it)
    // With no surface choice left, the broker falls back to ScreenPicker once 1,500 ms of fake
    // time have passed.
    EXPECT_EQ(decisions, std::vector<CaptureDecision>{CaptureDecision::ScreenPicker});
}

TEST_F(ShellHostTest, GrantedWindowRunsWhatItWasGrantedUntilItCloses) {
    // grant() answers true even though the list mixes an allow- and a deny- for open_link; the
    // refused open_link below shows the deny wins.
    EXPECT_TRUE(host->grant(kSecond, {QStringLiteral("allow-device-info"), QStringLiteral("allow-open-link"),
                                      QStringLiteral("deny-open-link")}));
    EXPECT_TRUE(call(kSecond, QStringLiteral("device_info")).ok());
    EXPECT_FALSE(call(kSecond, QStringLiteral("open_link"), obj({{"url", "https://example.com"}})).ok());
    EXPECT_FALSE(call(kSecond, QStringLiteral("secret_get"), obj({{"name", "session-token"}})).ok());
    EXPECT_TRUE(opener->opened().isEmpty());

    // Closing drops every grant kSecond held; `main` keeps its own permissions, as the last call
    // shows.
    host->windowClosed(kSecond);
    EXPECT_FALSE(call(kSecond, QStringLiteral("device_info")).ok());
    EXPECT_TRUE(call(kMain, QStringLiteral("device_info")).ok());
}

TEST_F(ShellHostTest, MalformedArgumentsAnswerAnErrorAndDoNothing) {
    // The rows cover a missing key, a wrong JSON type, a null value and a key that differs only in
    // case or spelling; each must be refused before the store, the opener or the in-room flag is
    // touched.
    const struct {
        const char* command;
        QJsonObject args;
    } rows[] = {
        {"secret_get", {}},
        {"secret_get", obj({{"name", 5}})},
        {"secret_get", obj({{"name", QJsonValue()}})},
        {"secret_delete", obj({{"Name", "session-token"}})},
        {"secret_set", obj({{"name", "session-token"}})},
        {"secret_set", obj({{"value", "v"}})},
        {"secret_set", obj({{"name", "session-token"}, {"value", 1}})},
        {"secret_set", obj({{"name", QJsonArray{"session-token"}}, {"value", "v"}})},
        {"open_link", {}},
        {"open_link", obj({{"url", QJsonObject{}}})},
        {"share_surface", obj({{"surface", true}})},
        {"update_set_in_room", {}},
        {"update_set_in_room", obj({{"inRoom", "true"}})},
        {"update_set_in_room", obj({{"in_room", true}})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        const CommandResult result = call(kMain, QLatin1String(row.command), row.args);
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.error.isEmpty());
    }
    EXPECT_EQ(secrets->calls(), 0);
    EXPECT_TRUE(opener->opened().isEmpty());
    EXPECT_FALSE(updates->inRoom());
}

TEST_F(ShellHostTest, CommandRefusalsUseTheirExactTexts) {
    const struct {
        const char* command;
        QJsonObject args;
        QString error;
    } rows[] = {
        {"secret_get", obj({{"name", "other"}}), QStringLiteral("tên bí mật không hợp lệ")},
        {"secret_set", obj({{"name", "other"}, {"value", ""}}), QStringLiteral("giá trị không hợp lệ")},
        {"secret_delete", obj({{"name", "other"}}), QStringLiteral("tên bí mật không hợp lệ")},
        {"open_link", obj({{"url", "mailto:a@b.vn"}}), QStringLiteral("đường dẫn không hợp lệ")},
        {"open_link", obj({{"url", "https://example.com "}}), QStringLiteral("đường dẫn không hợp lệ")},
        {"share_surface", obj({{"surface", "tab"}}), QStringLiteral("kiểu chia sẻ không hợp lệ")},
    };
    // Each refusal text is compared exactly: a name the store does not accept, an empty value, a
    // non-web scheme, a URL with a trailing space and an unknown surface each have their own fixed
    // text.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        EXPECT_EQ(call(kMain, QLatin1String(row.command), row.args).error, row.error);
    }
    EXPECT_TRUE(opener->opened().isEmpty());
}

TEST_F(ShellHostTest, StoreAndOpenerFailuresComeBackAsTheirText) {
    // Errors from the store and the opener reach the caller as their own text, unchanged.
    secrets->failWith(QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY"));
    opener->failWith(QStringLiteral("execve: No such file or directory"));
    EXPECT_EQ(call(kMain, QStringLiteral("secret_get"), obj({{"name", "device-key"}})).error,
              QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY"));
    EXPECT_EQ(call(kMain, QStringLiteral("open_link"), obj({{"url", "https://example.com"}})).error,
              QStringLiteral("execve: No such file or directory"));
}

// All four are sent before the loop runs, so their order is kept only by the credential-store
// queue: the get sees "k-1", and the last get sees the delete and answers null.
TEST_F(ShellHostTest, SecretCallsKeepTheirOrder) {
    auto set = send(kMain, QStringLiteral("secret_set"), obj({{"name", "device-key"}, {"value", "k-1"}}));
    auto get = send(kMain, QStringLiteral("secret_get"), obj({{"name", "device-key"}}));
    auto remove = send(kMain, QStringLiteral("secret_delete"), obj({{"name", "device-key"}}));
    auto after = send(kMain, QStringLiteral("secret_get"), obj({{"name", "device-key"}}));
    settle();
    EXPECT_TRUE(set->result.ok());
    EXPECT_EQ(get->result.value, QJsonValue(QStringLiteral("k-1")));
    EXPECT_TRUE(remove->result.ok());
    EXPECT_TRUE(after->result.ok());
    EXPECT_TRUE(after->result.value.isNull());
}

// Each window holds its own flag. Main true gives {main}: true. Second false removes nothing:
// still true. Second true gives {main, board-2}. Main false leaves {board-2}: true. Closing
// board-2 empties the set: false.
TEST_F(ShellHostTest, InRoomIsHeldByAnyWindow) {
    host->grant(kSecond, {QStringLiteral("allow-update-set-in-room")});
    ASSERT_TRUE(call(kMain, QStringLiteral("update_set_in_room"), obj({{"inRoom", true}})).ok());
    ASSERT_TRUE(call(kSecond, QStringLiteral("update_set_in_room"), obj({{"inRoom", false}})).ok());
    EXPECT_TRUE(updates->inRoom());
    ASSERT_TRUE(call(kSecond, QStringLiteral("update_set_in_room"), obj({{"inRoom", true}})).ok());
    ASSERT_TRUE(call(kMain, QStringLiteral("update_set_in_room"), obj({{"inRoom", false}})).ok());
    EXPECT_TRUE(updates->inRoom());
    host->windowClosed(kSecond);
    EXPECT_FALSE(updates->inRoom());
}

TEST_F(ShellHostTest, MissingReplyCallbackIsHarmless) {
    // A null reply callback must not stop the command: the write still reaches the store, and the
    // unknown command is refused without a reply.
    host->invoke(kMain, QStringLiteral("secret_set"), obj({{"name", "device-key"}, {"value", "k"}}), nullptr);
    host->invoke(kMain, QStringLiteral("nope"), {}, nullptr);
    host.reset();  // waits for the worker; the dropped reply goes nowhere
    QCoreApplication::processEvents();
    // The entry shows the worker ran before host.reset() returned.
    EXPECT_EQ(secrets->entries().value(QStringLiteral("device-key")), QStringLiteral("k"));
}

// The credential store stops answering (an unlock prompt left open, a hung credential service).
class ShellHostStuckStoreTest : public ShellHostTest {
protected:
    // Deadlines run on the fixture's FakeTime, so a test decides exactly when each
    // credential-store call times out.
    ShellHostStuckStoreTest() { host = makeHost(stuck, &time); }
    // Lets any worker still blocked in the store finish before the base fixture destroys the host
    // and the store.
    ~ShellHostStuckStoreTest() override { stuck->release(); }

    std::shared_ptr<vl::shell::testing::StuckSecretStore> stuck =
        std::make_shared<vl::shell::testing::StuckSecretStore>();
};

// With D = kSecretCallDeadlineMs, the first read is asked at 0 and times out at D; the second read
// and the write are asked at D/2, so they time out at 3D/2. Neither is ever run, because the store
// is still stuck behind the first read.
TEST_F(ShellHostStuckStoreTest, EveryCallIsAnsweredByItsDeadlineAndNoneRunsBehindItsCallersBack) {
    using vl::shell::kSecretCallDeadlineMs;
    auto first = send(kMain, QStringLiteral("secret_get"), obj({{"name", "session-token"}}));
    // Waits until the first read is really blocked in the store, so the time advanced below counts
    // against a call in progress.
    ASSERT_TRUE(stuck->waitForCalls(1));
    time.advance(kSecretCallDeadlineMs / 2);
    auto second = send(kMain, QStringLiteral("secret_get"), obj({{"name", "device-key"}}));
    auto write = send(kMain, QStringLiteral("secret_set"), obj({{"name", "session-token"}, {"value", "tok-2"}}));

    time.advance(kSecretCallDeadlineMs / 2);
    EXPECT_EQ(first->count, 1);
    EXPECT_EQ(first->result.error, vl::shell::secretStoreTimeoutText());
    // At t = D the later calls are only D/2 old, so they must still be waiting.
    EXPECT_EQ(second->count, 0);  // each call has its own deadline, from when it was asked
    time.advance(kSecretCallDeadlineMs / 2);
    settle();  // each answered once, on the UI thread
    EXPECT_EQ(second->result.error, vl::shell::secretStoreTimeoutText());
    EXPECT_EQ(write->result.error, vl::shell::secretStoreTimeoutText());

    // The store comes back: the stuck call's late answer goes nowhere, and the calls already
    // answered with the error are not run (the write reported as failed never happens).
    stuck->release();
    // Sent after the release, so it runs once the stuck read returns, and it finds nothing: the
    // timed-out write was never applied.
    auto after = send(kMain, QStringLiteral("secret_get"), obj({{"name", "session-token"}}));
    settle();
    EXPECT_TRUE(after->result.ok());
    EXPECT_TRUE(after->result.value.isNull());
    EXPECT_EQ(stuck->calls(), 2);  // the stuck read and this one
    EXPECT_TRUE(stuck->memory().entries().isEmpty());
}

TEST_F(ShellHostStuckStoreTest, DestroyingTheHostDoesNotWaitForAStuckCall) {
    auto stuckRead = send(kMain, QStringLiteral("secret_get"), obj({{"name", "session-token"}}));
    ASSERT_TRUE(stuck->waitForCalls(1));
    // The read has had its timeout reply but is still blocked in the store.
    time.advance(vl::shell::kSecretCallDeadlineMs);
    ASSERT_EQ(stuckRead->count, 1);
    // Queued behind the blocked read, so it never reaches the store before the host is gone.
    send(kMain, QStringLiteral("secret_delete"), obj({{"name", "session-token"}}));  // queued behind it

    QElapsedTimer quitting;
    quitting.start();
    host.reset();
    // Quitting waits for nothing: well under the grace it gives calls that are still making progress.
    EXPECT_LT(quitting.elapsed(), vl::shell::SecretCallQueue::kShutdownWaitMs);
    stuck->release();
    QCoreApplication::processEvents();
    EXPECT_EQ(stuck->calls(), 1);  // the queued delete was dropped with the host
}

} // namespace

// Builds its own services so that deepLinkCurrent is set; timers stay null, as none of these calls
// reach the store.
TEST_F(ShellHostTest, OnlyTheMainWindowAsksForTheLaunchLinks) {
    const QJsonArray launched{QStringLiteral("velinora-teacher://j/abc")};
    vl::shell::ShellServices services;
    services.secrets = secrets;
    services.machineNames = std::make_shared<vl::shell::testing::FixedMachineNames>(QStringLiteral("a"), QStringLiteral("b"));
    services.linkOpener = opener;
    services.updates = updates;
    services.capture = &broker;
    services.deepLinkCurrent = [launched] { return QJsonValue(launched); };
    host = std::make_unique<ShellHost>(std::move(services));

    // From `main` the command answers exactly the array the callback returns.
    const CommandResult main = call(QStringLiteral("main"), QLatin1String(vl::shell::kDeepLinkGetCurrentCommand));
    ASSERT_TRUE(main.ok());
    EXPECT_EQ(main.value, QJsonValue(launched));
    // Any other window is refused, with a null value, even though the callback is set.
    const CommandResult other = call(kSecond, QLatin1String(vl::shell::kDeepLinkGetCurrentCommand));
    EXPECT_FALSE(other.ok());
    EXPECT_TRUE(other.value.isNull());

    // Without a deep-link facility the answer is null, as with no launch links.
    host = makeHost(secrets);
    // makeHost() leaves deepLinkCurrent empty, and the answer is then null rather than an error.
    EXPECT_TRUE(call(QStringLiteral("main"), QLatin1String(vl::shell::kDeepLinkGetCurrentCommand)).value.isNull());
}
