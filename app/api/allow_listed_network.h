#pragma once
// The client's network access manager: a request to a host outside the allow-list never leaves.
// It finishes as a network failure (no status) without a socket being opened, and one "[net]"
// line names the host. Redirects that the manager would follow itself are checked against the
// same list before they are followed.
#include "app/api/host_allow_list.h"

#include <QNetworkAccessManager>

namespace vl::api {

class AllowListedNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit AllowListedNetworkAccessManager(HostAllowList allowList, QObject* parent = nullptr);

    const HostAllowList& allowList() const { return allowList_; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    HostAllowList allowList_;
};

// True for a reply that the allow-list refused (it never reached the network).
bool refusedByAllowList(const QNetworkReply& reply);

} // namespace vl::api
