#pragma once
// The network access of a QML engine (remote images, XMLHttpRequest) through the client's
// allow-list. Install with QQmlEngine::setNetworkAccessManagerFactory before loading anything;
// the factory must outlive the engine (the engine does not own it). create() runs on the
// engine's loader threads: the list is copied, never shared mutably.
#include "app/api/allow_listed_network.h"

#include <QQmlNetworkAccessManagerFactory>

namespace vl::api {

class AllowListedQmlNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    explicit AllowListedQmlNetworkFactory(HostAllowList allowList) : allowList_(std::move(allowList)) {}

    QNetworkAccessManager* create(QObject* parent) override {
        return new AllowListedNetworkAccessManager(allowList_, parent);
    }

private:
    const HostAllowList allowList_;
};

} // namespace vl::api
