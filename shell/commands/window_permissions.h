#pragma once
// Which commands each window may run. A window may run a command when it holds the command's
// `allow-` permission and not its `deny-` permission; a window that was granted nothing may run
// nothing. Used on the UI thread only.
#include "shell/commands/shell_commands.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vl::shell {

class WindowPermissions {
public:
    // Adds `permissions` to the window's set. Names that are not a command permission are
    // ignored; the answer is false when there was any such name.
    bool grant(const QString& windowLabel, const QStringList& permissions);
    // Gives the window every `allow-` permission (the main window's set).
    void grantAllCommands(const QString& windowLabel);
    // Drops everything the window was granted.
    void revoke(const QString& windowLabel);

    bool allows(const QString& windowLabel, ShellCommand command) const;

    static bool isCommandPermission(const QString& permission);

private:
    QHash<QString, QSet<QString>> granted_;
};

} // namespace vl::shell
