#pragma once
// The room shell kind: "windows" on Windows, "macos" everywhere else. The live room picks its
// camera and microphone help by it, and only "macos" offers the screen-share surface choice.
#include <QString>

namespace vl::bridge {

// For a QSysInfo::productType() value.
QString roomShellFor(const QString& productType);

// For this computer.
QString roomShell();

} // namespace vl::bridge
