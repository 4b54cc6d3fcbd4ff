#pragma once
// Which QML messages raised while a screen is on show mean that the screen is broken: a script
// error (an exception in a handler or a binding) or a value that could not be assigned. Warnings
// that leave the screen working (binding loops, deprecations, initial properties a screen does
// not declare) do not count. Pure.
#include <QString>

namespace vl::frame {

// `description` is the message as QML gives it (QQmlError::description()).
bool isScreenBreakingError(const QString& description);

} // namespace vl::frame
