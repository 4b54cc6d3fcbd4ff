#include "app/api/network_transport.h"

#include "app/api/allow_listed_network.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace vl::api {

namespace {

// A request body that Qt may read once and never rewind. Qt resends a request only after
// resetting its body (QHttpNetworkConnectionChannel::resetUploadData); with this body the reset
// fails and the reply finishes with ContentReSendError instead. Random-access, so that Qt reads it
// in place rather than buffering a copy it could rewind.
class OneShotBody final : public QIODevice {
public:
    OneShotBody(QByteArray bytes, QObject* parent) : QIODevice(parent), bytes_(std::move(bytes)) {
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes_.size(); }
    bool seek(qint64 pos) override { return pos >= this->pos() && QIODevice::seek(pos); }
    bool reset() override { return seek(0); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = qMin(maxSize, qint64(bytes_.size()) - pos());
        if (n <= 0) return 0;
        memcpy(data, bytes_.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
};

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
    case QNetworkReply::ContentReSendError: return QStringLiteral("connection lost before the answer (not sent again)");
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

    QNetworkReply* pending = nullptr;
    if (request.resendable) {
        pending = manager_->post(http, request.body);
    } else {
        http.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        http.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto* body = new OneShotBody(request.body, nullptr);
        pending = manager_->post(http, body);
        body->setParent(pending);
    }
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
