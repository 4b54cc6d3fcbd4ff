#pragma once
// The computer's platform and label as registered with the school at sign-in and at join.
#include "app/bridge/result.h"
#include "app/bridge/shell_channel.h"

namespace vl::bridge {

// The server's DevicePlatform. Every shell that is not Windows (macOS, Linux) registers as MACOS.
enum class DevicePlatform { Windows, Macos };

// "WINDOWS" or "MACOS", as sent to the server.
QString devicePlatformName(DevicePlatform platform);

struct DeviceInfo {
    DevicePlatform platform = DevicePlatform::Macos;
    QString label;
    bool operator==(const DeviceInfo&) const = default;
};

inline constexpr int kDeviceLabelMax = 60;

// `text` cut to at most `max` UTF-16 units, dropping a high surrogate that would lose its pair.
QString cutWithoutSplitting(const QString& text, int max);

// The device_info answer ({platform, name}) as the client registers it.
DeviceInfo deviceInfoFromReply(const QJsonValue& value);

// Calls device_info.
void fetchDeviceInfo(const ShellChannel& shell, Reply<DeviceInfo> reply);

} // namespace vl::bridge
