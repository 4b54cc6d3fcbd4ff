#pragma once
// device_info: the platform and the computer's name.
#include <QJsonObject>
#include <QString>

namespace vl::shell {

class MachineNames {
public:
    virtual ~MachineNames() = default;
    // The name the user gave the computer (macOS ComputerName, Linux pretty host name); may be
    // empty or only white space when there is none. May block: call on a worker thread.
    virtual QString computerName() = 0;
    // The network host name; empty when the system call fails.
    virtual QString hostName() = 0;
};

// macOS: `scutil --get ComputerName`; Linux: PRETTY_HOSTNAME of /etc/machine-info; both fall back
// to gethostname().
class SystemMachineNames final : public MachineNames {
public:
    QString computerName() override;
    QString hostName() override;
};

// "macos", "linux" or "windows", for the platform this was built for.
QString currentPlatform();

// The computer name when it has any visible text, otherwise the host name.
QString rawDeviceName(MachineNames& names);

// { "platform": ..., "name": normalised device name }.
QJsonObject deviceInfo(MachineNames& names, const QString& platform = currentPlatform());

} // namespace vl::shell
