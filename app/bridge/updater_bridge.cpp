/*
 * Wraps the updater shell commands and the progress event. Check and install share one helper that
 * passes the answer on as a JSON object. The in-room flag reports only success or failure, and
 * progress listening is a filtered Qt connection on the shell's event signal.
 */
#include "app/bridge/updater_bridge.h"

namespace vl::bridge {

namespace {

void objectCall(const ShellChannel& shell, const QString& command, Reply<QJsonObject> reply) {
    shell.call(command, {}, [reply = std::move(reply)](const shell::CommandResult& r) {
        if (!r.ok()) return reply(Result<QJsonObject>::failure(r.error));
        // A non-object answer, such as a null, becomes an empty QJsonObject.
        reply(Result<QJsonObject>::success(r.value.toObject()));
    });
}

} // namespace

void updateCheck(const ShellChannel& shell, Reply<QJsonObject> reply) {
    objectCall(shell, QStringLiteral("update_check"), std::move(reply));
}

void updateInstall(const ShellChannel& shell, Reply<QJsonObject> reply) {
    objectCall(shell, QStringLiteral("update_install"), std::move(reply));
}

void updateSetInRoom(const ShellChannel& shell, bool inRoom, Reply<Empty> reply) {
    shell.call(QStringLiteral("update_set_in_room"), {{QStringLiteral("inRoom"), inRoom}},
               [reply = std::move(reply)](const shell::CommandResult& r) {
                   if (!reply) return;
                   reply(r.ok() ? Result<Empty>::success() : Result<Empty>::failure(r.error));
               });
}

std::function<void()> onUpdateProgress(shell::ShellEvents* events, QObject* context,
                                       std::function<void(const QJsonObject&)> onProgress) {
    if (!events) return [] {};
    // Passing context as the receiver ties the connection to its lifetime: Qt drops the connection
    // when context is destroyed.
    const QMetaObject::Connection connection = QObject::connect(
        events, &shell::ShellEvents::event, context,
        [onProgress = std::move(onProgress)](const QString& name, const QJsonValue& payload) {
            if (name == QLatin1String(kUpdateProgressEvent) && payload.isObject()) onProgress(payload.toObject());
        });
    // A later disconnect on the same handle does nothing.
    return [connection] { QObject::disconnect(connection); };
}

} // namespace vl::bridge
