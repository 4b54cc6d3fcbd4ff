// The credential store against a real Secret Service. Run through run_with_keyring.sh, which
// starts a private session bus with an unlocked gnome-keyring in a throwaway home.
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "shell/commands/capture_broker.h"
#include "shell/commands/keychain_secret_store.h"
#include "shell/commands/shell_host.h"
#include "shell/commands/testing/fake_services.h"
#include "shell/commands/update_state.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

using vl::shell::CommandResult;

// The D-Bus name of the Secret Service. SetUp requires it to be registered before any test talks
// to the store.
const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

class KeyringTest : public ::testing::Test {
protected:
    // Tests refuse to run unless VELINORA_KEYRING_ROOT is set and HOME lies under it, so nothing
    // can touch a real user's keyring. They also need a session bus with the Secret Service
    // already on it.
    void SetUp() override {
        root_ = qEnvironmentVariable("VELINORA_KEYRING_ROOT");
        ASSERT_FALSE(root_.isEmpty())
            << "VELINORA_KEYRING_ROOT is not set: run this test through tests/keyring/run_with_keyring.sh "
               "(ctest does), never against the user's own keyring";
        ASSERT_TRUE(QDir::home().absolutePath().startsWith(root_)) << "HOME is not the throwaway home";
        QDBusConnection bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(bus.isConnected()) << "no D-Bus session bus: " << bus.lastError().message().toStdString();
        ASSERT_TRUE(bus.interface()->isServiceRegistered(kSecretService).value())
            << "the Secret Service (" << kSecretService.toStdString()
            << ") is not on the session bus: gnome-keyring-daemon did not start";

        vl::shell::ShellServices services;
        services.secrets = std::make_shared<vl::shell::KeychainSecretStore>();
        services.machineNames = std::make_shared<vl::shell::testing::FixedMachineNames>(QString(), QString());
        services.linkOpener = std::make_shared<vl::shell::testing::RecordingLinkOpener>();
        services.updates = std::make_shared<vl::shell::KhoCapNhat>(false);
        // This is a raw pointer to broker_. broker_ is declared before host_, so it is destroyed
        // after the host that points at it.
        services.capture = &broker_;
        host_ = std::make_unique<vl::shell::ShellHost>(std::move(services));
    }

    void TearDown() override {
        // If SetUp failed before the host was built there is nothing to clean. Otherwise both
        // names the tests write are deleted.
        if (!host_) return;
        // Leave the throwaway keyring empty for the next test.
        for (const char* name : {"session-token", "device-key"})
            call(QStringLiteral("secret_delete"), {{QStringLiteral("name"), QLatin1String(name)}});
    }

    // Blocks in a local event loop until the host answers, or for at most 60 s, and returns a
    // default result if no answer came.
    CommandResult call(const QString& command, const QJsonObject& args) {
        bool answered = false;
        CommandResult result;
        QEventLoop loop;
        host_->invoke(QStringLiteral("main"), command, args, [&](const CommandResult& r) {
            answered = true;
            result = r;
            loop.quit();
        });
        QTimer guard;  // a store that never answers fails the test instead of hanging it
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(60'000);
        // The answer may arrive during invoke itself. Entering the loop then would wait out the
        // whole 60 s guard, so the loop runs only if nothing has answered yet.
        if (!answered) loop.exec();
        EXPECT_TRUE(answered) << command.toStdString() << " got no answer from the credential store";
        return result;
    }

    // Regular files under the throwaway home, config, data and cache folders that contain `needle`.
    QStringList filesContaining(const QByteArray& needle) const {
        QStringList hits;
        for (const char* folder : {"home", "config", "data", "cache"}) {
            QDirIterator it(root_ + QLatin1Char('/') + QLatin1String(folder),
                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly)) {
                    ADD_FAILURE() << "cannot read " << path.toStdString();
                    continue;
                }
                if (file.readAll().contains(needle)) hits.append(path);
            }
        }
        return hits;
    }

    QStringList keyringFiles() const {
        QStringList files;
        // Only *.keyring files under the data folder are collected, which is where the daemon
        // stores keyrings in this throwaway home.
        QDirIterator it(root_ + QStringLiteral("/data"), {QStringLiteral("*.keyring")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) files.append(it.next());
        return files;
    }

    // A value nobody else writes; never printed.
    static QString probeValue() {
        // A fresh UUID keeps each value unique to its test. The non-ASCII suffix makes the UTF-8,
        // Base64 and UTF-16 forms differ from one another.
        return QStringLiteral("velinora-probe-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral("-Đặng");
    }

    QString root_;
    vl::testing::FakeTime time_;
    // The broker runs on the fake clock, and its link callback refuses every URL.
    vl::shell::CaptureBroker broker_{time_.clock(), time_, [](const QUrl&) { return false; }};
    std::unique_ptr<vl::shell::ShellHost> host_;
};

TEST_F(KeyringTest, SetGetDeleteRoundTrip) {
    const QJsonObject token{{QStringLiteral("name"), QStringLiteral("session-token")}};
    const QString value = probeValue();

    // A name never written comes back as success with a null value, not as an error.
    const CommandResult fresh = call(QStringLiteral("secret_get"), token);
    ASSERT_TRUE(fresh.ok()) << fresh.error.toStdString();
    EXPECT_TRUE(fresh.value.isNull());

    QJsonObject set = token;
    set.insert(QStringLiteral("value"), value);
    const CommandResult stored = call(QStringLiteral("secret_set"), set);
    ASSERT_TRUE(stored.ok()) << stored.error.toStdString();

    const CommandResult read = call(QStringLiteral("secret_get"), token);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_TRUE(read.value.toString() == value) << "the stored value did not come back unchanged";

    // The other name is a separate entry.
    const CommandResult other = call(QStringLiteral("secret_get"), {{QStringLiteral("name"), QStringLiteral("device-key")}});
    ASSERT_TRUE(other.ok()) << other.error.toStdString();
    EXPECT_TRUE(other.value.isNull());

    ASSERT_TRUE(call(QStringLiteral("secret_delete"), token).ok());
    const CommandResult gone = call(QStringLiteral("secret_get"), token);
    ASSERT_TRUE(gone.ok()) << gone.error.toStdString();
    EXPECT_TRUE(gone.value.isNull());
    // Deleting an entry that is already gone still succeeds.
    const CommandResult again = call(QStringLiteral("secret_delete"), token);
    EXPECT_TRUE(again.ok()) << again.error.toStdString();
}

TEST_F(KeyringTest, StoredValueIsNowhereOnDiskInClearText) {
    const QString value = probeValue();
    ASSERT_TRUE(call(QStringLiteral("secret_set"), {{QStringLiteral("name"), QStringLiteral("device-key")},
                                                    {QStringLiteral("value"), value}})
                    .ok());

    // The keyring was written, in gnome-keyring's encrypted format (a plain-text keyring starts
    // with "[keyring]" instead).
    const QStringList keyrings = keyringFiles();
    ASSERT_FALSE(keyrings.isEmpty()) << "no keyring file was written under " << root_.toStdString();
    // The explicit length of 16 is needed because the magic contains a NUL. Building the array
    // from the literal alone would stop there.
    static const QByteArray encryptedMagic("GnomeKeyring\n\r\0\n", 16);
    for (const QString& path : keyrings) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_TRUE(file.read(encryptedMagic.size()) == encryptedMagic) << path.toStdString() << " is not encrypted";
    }

    const QByteArray utf8 = value.toUtf8();
    // Searches for the UTF-8 bytes, their Base64, and the raw UTF-16 code units (value.size() × 2
    // bytes in host byte order).
    for (const QByteArray& form : {utf8, utf8.toBase64(), QByteArray(reinterpret_cast<const char*>(value.utf16()), value.size() * 2)}) {
        const QStringList hits = filesContaining(form);
        EXPECT_TRUE(hits.isEmpty()) << "the secret is readable in: " << hits.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(KeyringTest, EntryIsKeptUnderTheServiceAndTheSecretName) {
    const QString value = probeValue();
    ASSERT_TRUE(call(QStringLiteral("secret_set"), {{QStringLiteral("name"), QStringLiteral("session-token")},
                                                    {QStringLiteral("value"), value}})
                    .ok());
    // Another Secret Service client finds it by service and account.
    QProcess lookup;
    // secret-tool finds the entry only through the "server" and "user" attributes, so the store
    // must write these exact attributes.
    lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                                 QStringLiteral("vn.velinora.edu.classroom"), QStringLiteral("user"),
                                                 QStringLiteral("session-token")});
    ASSERT_TRUE(lookup.waitForStarted()) << "secret-tool: " << lookup.errorString().toStdString();
    ASSERT_TRUE(lookup.waitForFinished());
    EXPECT_EQ(lookup.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(lookup.readAllStandardOutput()) == value) << "secret-tool read a different value";
}

TEST_F(KeyringTest, ValuesUpTo512BytesOfUtf8RoundTrip) {
    // U+1EC7 takes 3 bytes in UTF-8, so 170 of them make 510 bytes. Adding "ab" gives exactly 512,
    // and the extra "c" makes 513, which set refuses with its invalid-value error.
    const QString value(170, QChar(0x1EC7));  // "ệ": 510 bytes
    const QString full = value + QStringLiteral("ab");  // 512 bytes
    const QJsonObject token{{QStringLiteral("name"), QStringLiteral("session-token")}, {QStringLiteral("value"), full}};
    ASSERT_TRUE(call(QStringLiteral("secret_set"), token).ok());
    EXPECT_TRUE(call(QStringLiteral("secret_get"), {{QStringLiteral("name"), QStringLiteral("session-token")}}).value.toString() ==
                full);
    QJsonObject tooLong = token;
    tooLong.insert(QStringLiteral("value"), full + QStringLiteral("c"));
    EXPECT_EQ(call(QStringLiteral("secret_set"), tooLong).error, QStringLiteral("giá trị không hợp lệ"));
}

} // namespace
