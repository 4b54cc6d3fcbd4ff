#pragma once
// Thin calls of the shell updater: check, install, the in-room flag and the progress event.
// The answers are passed on as the shell's JSON objects; the update banner reads them.
#include "app/bridge/result.h"
#include "app/bridge/shell_channel.h"

#include <QJsonObject>

namespace vl::bridge {

inline constexpr char kUpdateProgressEvent[] = "velinora://cap-nhat";

// update_check; the answer is the UpdateCheckResult object ({status, ...}).
void updateCheck(const ShellChannel& shell, Reply<QJsonObject> reply);
// update_install; the answer is the UpdateInstallResult object.
void updateInstall(const ShellChannel& shell, Reply<QJsonObject> reply);
// update_set_in_room with {inRoom}.
void updateSetInRoom(const ShellChannel& shell, bool inRoom, Reply<Empty> reply = {});

// Calls `onProgress` with each UpdateProgress payload (object payloads only) while `context`
// lives. The returned function unsubscribes; calling it more than once is harmless.
std::function<void()> onUpdateProgress(shell::ShellEvents* events, QObject* context,
                                       std::function<void(const QJsonObject&)> onProgress);

} // namespace vl::bridge
