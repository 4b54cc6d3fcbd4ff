#pragma once
// The shell's deep links as the frame reads them: the links that launched the process (asked
// once per window session; the same answer after every restart) and the links that arrive while
// it runs. Entries that are not strings are skipped.
#include "app/bridge/result.h"
#include "app/bridge/shell_channel.h"

#include <QStringList>
#include <functional>

class QObject;

namespace vl::bridge {

// plugin:deep-link|get_current: the launch links; an empty list when there were none or the
// window may not ask (only the main window may).
void deepLinksAtLaunch(const ShellChannel& shell, Reply<QStringList> reply);

// Calls `onLinks` with each deep-link://new-url list while `context` lives; the returned function
// stops it. Nothing happens without `events`.
std::function<void()> onNewDeepLinks(shell::ShellEvents* events, QObject* context,
                                     std::function<void(const QStringList&)> onLinks);

// The strings of a JSON array (null or anything else: empty).
QStringList deepLinkList(const QJsonValue& value);

} // namespace vl::bridge
