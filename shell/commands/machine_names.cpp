/*
 * Finds the name to report for this computer. SystemMachineNames reads the user-given name from
 * scutil on macOS or /etc/machine-info on Linux, and the network host name from gethostname.
 * rawDeviceName prefers the former, and deviceInfo pairs its normalised result with the build
 * platform.
 */
#include "shell/commands/machine_names.h"

#include "shell/commands/device_name.h"

#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <algorithm>
#include <climits>
#include <vector>
#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace vl::shell {

QString SystemMachineNames::computerName() {
#if defined(Q_OS_MACOS)
    QProcess scutil;
    scutil.start(QStringLiteral("scutil"), {QStringLiteral("--get"), QStringLiteral("ComputerName")});
    // If scutil does not finish within 5 s, it is killed and reaped for up to 1 s, and the
    // computer name counts as missing.
    if (!scutil.waitForFinished(5000)) {
        scutil.kill();
        scutil.waitForFinished(1000);
        return QString();
    }
    if (scutil.exitStatus() != QProcess::NormalExit || scutil.exitCode() != 0) return QString();
    return QString::fromUtf8(scutil.readAllStandardOutput());
#elif defined(Q_OS_LINUX)
    QFile machineInfo(QStringLiteral("/etc/machine-info"));
    if (!machineInfo.open(QIODevice::ReadOnly)) return QString();
    // Reads at most 64 KiB; a missing or unreadable file gives an empty name.
    return prettyHostNameFromMachineInfo(machineInfo.read(64 * 1024));
#else
    return QString();
#endif
}

QString SystemMachineNames::hostName() {
#if !defined(Q_OS_UNIX)
    return QSysInfo::machineHostName();
#else
#ifdef HOST_NAME_MAX
    const std::size_t size = std::max<std::size_t>(HOST_NAME_MAX + 1, 256);
#else
    const std::size_t size = 256;
#endif
    std::vector<char> buffer(size + 1, '\0');
    if (::gethostname(buffer.data(), size) != 0) return QString();
    // gethostname need not terminate a truncated name, so the byte past size is forced to NUL.
    buffer[size] = '\0';
    return QString::fromUtf8(buffer.data());
#endif
}

QString currentPlatform() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

QString rawDeviceName(MachineNames& names) {
    const QString computer = names.computerName();
    // A name of only white space counts as none, but a usable name is returned as it stands,
    // untrimmed.
    if (!computer.trimmed().isEmpty()) return computer;
    return names.hostName();
}

QJsonObject deviceInfo(MachineNames& names, const QString& platform) {
    return QJsonObject{{QStringLiteral("platform"), platform},
                       {QStringLiteral("name"), normalizeDeviceName(rawDeviceName(names))}};
}

} // namespace vl::shell
