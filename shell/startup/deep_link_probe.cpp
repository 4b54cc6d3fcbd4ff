/*
 * Collects the URL arrays of deep-link new-url events from ShellEvents into received_, and emits
 * textChanged after each one. text() joins them with the launch links from DeepLinks into one
 * compact JSON object.
 */
#include "shell/startup/deep_link_probe.h"

#include "shell/command_invoker.h"
#include "shell/startup/deep_links.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vl::shell {

DeepLinkProbe::DeepLinkProbe(const DeepLinks& links, ShellEvents& events, QObject* parent)
    : QObject(parent), links_(links) {
    setObjectName(QStringLiteral("shell.deepLinks"));
    connect(&events, &ShellEvents::event, this, [this](const QString& name, const QJsonValue& payload) {
        // Other shell events are ignored. The URLs of a payload array are appended in order, and a
        // payload that is not an array adds nothing.
        if (name != QLatin1String(kDeepLinkNewUrlEvent)) return;
        for (const QJsonValue& url : payload.toArray()) received_.append(url);
        emit textChanged();
    });
}

QString DeepLinkProbe::text() const {
    const QJsonObject o{{QStringLiteral("current"), links_.current()}, {QStringLiteral("received"), received_}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace vl::shell
