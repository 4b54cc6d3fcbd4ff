#pragma once
// Runs the built velinora-devserver as a child process for cross-module tests: started on a free
// port with the demo school and the test-control API (its secret file in a private temporary
// folder), stopped when the object goes.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace vl::testing {

class DevServerProcess {
public:
    // `extraArguments` follow "--port 0 --demo --control-file <temporary file>".
    explicit DevServerProcess(QStringList extraArguments = {});
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    // Starts the server and waits (on the event loop) for its "listening on" line.
    bool start(int timeoutMs = 15'000);
    bool isRunning() const;
    // Why start() failed, with what the process wrote.
    QString errorString() const { return error_; }

    quint16 port() const { return port_; }
    QUrl baseUrl() const;     // http://127.0.0.1:<port>
    QUrl graphqlUrl() const;  // http://127.0.0.1:<port>/edu/graphql
    QUrl rtUrl() const;       // ws://127.0.0.1:<port>/edu/ws
    QUrl collabUrl() const;   // ws://127.0.0.1:<port>/edu/collab
    // http://127.0.0.1:<port>/edu/_control/<name>
    QUrl controlUrl(const QString& name) const;
    // The run's test-control secret (for X-Control-Secret), read once the server has started.
    const QByteArray& controlSecret() const { return controlSecret_; }

    static QString executablePath();

private:
    QTemporaryDir controlDir_;
    QStringList arguments_;
    QProcess process_;
    QByteArray stdout_;
    quint16 port_ = 0;
    QByteArray controlSecret_;
    QString error_;
};

} // namespace vl::testing
