#pragma once
// The nine commands the screens may ask the shell for, and the permission names that guard them.
#include <QString>
#include <QStringList>
#include <optional>

namespace vl::shell {

enum class ShellCommand {
    SecretGet,
    SecretSet,
    SecretDelete,
    DeviceInfo,
    OpenLink,
    ShareSurface,
    UpdateCheck,
    UpdateInstall,
    UpdateSetInRoom,
};

// Wire names as the screens send them ("secret_get", ..., "update_set_in_room").
QString shellCommandName(ShellCommand command);
std::optional<ShellCommand> shellCommandFromName(const QString& name);
const QList<ShellCommand>& allShellCommands();

// "allow-secret-get" / "deny-secret-get": the command's name with dashes for underscores.
QString allowPermission(ShellCommand command);
QString denyPermission(ShellCommand command);

} // namespace vl::shell
