#pragma once
// Stand-ins for the machine's names and the link opener, for tests.
#include "shell/commands/link_opener.h"
#include "shell/commands/machine_names.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace vl::shell::testing {

class FixedMachineNames final : public MachineNames {
public:
    FixedMachineNames(QString computer, QString host) : computer_(std::move(computer)), host_(std::move(host)) {}
    QString computerName() override { return computer_; }
    QString hostName() override { return host_; }

private:
    QString computer_;
    QString host_;
};

// Records the addresses it was asked to open; fails with `failWith` when that is set.
class RecordingLinkOpener final : public LinkOpener {
public:
    QString open(const QString& url) override {
        QMutexLocker lock(&mutex_);
        opened_.append(url);
        return failure_;
    }
    void failWith(const QString& error) {
        QMutexLocker lock(&mutex_);
        failure_ = error;
    }
    QStringList opened() const {
        QMutexLocker lock(&mutex_);
        return opened_;
    }

private:
    mutable QMutex mutex_;
    QStringList opened_;
    QString failure_;
};

} // namespace vl::shell::testing
