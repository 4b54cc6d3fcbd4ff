#pragma once
// The HTTP transport of the GraphQL client over QNetworkAccessManager: only the hosts of the
// client's allow-list, no cookies either way (a jar that stores nothing), redirects never
// followed (credentials never travel to another address), a time limit per request, a cap on the
// size of an answer, and requests that are not resendable never sent twice by Qt.
#include "app/api/host_allow_list.h"
#include "app/api/transport.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QObject>

namespace vl::api {

class AllowListedNetworkAccessManager;

// Keeps no cookie and offers none.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    bool insertCookie(const QNetworkCookie&) override { return false; }
    bool updateCookie(const QNetworkCookie&) override { return false; }
};

class NetworkTransport final : public QObject, public Transport {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultMaxAnswerBytes = 32 * 1024 * 1024;

    // Reaches only the hosts of `allowList`.
    explicit NetworkTransport(HostAllowList allowList, QObject* parent = nullptr,
                              qint64 maxAnswerBytes = kDefaultMaxAnswerBytes);
    // Reaches only HostAllowList::buildFallback() (loopback in development builds, nothing in
    // release builds) until it is built with the client's list.
    explicit NetworkTransport(QObject* parent = nullptr, qint64 maxAnswerBytes = kDefaultMaxAnswerBytes);
    ~NetworkTransport() override;

    // POSTs the request. Requests still open when the transport goes are aborted without a reply.
    // A request that is not resendable goes with a body Qt cannot rewind. Qt 6.4's HTTP/1 channel
    // sends a request (a POST too) once more when its connection, fresh or kept alive, closes
    // before the answer, but only after rewinding the body; so this one fails instead.
    void send(const TransportRequest& request, std::function<void(const TransportReply&)> reply) override;

private:
    AllowListedNetworkAccessManager* manager_;
    qint64 maxAnswerBytes_;
};

} // namespace vl::api
