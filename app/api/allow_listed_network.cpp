#include "app/api/allow_listed_network.h"

#include <QNetworkReply>
#include <QTimer>

namespace vl::api {
namespace {

constexpr char kRefusedProperty[] = "vlRefusedByAllowList";

// The answer to a refused request: nothing to read, finished with a connection error on the next
// turn of the event loop (callers connect to it after creating it, as with any reply).
class RefusedReply final : public QNetworkReply {
public:
    RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent) {
        setProperty(kRefusedProperty, true);
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        setError(ConnectionRefusedError, QStringLiteral("refused by the client's network allow-list"));
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setFinished(true);
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(ConnectionRefusedError);
            emit finished();
        });
    }
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

int portOf(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("wss") ? 443 : 80);
}

// Whether `policy` would have let Qt follow a redirect from `from` to `to` (the manager asks Qt to
// leave every redirect to it, so it applies the policy the request asked for).
bool policyFollows(QNetworkRequest::RedirectPolicy policy, const QUrl& from, const QUrl& to) {
    switch (policy) {
    case QNetworkRequest::NoLessSafeRedirectPolicy:
        return !(from.scheme() == QLatin1String("https") && to.scheme() == QLatin1String("http"));
    case QNetworkRequest::SameOriginRedirectPolicy:
        return from.scheme() == to.scheme() && from.host() == to.host() && portOf(from) == portOf(to);
    case QNetworkRequest::UserVerifiedRedirectPolicy: // the caller decides after this check
    case QNetworkRequest::ManualRedirectPolicy:
        return true;
    }
    return false;
}

} // namespace

AllowListedNetworkAccessManager::AllowListedNetworkAccessManager(HostAllowList allowList, QObject* parent)
    : QNetworkAccessManager(parent), allowList_(std::move(allowList)) {}

QNetworkReply* AllowListedNetworkAccessManager::createRequest(Operation op, const QNetworkRequest& request,
                                                              QIODevice* outgoingData) {
    if (!admitHost(allowList_, request.url(), "a request")) return new RefusedReply(op, request, this);

    const QVariant asked = request.attribute(QNetworkRequest::RedirectPolicyAttribute);
    const auto policy = asked.isValid() ? QNetworkRequest::RedirectPolicy(asked.toInt()) : redirectPolicy();
    if (policy == QNetworkRequest::ManualRedirectPolicy)
        return QNetworkAccessManager::createRequest(op, request, outgoingData);

    // Redirects Qt follows by itself never come back here: each one waits for the list's answer.
    QNetworkRequest checked(request);
    checked.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, checked, outgoingData);
    connect(reply, &QNetworkReply::redirected, reply, [reply, policy, list = allowList_](const QUrl& target) {
        const QUrl from = reply->url();
        const QUrl to = from.resolved(target);
        if (!admitHost(list, to, "a redirect") || !policyFollows(policy, from, to)) {
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
            return;
        }
        if (policy != QNetworkRequest::UserVerifiedRedirectPolicy) emit reply->redirectAllowed();
    });
    return reply;
}

bool refusedByAllowList(const QNetworkReply& reply) {
    return reply.property(kRefusedProperty).toBool();
}

} // namespace vl::api
