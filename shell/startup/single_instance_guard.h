#pragma once
// The single-instance guard: the first process of a user takes a lock file and listens on a
// user-only local socket; a later launch hands its arguments and working directory over that
// socket and exits. A lock left by a crashed process is taken over (its process is gone), and the
// socket file it left is replaced.
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace vl::shell {

struct HandOver {
    QStringList arguments;
    QString workingDirectory;
};

class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,        // this process is the running instance
        HandedOver,     // another instance runs and has the arguments: exit
        Unreachable,    // another instance holds the lock but could not be reached in time: exit
        Unguarded,      // no guard could be set up (no private runtime folder): run without one
    };

    // `key` names the guard (the bundle identifier); the lock and socket live in `directory`,
    // by default the user's private runtime folder.
    explicit SingleInstanceGuard(QString key, QString directory = defaultDirectory(), QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // Becomes the running instance, or hands `arguments` and `workingDirectory` to the running one,
    // giving up after `timeoutMs`. Blocks; call before the event loop runs.
    Role acquire(const QStringList& arguments, const QString& workingDirectory, int timeoutMs = 1000);

    // Stops listening and gives the lock up (on exit, and before the process replaces itself).
    void release();
    bool isPrimary() const;

    QString socketPath() const;
    QString lockPath() const;

    static QString defaultDirectory();
    // "<key>-<user>": distinct for every user of the machine.
    static QString instanceName(const QString& key, const QString& userKey);
    // The numeric user id on Unix, the user name elsewhere.
    static QString currentUserKey();

    // One hand-over message: compact JSON and a newline.
    static QByteArray encodeHandOver(const HandOver& handOver);
    // The message in `line` (without its newline); nothing when it is not a well-formed hand-over.
    static std::optional<HandOver> decodeHandOver(const QByteArray& line);

    static constexpr qsizetype kMaxMessageBytes = 64 * 1024;
    static constexpr int kConnectionTimeoutMs = 5000;

signals:
    // A later launch handed over its arguments (without the program name) and working directory.
    void secondInstance(const QStringList& arguments, const QString& workingDirectory);

private:
    bool startServer();
    bool sendHandOver(const HandOver& handOver, int remainingMs);
    void onConnection();
    void onReadable(QLocalSocket* socket);

    QString key_;
    QString directory_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace vl::shell
