#pragma once
// Turning the computer's raw name into the device name shown to the school.
#include <QByteArray>
#include <QString>

namespace vl::shell {

inline constexpr int kDeviceNameMaxChars = 60;

QString fallbackDeviceName();  // "Máy tính"

// Trims, removes every trailing ".local", keeps at most 60 code points (counted after NFC) without
// control characters and without cutting a character in two, trims again; "Máy tính" when
// nothing is left.
QString normalizeDeviceName(const QString& raw);

// PRETTY_HOSTNAME from the text of /etc/machine-info (an environment-style file: KEY=value lines,
// values optionally quoted); empty when it is not there.
QString prettyHostNameFromMachineInfo(const QByteArray& content);

} // namespace vl::shell
