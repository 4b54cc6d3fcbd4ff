/*
 * Maps the shell's device_info answer to the platform and label the client registers. Only the
 * exact text "windows" counts as Windows, and the name is cut to kDeviceLabelMax UTF-16 units
 * without leaving half a surrogate pair.
 */
#include "app/bridge/device_info.h"

namespace vl::bridge {

QString devicePlatformName(DevicePlatform platform) {
    return platform == DevicePlatform::Windows ? QStringLiteral("WINDOWS") : QStringLiteral("MACOS");
}

QString cutWithoutSplitting(const QString& text, int max) {
    if (text.size() <= max) return text;
    int end = max;
    // text is longer than max here, so text.at(end) exists. With max 60 and an emoji at units
    // 59–60, the pair straddles the cut, so end moves back to 59 and the emoji is dropped whole.
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate()) --end;
    return text.left(end);
}

DeviceInfo deviceInfoFromReply(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    DeviceInfo info;
    info.platform = o.value(QStringLiteral("platform")).toString() == QLatin1String("windows")
                        ? DevicePlatform::Windows
                        : DevicePlatform::Macos;
    info.label = cutWithoutSplitting(o.value(QStringLiteral("name")).toString(), kDeviceLabelMax);
    return info;
}

void fetchDeviceInfo(const ShellChannel& shell, Reply<DeviceInfo> reply) {
    shell.call(QStringLiteral("device_info"), {}, [reply = std::move(reply)](const shell::CommandResult& r) {
        if (!r.ok()) return reply(Result<DeviceInfo>::failure(r.error));
        reply(Result<DeviceInfo>::success(deviceInfoFromReply(r.value)));
    });
}

} // namespace vl::bridge
