#pragma once
// Runs the built client offscreen with its automation socket, pointed at a given school server.
#include "app/automation/automation_client.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace vl::testing {

class ClientProcess {
public:
    ClientProcess() = default;
    ~ClientProcess();

    // Starts the client and connects to its automation socket.
    bool start(const QUrl& graphqlUrl, const QUrl& rtUrl, const QStringList& arguments = {});
    automation::Client& automation() { return automation_; }
    QProcess& process() { return process_; }
    QString socketPath() const { return dir_.filePath(QStringLiteral("automation.sock")); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    automation::Client automation_;
};

} // namespace vl::testing
