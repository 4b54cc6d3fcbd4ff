#pragma once
// ShellHost: runs the shell commands for the screens.
//
// Each window runs only the commands it was granted (`main` holds every `allow-` permission;
// other windows hold what grant() gave them, nothing by default). Unknown commands, commands the
// window may not run and malformed arguments answer an error and do nothing. Commands that block
// (credential store, starting processes) run on worker threads; credential-store calls run one at
// a time in the order they were asked, and each is answered by its deadline (kSecretCallDeadlineMs,
// see SecretCallQueue), so one stuck call never holds up the replies of the calls behind it. Every
// reply arrives later on the thread that owns the host (the UI thread), exactly once; replies still
// outstanding when the host is destroyed are dropped, and destroying the host never waits for a
// credential-store call that missed its deadline.
#include "common/timer.h"
#include "shell/command_invoker.h"
#include "shell/commands/window_permissions.h"

#include <QJsonValue>
#include <functional>

#include <QObject>
#include <QThreadPool>
#include <memory>

namespace vl::shell {

class CaptureBroker;
class KhoCapNhat;
class LinkOpener;
class MachineNames;
class SecretCallQueue;
class SecretStore;

struct ShellServices {
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<MachineNames> machineNames;
    std::shared_ptr<LinkOpener> linkOpener;
    std::shared_ptr<KhoCapNhat> updates;
    CaptureBroker* capture = nullptr;  // UI thread; outlives the host
    TimerFactory* timers = nullptr;    // deadlines of credential-store calls; QtTimerFactory when null
    // The deep-link query "plugin:deep-link|get_current" of the main window: the links that
    // launched the process (a JSON array) or null. Answers null when unset.
    std::function<QJsonValue()> deepLinkCurrent{};
};

class ShellHost final : public QObject, public CommandInvoker {
    Q_OBJECT
public:
    static QString mainWindowLabel() { return QStringLiteral("main"); }

    // Every service must be set.
    explicit ShellHost(ShellServices services, QObject* parent = nullptr);
    ~ShellHost() override;

    // Adds command permissions to a window (see WindowPermissions::grant).
    bool grant(const QString& windowLabel, const QStringList& permissions);
    // The window is gone: its in-room flag is dropped and, unless it is `main`, its permissions.
    void windowClosed(const QString& windowLabel);

    void invoke(const QString& windowLabel, const QString& command, const QJsonObject& args,
                CommandReply reply) override;

private:
    void replyLater(CommandReply reply, CommandResult result);
    void runOn(QThreadPool& pool, std::function<CommandResult()> work, CommandReply reply);

    ShellServices services_;
    WindowPermissions permissions_;
    std::unique_ptr<SecretCallQueue> secretCalls_;  // one at a time: store calls keep their order
    QThreadPool workPool_;                          // machine names, starting the opener
};

} // namespace vl::shell
