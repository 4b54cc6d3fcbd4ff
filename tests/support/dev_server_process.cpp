/*
 * Launches the devserver on a port it picks itself, reads its stdout until a complete listening
 * line names that port, then loads the control secret it wrote into a temporary folder. The URL
 * getters and the control secret are meaningful only after start() returned true; on every failed
 * start it leaves a reason in error_ and kills the process if it is still running.
 */
#include "tests/support/dev_server_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>

namespace vl::testing {
namespace {

constexpr QByteArrayView kListening = "velinora-devserver listening on ";

// The port of a complete "listening on <host>:<port>" line in `output`, or 0.
quint16 listeningPort(const QByteArray& output) {
    for (const QByteArray& line : output.split('\n')) {
        // Only a line followed by a newline counts, since stdout arrives in chunks: a cut line
        // "…:80" whose "80" is still arriving would otherwise be read as port 80.
        if (!line.startsWith(kListening) || !output.contains(line + '\n')) continue;
        const qsizetype colon = line.lastIndexOf(':');
        bool ok = false;
        const uint port = line.mid(colon + 1).trimmed().toUInt(&ok);
        // Anything that is not a number in 1..65535 is skipped, so a malformed line leaves the
        // scan going.
        if (ok && port > 0 && port <= 65535) return quint16(port);
    }
    return 0;
}

} // namespace

// Port 0 lets the devserver choose a free port, which is why start() must read it from stdout.
DevServerProcess::DevServerProcess(QStringList extraArguments)
    : arguments_(QStringList{"--port", "0", "--demo", "--control-file", controlDir_.filePath("control")} +
                 extraArguments) {
    process_.setProgram(executablePath());
    process_.setArguments(arguments_);
    // stderr passes straight to the test's own stderr; only stdout is read, for the listening
    // line.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

DevServerProcess::~DevServerProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5'000);
    }
}

QString DevServerProcess::executablePath() {
    return QStringLiteral(VELINORA_DEVSERVER_PATH);
}

bool DevServerProcess::start(int timeoutMs) {
    process_.start();
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, &loop, [&] {
        stdout_ += process_.readAllStandardOutput();
        // The whole accumulated output is rescanned each time, so a line split across chunks is
        // found once its newline arrives.
        port_ = listeningPort(stdout_);
        if (port_) loop.quit();
    });
    QObject::connect(&process_, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process_, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    // A process that failed to launch is already NotRunning, and waiting would only sit out the
    // timeout.
    if (process_.state() != QProcess::NotRunning) loop.exec();
    // Removes the connections made to the loop above, so later output or exit signals no longer
    // run this method's lambda.
    QObject::disconnect(&process_, nullptr, &loop, nullptr);

    if (port_) {
        // The secret is written before the listening line is printed.
        QFile secret(controlDir_.filePath("control"));
        // A missing or unreadable file leaves the secret empty, which is handled as a failed
        // start.
        if (secret.open(QIODevice::ReadOnly)) controlSecret_ = secret.readAll().trimmed();
        if (!controlSecret_.isEmpty()) return true;
        error_ = QStringLiteral("velinora-devserver started without writing its control secret");
        process_.kill();
        process_.waitForFinished(5'000);
        return false;
    }
    // An invalid temporary folder is reported first, since the devserver could then not write its
    // secret.
    if (!controlDir_.isValid()) {
        error_ = QStringLiteral("no temporary folder for the control secret: %1").arg(controlDir_.errorString());
    } else if (process_.state() == QProcess::NotRunning) {
        error_ = QStringLiteral("velinora-devserver (%1) did not start: %2; exit code %3; output: %4")
                     .arg(executablePath(), process_.errorString())
                     .arg(process_.exitCode())
                     .arg(QString::fromUtf8(stdout_));
    } else {
        error_ = QStringLiteral("velinora-devserver did not report its port within %1 ms; output: %2")
                     .arg(timeoutMs)
                     .arg(QString::fromUtf8(stdout_));
        // Still running without a port after the timeout: it is killed so it does not outlive a
        // failed start.
        process_.kill();
        process_.waitForFinished(5'000);
    }
    return false;
}

bool DevServerProcess::isRunning() const {
    return process_.state() == QProcess::Running;
}

// Before a successful start port_ is 0, so every URL below names port 0.
QUrl DevServerProcess::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_));
}

QUrl DevServerProcess::graphqlUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/edu/graphql").arg(port_));
}

QUrl DevServerProcess::rtUrl() const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/edu/ws").arg(port_));
}

QUrl DevServerProcess::collabUrl() const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/edu/collab").arg(port_));
}

QUrl DevServerProcess::controlUrl(const QString& name) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/edu/_control/%2").arg(port_).arg(name));
}

} // namespace vl::testing
