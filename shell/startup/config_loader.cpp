/*
 * Builds and validates the application configuration, optionally on a dedicated thread with a
 * large stack while the caller blocks. The thread's function writes into the caller's locals by
 * reference. Those locals stay alive because the caller waits for the thread before returning.
 */
#include "shell/startup/config_loader.h"

#include <QThread>
#include <exception>
#include <memory>

namespace vl::shell {

bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& work) {
    bool ran = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // The flag is written on the thread and read after wait(), so a false value means the
        // function never began.
        ran = true;
        work();
    }));
    // QThread takes the size as a uint. kConfigThreadStackBytes is 8 MiB.
    thread->setStackSize(uint(stackBytes));
    thread->start();
    thread->wait();
    // A thread that failed to start never ran its function; wait() then returns at once.
    return ran;
}

ConfigOutcome loadAppConfig(const BuildSettings& settings, bool release, const QList<NamedEndpoint>& releaseEndpoints) {
    ConfigOutcome outcome;
    try {
        AppConfig config = makeAppConfig(settings);
        outcome.problems = validateConfig(config);
        if (release) outcome.problems += validateReleaseConfig(config, releaseEndpoints);
        // A config and problems never come back together: the config is kept only when no check
        // reported a problem.
        if (outcome.problems.isEmpty()) outcome.config = std::move(config);
    } catch (const std::exception& e) {
        // Only std::exception is caught, and its message is converted from the local 8-bit
        // encoding.
        outcome.problems << QStringLiteral("building the configuration failed: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    return outcome;
}

ConfigOutcome loadAppConfigOnConfigThread(const BuildSettings& settings, bool release,
                                          const QList<NamedEndpoint>& releaseEndpoints) {
    return loadAppConfigOnConfigThread(settings, release, releaseEndpoints, {});
}

ConfigOutcome loadAppConfigOnConfigThread(const BuildSettings& settings, bool release,
                                          const QList<NamedEndpoint>& releaseEndpoints,
                                          const std::function<void()>& onConfigThread) {
    ConfigOutcome outcome;
    const bool ran = runOnThreadWithStack(kConfigThreadStackBytes, [&] {
        if (onConfigThread) onConfigThread();
        outcome = loadAppConfig(settings, release, releaseEndpoints);
    });
    // If the thread never ran, outcome still holds its default of no config and no problems, so an
    // explicit problem replaces it.
    if (!ran) outcome = {std::nullopt, {QStringLiteral("the configuration thread could not be started")}};
    return outcome;
}

} // namespace vl::shell
