/*
 * Turns the shell's deep-link answers into string lists. deepLinksAtLaunch asks the launch command
 * once per call, and onNewDeepLinks listens for the new-url event. Both pass their JSON through
 * deepLinkList.
 */
#include "app/bridge/deep_links_bridge.h"

#include <QJsonArray>

namespace vl::bridge {

QStringList deepLinkList(const QJsonValue& value) {
    QStringList links;
    // toArray gives an empty array for null or non-array values, so those yield an empty list;
    // ["a", 3, "b"] gives ["a", "b"].
    for (const QJsonValue& entry : value.toArray())
        if (entry.isString()) links.append(entry.toString());
    return links;
}

void deepLinksAtLaunch(const ShellChannel& shell, Reply<QStringList> reply) {
    shell.call(QLatin1String(shell::kDeepLinkGetCurrentCommand), {},
               [reply = std::move(reply)](const shell::CommandResult& r) {
                   // A failed command still answers success with an empty list, so callers never
                   // see the shell's error.
                   reply(Result<QStringList>::success(r.ok() ? deepLinkList(r.value) : QStringList()));
               });
}

std::function<void()> onNewDeepLinks(shell::ShellEvents* events, QObject* context,
                                     std::function<void(const QStringList&)> onLinks) {
    if (!events) return [] {};
    const QMetaObject::Connection connection = QObject::connect(
        events, &shell::ShellEvents::event, context,
        [onLinks = std::move(onLinks)](const QString& name, const QJsonValue& payload) {
            // Events with any other name are ignored.
            if (name == QLatin1String(shell::kDeepLinkNewUrlEvent)) onLinks(deepLinkList(payload));
        });
    return [connection] { QObject::disconnect(connection); };
}

} // namespace vl::bridge
