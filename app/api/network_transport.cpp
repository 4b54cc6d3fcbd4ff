#include "app/api/network_transport.h"

#include "app/api/allow_listed_network.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace vl::api {

namespace {

// A short description of a failed exchange, from the error code only: Qt's own error strings
// carry the address.
QString describe(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("connection closed by the server");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: return QStringLiteral("timed out or cancelled");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("TLS handshake failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return QStringLiteral("network unavailable");
    default: return QStringLiteral("network error %1").arg(int(error));
    }
}

} // namespace

NetworkTransport::NetworkTransport(QObject* parent, qint64 maxAnswerBytes)
    : NetworkTransport(HostAllowList::buildFallback(), parent, maxAnswerBytes) {}

NetworkTransport::NetworkTransport(HostAllowList allowList, QObject* parent, qint64 maxAnswerBytes)
    : QObject(parent), manager_(new AllowListedNetworkAccessManager(std::move(allowList), this)),
      maxAnswerBytes_(maxAnswerBytes) {
    manager_->setCookieJar(new NoCookieJar(manager_));
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager_->setStrictTransportSecurityEnabled(false);
}

NetworkTransport::~NetworkTransport() {
    // Open replies are children of the manager; abort them quietly.
    for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>()) {
        reply->disconnect(this);
        reply->abort();
    }
}

void NetworkTransport::send(const TransportRequest& request, std::function<void(const TransportReply&)> reply) {
    QNetworkRequest http(request.url);
    for (const auto& [name, value] : request.headers) http.setRawHeader(name, value);
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    http.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    http.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The transfer timeout ends an exchange that goes quiet; the deadline ends one that trickles.
    const int timeoutMs = qMax(1, request.timeoutMs);
    http.setTransferTimeout(timeoutMs);

    QNetworkReply* pending = manager_->post(http, request.body);
    auto* deadline = new QTimer(pending);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, pending, [pending] { pending->abort(); });
    deadline->start(timeoutMs);
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 limit = maxAnswerBytes_;
    connect(pending, &QNetworkReply::downloadProgress, this, [pending, tooLarge, limit](qint64 received, qint64) {
        if (received > limit && !*tooLarge) {
            *tooLarge = true;
            pending->abort();
        }
    });
    connect(pending, &QNetworkReply::finished, this, [pending, tooLarge, reply = std::move(reply)] {
        pending->deleteLater();
        TransportReply out;
        const QVariant status = pending->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        out.status = status.isValid() ? status.toInt() : 0;
        const QNetworkReply::NetworkError error = pending->error();
        if (out.status > 0) {
            for (const auto& [name, value] : pending->rawHeaderPairs()) out.headers.append({name, value});
            if (*tooLarge) {
                out.complete = false;
                out.error = QStringLiteral("answer too large");
            } else {
                if (pending->isOpen()) out.body = pending->readAll();
                // An error status is still a whole answer; a broken connection or a time limit
                // after the status line is not.
                const bool broken = (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
                                    error == QNetworkReply::ProtocolFailure;
                if (broken) {
                    out.complete = false;
                    out.error = describe(error);
                }
            }
        } else {
            out.error = refusedByAllowList(*pending) ? QStringLiteral("host not allowed") : describe(error);
        }
        reply(out);
    });
}

} // namespace vl::api
