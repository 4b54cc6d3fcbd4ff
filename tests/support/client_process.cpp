#include "tests/support/client_process.h"

#include <QElapsedTimer>

namespace vl::testing {

ClientProcess::ClientProcess(QString executable)
    : executable_(executable.isEmpty() ? QStringLiteral(VELINORA_CLIENT_PATH) : std::move(executable)) {}

ClientProcess::~ClientProcess() { stop(); }

QString ClientProcess::output() {
    // The pipe is read here, not by an event loop: take what has arrived until it stays quiet.
    while (process_.state() == QProcess::Running && process_.waitForReadyRead(100)) output_ += QString::fromUtf8(process_.readAll());
    output_ += QString::fromUtf8(process_.readAll());
    return output_;
}

bool ClientProcess::stop(int timeoutMs) {
    if (process_.state() == QProcess::NotRunning) return true;
    process_.terminate();
    if (process_.waitForFinished(timeoutMs)) return true;
    process_.kill();
    process_.waitForFinished(2000);
    return false;
}

bool ClientProcess::start(const QUrl& graphqlUrl, const QUrl& rtUrl, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELINORA_AUTOMATION"), socketPath());
    env.insert(QStringLiteral("VELINORA_GRAPHQL_URL"), graphqlUrl.toString());
    env.insert(QStringLiteral("VELINORA_RT_URL"), rtUrl.toString());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    // No credential service offscreen: the session lives in memory for the run.
    env.insert(QStringLiteral("VELINORA_MEMORY_SECRETS"), QStringLiteral("1"));
    // Each run gets its own settings and runtime folders.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir_.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    for (const QString& name : extraEnv_.keys()) env.insert(name, extraEnv_.value(name));
    env_ = env;
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(capture_ ? QProcess::MergedChannels : QProcess::ForwardedChannels);
    process_.start(executable_, arguments);
    if (!process_.waitForStarted(10000)) return false;
    return automation_.connectTo(socketPath(), 20000);
}

ClientProcess::SecondRun ClientProcess::launchAgain(const QStringList& arguments, int timeoutMs) {
    QProcess second;
    QProcessEnvironment env = env_;
    // Were it to open a window of its own, it must not take over the first one's automation socket.
    env.remove(QStringLiteral("VELINORA_AUTOMATION"));
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    SecondRun run;
    QElapsedTimer clock;
    clock.start();
    second.start(executable_, arguments);
    if (!second.waitForStarted(10000)) return run;
    if (second.waitForFinished(timeoutMs)) {
        run.exitCode = second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    } else {
        second.kill();
        second.waitForFinished(2000);
    }
    run.elapsedMs = clock.elapsed();
    run.output = QString::fromUtf8(second.readAll());
    return run;
}

} // namespace vl::testing
