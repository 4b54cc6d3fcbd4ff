/*
 * Selects arguments that begin with the scheme and a colon. Launch links are kept for current(),
 * and links passed later to deliver() become one event on the ShellEvents object.
 */
#include "shell/startup/deep_links.h"

#include "shell/command_invoker.h"

#include <QJsonArray>

namespace vl::shell {

DeepLinks::DeepLinks(QString scheme, ShellEvents* events, QObject* parent)
    : QObject(parent), scheme_(std::move(scheme)), events_(events) {}

QStringList DeepLinks::linksIn(const QStringList& arguments, const QString& scheme) {
    // The colon is part of the prefix, so a longer scheme that shares the same start, or the bare
    // scheme word, does not match. Case is ignored, but each argument is kept as written.
    const QString prefix = scheme + u':';
    QStringList links;
    for (const QString& a : arguments)
        if (a.startsWith(prefix, Qt::CaseInsensitive)) links.append(a);
    return links;
}

void DeepLinks::setLaunchArguments(const QStringList& arguments) {
    launch_ = linksIn(arguments, scheme_);
}

QJsonValue DeepLinks::current() const {
    // An empty launch list gives JSON null rather than an empty array.
    if (launch_.isEmpty()) return QJsonValue(QJsonValue::Null);
    return QJsonArray::fromStringList(launch_);
}

void DeepLinks::deliver(const QStringList& arguments) {
    const QStringList links = linksIn(arguments, scheme_);
    // Nothing is emitted when there are no links, or when no events object was given, since the
    // constructor accepts null.
    if (links.isEmpty() || !events_) return;
    emit events_->event(QString::fromLatin1(kDeepLinkNewUrlEvent), QJsonArray::fromStringList(links));
}

} // namespace vl::shell
