/*
 * Keeps a set of granted command permission names for each window label, and accepts only the
 * allow- and deny- forms of known commands; allows answers from that set.
 */
#include "shell/commands/window_permissions.h"

namespace vl::shell {

// Scans every command and compares against both its allow- and deny- names, so any other spelling
// is not a command permission.
bool WindowPermissions::isCommandPermission(const QString& permission) {
    for (ShellCommand command : allShellCommands())
        if (permission == allowPermission(command) || permission == denyPermission(command)) return true;
    return false;
}

bool WindowPermissions::grant(const QString& windowLabel, const QStringList& permissions) {
    bool allKnown = true;
    // operator[] creates the window's entry even when no name is accepted, so a grant with only
    // unknown names still leaves an empty set behind.
    QSet<QString>& set = granted_[windowLabel];
    for (const QString& permission : permissions) {
        if (isCommandPermission(permission))
            set.insert(permission);
        else
            allKnown = false;
    }
    return allKnown;
}

void WindowPermissions::grantAllCommands(const QString& windowLabel) {
    QSet<QString>& set = granted_[windowLabel];
    for (ShellCommand command : allShellCommands()) set.insert(allowPermission(command));
}

void WindowPermissions::revoke(const QString& windowLabel) { granted_.remove(windowLabel); }

bool WindowPermissions::allows(const QString& windowLabel, ShellCommand command) const {
    const auto it = granted_.constFind(windowLabel);
    if (it == granted_.constEnd()) return false;
    // A held deny- overrides the allow- whatever order they were granted in, since both are plain
    // members of the same set.
    return it->contains(allowPermission(command)) && !it->contains(denyPermission(command));
}

} // namespace vl::shell
