/*
 * Maps the nine ShellCommand values to and from their wire names. It also derives the allow and
 * deny permission names from those wire names, so all three stay in step.
 */
#include "shell/commands/shell_commands.h"

namespace vl::shell {

namespace {

QString permission(const char* prefix, ShellCommand command) {
    // replace works on the temporary returned by shellCommandName, turning secret_get into
    // allow-secret-get.
    return QLatin1String(prefix) + shellCommandName(command).replace(u'_', u'-');
}

} // namespace

QString shellCommandName(ShellCommand command) {
    switch (command) {
    case ShellCommand::SecretGet: return QStringLiteral("secret_get");
    case ShellCommand::SecretSet: return QStringLiteral("secret_set");
    case ShellCommand::SecretDelete: return QStringLiteral("secret_delete");
    case ShellCommand::DeviceInfo: return QStringLiteral("device_info");
    case ShellCommand::OpenLink: return QStringLiteral("open_link");
    case ShellCommand::ShareSurface: return QStringLiteral("share_surface");
    case ShellCommand::UpdateCheck: return QStringLiteral("update_check");
    case ShellCommand::UpdateInstall: return QStringLiteral("update_install");
    case ShellCommand::UpdateSetInRoom: return QStringLiteral("update_set_in_room");
    }
    // Only reached for a value outside the enum, which gets a null name.
    return QString();
}

const QList<ShellCommand>& allShellCommands() {
    // Same order as the enum; shellCommandFromName finds only the commands listed here.
    static const QList<ShellCommand> all = {
        ShellCommand::SecretGet,    ShellCommand::SecretSet,   ShellCommand::SecretDelete,
        ShellCommand::DeviceInfo,   ShellCommand::OpenLink,    ShellCommand::ShareSurface,
        ShellCommand::UpdateCheck,  ShellCommand::UpdateInstall, ShellCommand::UpdateSetInRoom,
    };
    return all;
}

std::optional<ShellCommand> shellCommandFromName(const QString& name) {
    // Linear, case-sensitive search, so "Secret_Get" or an unlisted name gives nullopt.
    for (ShellCommand command : allShellCommands())
        if (shellCommandName(command) == name) return command;
    return std::nullopt;
}

QString allowPermission(ShellCommand command) { return permission("allow-", command); }
QString denyPermission(ShellCommand command) { return permission("deny-", command); }

} // namespace vl::shell
