#pragma once
// Step one of start-up: build and check the configuration on a thread of its own with a large
// stack, and wait for it.
#include "shell/startup/app_config.h"

#include <QList>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>

namespace vl::shell {

inline constexpr std::size_t kConfigThreadStackBytes = 8 * 1024 * 1024;

// Runs `work` on a new thread with `stackBytes` of stack and blocks until it has finished.
// False when the thread could not be started (then `work` did not run).
bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& work);

struct ConfigOutcome {
    std::optional<AppConfig> config; // set only when there were no problems
    QStringList problems;            // why the configuration cannot be used
};

// Builds the configuration from `settings` and checks it (validateConfig, and for a release build
// validateReleaseConfig with `releaseEndpoints`). Pure; any exception becomes a problem.
ConfigOutcome loadAppConfig(const BuildSettings& settings, bool release, const QList<NamedEndpoint>& releaseEndpoints);

// loadAppConfig on a thread with kConfigThreadStackBytes of stack. A thread that cannot be
// started is reported as a problem.
ConfigOutcome loadAppConfigOnConfigThread(const BuildSettings& settings, bool release,
                                          const QList<NamedEndpoint>& releaseEndpoints);

// The same, with `onConfigThread` run on the configuration thread right before the configuration
// is built there (tests measure the thread with it).
ConfigOutcome loadAppConfigOnConfigThread(const BuildSettings& settings, bool release,
                                          const QList<NamedEndpoint>& releaseEndpoints,
                                          const std::function<void()>& onConfigThread);

} // namespace vl::shell
