/*
 * Dispatches the commands that screens send to the shell. invoke checks the deep-link query, then
 * the wire name, then the window's permission, then the arguments. Credential-store calls go
 * through the one-at-a-time SecretCallQueue, device info and link opening run on a two-thread
 * pool, and the rest answer at once. Replies on the paths here are posted back to this object's
 * thread, so none arrives inside invoke.
 */
#include "shell/commands/shell_host.h"

#include "shell/commands/capture_broker.h"
#include "shell/commands/command_args.h"
#include "shell/commands/link_opener.h"
#include "shell/commands/link_rules.h"
#include "shell/commands/machine_names.h"
#include "shell/commands/secret_call_queue.h"
#include "shell/commands/secret_commands.h"
#include "shell/commands/update_state.h"

#include <QJsonObject>
#include <QThread>

namespace vl::shell {

namespace {

QString unknownCommandText(const QString& command) { return QStringLiteral("unknown command `%1`").arg(command); }

QString notAllowedText(const QString& command, const QString& windowLabel) {
    return QStringLiteral("command `%1` is not allowed in window `%2`").arg(command, windowLabel);
}

QJsonObject disabledUpdate() { return QJsonObject{{QStringLiteral("status"), QStringLiteral("DISABLED")}}; }

} // namespace

ShellHost::ShellHost(ShellServices services, QObject* parent) : QObject(parent), services_(std::move(services)) {
    Q_ASSERT(services_.secrets && services_.machineNames && services_.linkOpener && services_.updates &&
             services_.capture);
    // The main window holds every command from the start; other windows get only what grant gives
    // them.
    permissions_.grantAllCommands(mainWindowLabel());
    secretCalls_ = std::make_unique<SecretCallQueue>(
        services_.timers ? *services_.timers : QtTimerFactory::instance(), kSecretCallDeadlineMs);
    workPool_.setMaxThreadCount(2);
}

ShellHost::~ShellHost() {
    // Workers post their replies to this object; they finish before it goes away, and the
    // replies they posted are discarded with it. The credential-store queue reports into state of
    // its own and does not wait for a stuck store.
    secretCalls_.reset();
    workPool_.waitForDone();
}

bool ShellHost::grant(const QString& windowLabel, const QStringList& permissions) {
    return permissions_.grant(windowLabel, permissions);
}

void ShellHost::windowClosed(const QString& windowLabel) {
    services_.updates->forgetWindow(windowLabel);
    // The main window keeps its permissions when closed. Any other window loses them, so a window
    // reopened under the same label must be granted again.
    if (windowLabel != mainWindowLabel()) permissions_.revoke(windowLabel);
}

void ShellHost::replyLater(CommandReply reply, CommandResult result) {
    QMetaObject::invokeMethod(
        this, [reply = std::move(reply), result = std::move(result)] { reply(result); }, Qt::QueuedConnection);
}

void ShellHost::runOn(QThreadPool& pool, std::function<CommandResult()> work, CommandReply reply) {
    pool.start([this, work = std::move(work), reply = std::move(reply)]() mutable {
        // work runs on the pool thread; only its result travels back through replyLater.
        replyLater(std::move(reply), work());
    });
}

void ShellHost::invoke(const QString& windowLabel, const QString& command, const QJsonObject& args,
                       CommandReply reply) {
    Q_ASSERT(QThread::currentThread() == thread());
    // An empty reply becomes a no-op, so every path below may call it without a check.
    if (!reply) reply = [](const CommandResult&) {};

    // The deep-link query is the main window's only, like the commands it holds.
    if (command == QLatin1String(kDeepLinkGetCurrentCommand)) {
        if (windowLabel != mainWindowLabel())
            return replyLater(std::move(reply), CommandResult::failure(notAllowedText(command, windowLabel)));
        // With no deep-link source set, the answer is a null value.
        return replyLater(std::move(reply),
                          CommandResult::success(services_.deepLinkCurrent ? services_.deepLinkCurrent() : QJsonValue()));
    }

    // Unknown names are refused before the permission check, so the error says the command does
    // not exist rather than that it is not allowed.
    const std::optional<ShellCommand> known = shellCommandFromName(command);
    if (!known) return replyLater(std::move(reply), CommandResult::failure(unknownCommandText(command)));
    if (!permissions_.allows(windowLabel, *known))
        return replyLater(std::move(reply), CommandResult::failure(notAllowedText(command, windowLabel)));

    // Moves reply out, so each path calls it at most once and returns right after.
    const auto invalid = [&](const char* key) {
        replyLater(std::move(reply), CommandResult::failure(invalidArgumentText(command, QLatin1String(key))));
    };

    switch (*known) {
    case ShellCommand::SecretGet:
    case ShellCommand::SecretDelete: {
        const auto name = stringArgument(args, QStringLiteral("name"));
        if (!name) return invalid("name");
        // Get and delete share one argument check and differ only in which rule function the queue
        // runs.
        const bool get = *known == ShellCommand::SecretGet;
        return secretCalls_->run(
            [store = services_.secrets, name = *name, get] {
                return get ? secretGet(*store, name) : secretDelete(*store, name);
            },
            std::move(reply));
    }
    case ShellCommand::SecretSet: {
        const auto name = stringArgument(args, QStringLiteral("name"));
        if (!name) return invalid("name");
        const auto value = stringArgument(args, QStringLiteral("value"));
        if (!value) return invalid("value");
        return secretCalls_->run(
            [store = services_.secrets, name = *name, value = *value] { return secretSet(*store, name, value); },
            std::move(reply));
    }
    case ShellCommand::DeviceInfo:
        return runOn(
            workPool_,
            [names = services_.machineNames] { return CommandResult::success(deviceInfo(*names)); },
            std::move(reply));
    case ShellCommand::OpenLink: {
        const auto url = stringArgument(args, QStringLiteral("url"));
        if (!url) return invalid("url");
        // The address rules run here on this object's thread; only an accepted address reaches the
        // opener on the pool.
        if (!isAcceptableLink(*url)) return replyLater(std::move(reply), CommandResult::failure(invalidLinkText()));
        return runOn(
            workPool_,
            [opener = services_.linkOpener, url = *url] {
                const QString error = opener->open(url);
                return error.isNull() ? CommandResult::success() : CommandResult::failure(error);
            },
            std::move(reply));
    }
    case ShellCommand::ShareSurface: {
        const auto text = stringArgument(args, QStringLiteral("surface"));
        if (!text) return invalid("surface");
        const auto surface = surfaceFromText(*text);
        if (!surface) return replyLater(std::move(reply), CommandResult::failure(invalidSurfaceText()));
        // Called directly on this thread, and success is posted once it returns.
        services_.capture->chooseSurface(*surface);
        return replyLater(std::move(reply), CommandResult::success());
    }
    case ShellCommand::UpdateCheck:
    case ShellCommand::UpdateInstall:
        // No update package is built in: with or without an updater configuration there is
        // nothing to check or install.
        return replyLater(std::move(reply), CommandResult::success(disabledUpdate()));
    case ShellCommand::UpdateSetInRoom: {
        const auto inRoom = boolArgument(args, QStringLiteral("inRoom"));
        if (!inRoom) return invalid("inRoom");
        // The in-room state is kept per window label; windowClosed has the update service forget
        // it.
        services_.updates->setInRoom(windowLabel, *inRoom);
        return replyLater(std::move(reply), CommandResult::success());
    }
    }
    // Only reached for a value outside the enum, since every case above returns.
    replyLater(std::move(reply), CommandResult::failure(unknownCommandText(command)));
}

} // namespace vl::shell
