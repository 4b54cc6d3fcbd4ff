#include "app/frame/deep_link_follower.h"

#include "app/frame/addresses.h"
#include "app/frame/router.h"
#include "app/frame/window_storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

namespace vl::frame {

std::optional<QString> joinTokenOfLinks(const QStringList& links, const QString& scheme) {
    for (const QString& link : links) {
        const QUrl url(link, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().compare(scheme, Qt::CaseInsensitive) != 0) continue;
        if (url.host() != QLatin1String("j") || url.hasQuery() || url.hasFragment()) continue;
        QString token = url.path();
        if (!token.startsWith(u'/')) continue;
        token.remove(0, 1);
        if (token.endsWith(u'/')) token.chop(1);
        if (token.isEmpty() || token.contains(u'/')) continue;
        return token;
    }
    return std::nullopt;
}

DeepLinkFollower::DeepLinkFollower(Router& router, WindowStorage& storage, QString scheme, QObject* parent)
    : QObject(parent), router_(router), storage_(storage), scheme_(std::move(scheme)) {}

void DeepLinkFollower::start(const DeepLinkSource& source) {
    if (source.subscribe) source.subscribe(this, [this](const QStringList& links) { follow(links); });
    if (!source.atLaunch) return;
    QPointer<DeepLinkFollower> self(this);
    source.atLaunch([self](const QStringList& links) {
        if (self) self->launchLinks(links);
    });
}

void DeepLinkFollower::launchLinks(const QStringList& links) {
    // The shell answers the same list after every restart of the session: handled once per window.
    const QString key = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(links)).toJson(QJsonDocument::Compact));
    if (storage_.value(QLatin1String(kDeepLinkCurrentKey)).toString() == key) return;
    storage_.setValue(QLatin1String(kDeepLinkCurrentKey), key);
    follow(links);
}

bool DeepLinkFollower::follow(const QStringList& links) {
    const std::optional<QString> token = joinTokenOfLinks(links, scheme_);
    if (!token) return false;
    // A class is never interrupted; the room check is not a class yet.
    if (isRoomPath(router_.address())) {
        qInfo("[frame] a join link arrived during a class; not followed");
        return false;
    }
    // The intake route stores the token (or clears the store when it is malformed) and replaces
    // itself with /j at once.
    router_.push(QStringLiteral("/j/") + QString::fromLatin1(QUrl::toPercentEncoding(*token)));
    emit followed();
    return true;
}

} // namespace vl::frame
