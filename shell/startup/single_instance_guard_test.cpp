/*
 * Tests the single-instance guard in a temporary folder: naming, the message format and its
 * refusals, and live hand-overs between two guards. A second guard runs its blocking acquire() on
 * a worker thread while the main thread spins the event loop, so the first guard can accept the
 * connection and answer. Further cases cover the socket's permissions, a leftover socket file,
 * release followed by a new acquire, a held lock with no listener, a missing folder and malformed
 * clients.
 */
#include "shell/startup/single_instance_guard.h"

#include "common/http/testing/http_test_client.h"
#include "common/testing/qt_printers.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using vl::shell::HandOver;
using vl::shell::SingleInstanceGuard;
using vl::testing::RawHttpClient;
using Role = SingleInstanceGuard::Role;

namespace {

// Shared by every guard here, so all of them compete for the same lock and socket names.
const QString kKey = QStringLiteral("vn.velinora.edu.classroom");

// Runs a second guard's acquire() on another thread while this thread's event loop serves the
// first guard; returns the second guard's role.
Role acquireElsewhere(const QString& directory, const QStringList& arguments, const QString& cwd,
                      int timeoutMs = 5000) {
    Role role = Role::Unguarded;
    // The second guard is created and destroyed on the worker thread, so its lock and socket
    // belong only to that thread.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        SingleInstanceGuard second(kKey, directory);
        role = second.acquire(arguments, cwd, timeoutMs);
    }));
    thread->start();
    // Spinning the main event loop is what lets the first guard accept the connection and emit
    // secondInstance while the worker waits.
    RawHttpClient::waitUntil([&] { return thread->isFinished(); }, 20'000);
    // Only joins the thread once it has finished; the 20-second loop above bounds how long a hung
    // acquire() can hold up the test.
    thread->wait();
    return role;
}

class SingleInstanceGuardTest : public ::testing::Test {
protected:
    // Every fixture test needs a real folder for the lock and the socket.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

} // namespace

TEST(SingleInstanceGuardNames, DistinctPerUserAndKey) {
    // The name is the key, a hyphen and the user key, with nothing else changed.
    EXPECT_EQ(SingleInstanceGuard::instanceName(kKey, QStringLiteral("1000")),
              QStringLiteral("vn.velinora.edu.classroom-1000"));
    EXPECT_NE(SingleInstanceGuard::instanceName(kKey, QStringLiteral("1000")),
              SingleInstanceGuard::instanceName(kKey, QStringLiteral("1001")));
    // The folder need not exist, because paths are only computed here and nothing is created.
    SingleInstanceGuard guard(kKey, QStringLiteral("/run/user/1000"));
    // The path uses currentUserKey(), so the suffix matches whatever the running platform yields.
    EXPECT_TRUE(guard.socketPath().endsWith(u'-' + SingleInstanceGuard::currentUserKey() + QStringLiteral(".sock")));
    EXPECT_TRUE(guard.lockPath().startsWith(QStringLiteral("/run/user/1000/")));
}

TEST(SingleInstanceGuardMessages, RoundTripAndRefusals) {
    // The arguments include one with an embedded newline and an empty string, and the folder has a
    // space, to show that the single-line framing survives them.
    const HandOver h{{QStringLiteral("velinora-teacher://j/abc"), QString::fromUtf8("Lớp\nhọc"), QString()},
                     QStringLiteral("/home/co giao")};
    const QByteArray wire = SingleInstanceGuard::encodeHandOver(h);
    ASSERT_TRUE(wire.endsWith('\n'));
    EXPECT_EQ(wire.count('\n'), 1); // one line, whatever the arguments hold
    const auto back = SingleInstanceGuard::decodeHandOver(wire.chopped(1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->arguments, h.arguments);
    EXPECT_EQ(back->workingDirectory, h.workingDirectory);

    // Each entry breaks one rule of decodeHandOver: empty or not JSON, not an object, missing or
    // mistyped fields, a non-string argument, or a size over kMaxMessageBytes.
    const QByteArray refused[] = {
        "", "garbage", "[]", "{}", R"({"args":[],"cwd":1})", R"({"args":"x","cwd":"/"})",
        R"({"args":["a",2],"cwd":"/"})", R"({"cwd":"/"})",
        R"({"args":[")" + QByteArray(SingleInstanceGuard::kMaxMessageBytes, 'a') + R"("],"cwd":"/"})",
    };
    for (const QByteArray& r : refused) EXPECT_FALSE(SingleInstanceGuard::decodeHandOver(r)) << r.left(40).toStdString();
}

TEST_F(SingleInstanceGuardTest, SecondLaunchHandsOverArgumentsAndWorkingDirectory) {
    SingleInstanceGuard first(kKey, dir.path());
    // Primary on an empty folder, so the default one-second timeout is never used.
    ASSERT_EQ(first.acquire({}, QStringLiteral("/")), Role::Primary);
    EXPECT_TRUE(first.isPrimary());
    // The spy is attached after acquire(). The server is already listening, but nothing can be
    // handled until the event loop runs.
    QSignalSpy spy(&first, &SingleInstanceGuard::secondInstance);

    // The worker gets up to five seconds, while the main thread serves the hand-over.
    EXPECT_EQ(acquireElsewhere(dir.path(), {QStringLiteral("velinora-teacher://j/t1")}, QStringLiteral("/work")),
              Role::HandedOver);
    // The signal can trail the worker's return, because the sender succeeds without needing the
    // acknowledgement.
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy[0][0].toStringList(), QStringList{QStringLiteral("velinora-teacher://j/t1")});
    EXPECT_EQ(spy[0][1].toString(), QStringLiteral("/work"));
    // Serving a hand-over leaves the lock untouched.
    EXPECT_TRUE(first.isPrimary());

    // Every later launch is handed over as well.
    EXPECT_EQ(acquireElsewhere(dir.path(), {}, QStringLiteral("/")), Role::HandedOver);
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return spy.count() == 2; }));
}

TEST_F(SingleInstanceGuardTest, SocketIsUserOnly) {
    SingleInstanceGuard guard(kKey, dir.path());
    ASSERT_EQ(guard.acquire({}, QStringLiteral("/")), Role::Primary);
    const QFileInfo socket(guard.socketPath());
    ASSERT_TRUE(socket.exists());
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    // No group or other permission bit may be set, only the owner's.
    EXPECT_EQ(socket.permissions() & others, QFile::Permissions());
}

TEST_F(SingleInstanceGuardTest, LeftoverSocketFileDoesNotBlockStart) {
    SingleInstanceGuard probe(kKey, dir.path());
    {
        // A plain empty file at the socket path must not stop listen() from succeeding.
        QFile leftover(probe.socketPath());
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    SingleInstanceGuard guard(kKey, dir.path());
    ASSERT_EQ(guard.acquire({}, QStringLiteral("/")), Role::Primary);
    QSignalSpy spy(&guard, &SingleInstanceGuard::secondInstance);
    EXPECT_EQ(acquireElsewhere(dir.path(), {QStringLiteral("x")}, QStringLiteral("/")), Role::HandedOver);
    EXPECT_TRUE(RawHttpClient::waitUntil([&] { return spy.count() == 1; }));
}

TEST_F(SingleInstanceGuardTest, ReleaseLetsTheNextProcessBecomePrimary) {
    auto first = std::make_unique<SingleInstanceGuard>(kKey, dir.path());
    ASSERT_EQ(first->acquire({}, QStringLiteral("/")), Role::Primary);
    const QString socket = first->socketPath();
    const QString lock = first->lockPath();
    // An explicit release must delete both files, not just unlock them, so nothing is left for the
    // next launch to clean up.
    first->release();
    EXPECT_FALSE(first->isPrimary());
    EXPECT_FALSE(QFileInfo::exists(socket));
    EXPECT_FALSE(QFileInfo::exists(lock));

    auto next = std::make_unique<SingleInstanceGuard>(kKey, dir.path());
    EXPECT_EQ(next->acquire({}, QStringLiteral("/")), Role::Primary);
    // Destroying the guard must release too, or the third guard below would find the lock held.
    next.reset(); // the destructor releases as well
    SingleInstanceGuard last(kKey, dir.path());
    EXPECT_EQ(last.acquire({}, QStringLiteral("/")), Role::Primary);
}

TEST_F(SingleInstanceGuardTest, HeldLockWithoutListenerIsUnreachableNotASecondInstance) {
    SingleInstanceGuard probe(kKey, dir.path());
    // A bare QLockFile holds the lock with no server behind it.
    QLockFile held(probe.lockPath());
    ASSERT_TRUE(held.tryLock(0));
    SingleInstanceGuard guard(kKey, dir.path());
    // With a 200 ms budget, every connect fails, so acquire() ends Unreachable instead of claiming
    // the lock.
    EXPECT_EQ(guard.acquire({}, QStringLiteral("/"), 200), Role::Unreachable);
    // acquire() dropped its QLockFile on the way out.
    EXPECT_FALSE(guard.isPrimary());
}

TEST_F(SingleInstanceGuardTest, NoFolderMeansUnguarded) {
    // An empty folder ends acquire() before any file or socket is touched.
    SingleInstanceGuard guard(kKey, QString());
    EXPECT_EQ(guard.acquire({}, QStringLiteral("/")), Role::Unguarded);
}

TEST_F(SingleInstanceGuardTest, MalformedMessagesAreDropped) {
    SingleInstanceGuard guard(kKey, dir.path());
    ASSERT_EQ(guard.acquire({}, QStringLiteral("/")), Role::Primary);
    QSignalSpy spy(&guard, &SingleInstanceGuard::secondInstance);

    // Driven from the main thread, where waitUntil spins the loop for both client and server.
    QLocalSocket bad;
    bad.connectToServer(guard.socketPath());
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return bad.state() == QLocalSocket::ConnectedState; }));
    bad.write("not json\n");
    // The server aborts on bad JSON, so the client sees the disconnect without any
    // acknowledgement.
    EXPECT_TRUE(RawHttpClient::waitUntil([&] { return bad.state() == QLocalSocket::UnconnectedState; }));

    QLocalSocket huge;
    huge.connectToServer(guard.socketPath());
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return huge.state() == QLocalSocket::ConnectedState; }));
    // No newline at all, so the server cuts the client off once its buffer passes
    // kMaxMessageBytes.
    huge.write(QByteArray(SingleInstanceGuard::kMaxMessageBytes + 1024, 'x'));
    EXPECT_TRUE(RawHttpClient::waitUntil([&] { return huge.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(spy.count(), 0);

    // A proper hand-over still works afterwards, so refused clients leave the server running.
    EXPECT_EQ(acquireElsewhere(dir.path(), {QStringLiteral("ok")}, QStringLiteral("/")), Role::HandedOver);
    EXPECT_TRUE(RawHttpClient::waitUntil([&] { return spy.count() == 1; }));
}
