#pragma once
// Fire-and-forget shell calls whose errors the frame ignores: external links and the
// screen-share surface choice.
#include "app/bridge/shell_channel.h"

#include <functional>

namespace vl::bridge {

// open_link with `url` = href; errors are ignored.
void openExternalLink(const ShellChannel& shell, const QString& href);

// Tells the shell "screen" or "window" before a display stream is asked for.
using SurfacePicker = std::function<void(const QString& surface)>;

// The picker for the room shell kind: present only for "macos" (share_surface, errors ignored);
// empty otherwise.
SurfacePicker shareSurfacePicker(const ShellChannel& shell, const QString& roomShellKind);

} // namespace vl::bridge
