/*
 * Sends shell commands whose answers are dropped: ShellChannel::call gets no reply and substitutes
 * a no-op.
 */
#include "app/bridge/shell_actions.h"

namespace vl::bridge {

void openExternalLink(const ShellChannel& shell, const QString& href) {
    shell.call(QStringLiteral("open_link"), {{QStringLiteral("url"), href}});
}

SurfacePicker shareSurfacePicker(const ShellChannel& shell, const QString& roomShellKind) {
    if (roomShellKind != QLatin1String("macos")) return {};
    // The channel is captured by value, so the picker keeps the invoker pointer and window label
    // after the caller's channel is gone.
    return [shell](const QString& surface) {
        shell.call(QStringLiteral("share_surface"), {{QStringLiteral("surface"), surface}});
    };
}

} // namespace vl::bridge
