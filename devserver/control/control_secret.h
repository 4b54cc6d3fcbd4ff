#pragma once
// The secret that guards the test-control routes: made at each start and handed to the test
// harness through a file only the user can read.
#include <QByteArray>
#include <QString>

namespace vl::devserver {

// 32 bytes from the operating system's random source, as 64 lower-case hexadecimal digits.
QByteArray newControlSecret();

// Writes `secret` to `path` with mode 0600, replacing an existing regular file (whose mode is
// narrowed first); a symbolic link at `path` is refused. Returns an error text, or empty.
QString writeControlSecret(const QString& path, const QByteArray& secret);

} // namespace vl::devserver
