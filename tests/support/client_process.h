#pragma once
// Runs the built client offscreen with its automation socket, pointed at a given school server.
#include "app/automation/automation_client.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace vl::testing {

class ClientProcess {
public:
    // `executable` empty: the client built alongside the tests.
    explicit ClientProcess(QString executable = {});
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    // Extra environment for the next start (VELINORA_START_ROUTE, …).
    void setEnvironment(const QString& name, const QString& value) { extraEnv_.insert(name, value); }
    // Starts the client and connects to its automation socket.
    bool start(const QUrl& graphqlUrl, const QUrl& rtUrl, const QStringList& arguments = {});
    // Keeps what the client prints (both channels) instead of passing it on; set before start().
    void captureOutput() { capture_ = true; }
    // What the client has printed so far (with captureOutput()).
    QString output();
    // Runs a second client with the same settings and runtime folders (as a second launch from the
    // desktop would) and waits up to `timeoutMs` for it to exit; its exit code (-1 when it did not
    // exit in time and was killed), its printed output and how long it ran.
    struct SecondRun {
        int exitCode = -1;
        QString output;
        qint64 elapsedMs = 0;
    };
    SecondRun launchAgain(const QStringList& arguments, int timeoutMs = 10'000);
    // Asks the client to quit (as the window system does) and waits for it.
    bool stop(int timeoutMs = 5000);
    automation::Client& automation() { return automation_; }
    QProcess& process() { return process_; }
    QString socketPath() const { return dir_.filePath(QStringLiteral("automation.sock")); }

private:
    QString executable_;
    bool capture_ = false;
    QString output_;
    QProcessEnvironment extraEnv_;
    QProcessEnvironment env_;  // of the last start
    QTemporaryDir dir_;
    QProcess process_;
    automation::Client automation_;
};

} // namespace vl::testing
