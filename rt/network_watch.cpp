/*
 * Keeps the client's network-available flag in step with the system's reachability reports. The
 * constructor seeds the flag from the current reading, then updates it on each change. If no
 * reachability backend can be loaded, the constructor returns without setting the flag or
 * listening for changes.
 */
#include "rt/network_watch.h"

#include "rt/rt_client.h"
#include "rt/rt_log.h"

#include <QNetworkInformation>

namespace vl::rt {

bool networkAvailableFrom(int reachability) {
    // Only Disconnected counts as down, so Unknown, Local, Site and Online all count as available.
    return QNetworkInformation::Reachability(reachability) != QNetworkInformation::Reachability::Disconnected;
}

NetworkWatch::NetworkWatch(RtClient& client, QObject* parent) : QObject(parent), client_(client) {
    // An existing instance is reused; a backend is loaded only when none is loaded yet.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCDebug(lcRt) << "no network information backend; the network counts as available";
        return;
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    // The current state is seeded before connecting, so the client starts right even if no change
    // is ever reported.
    client_.setNetworkAvailable(networkAvailableFrom(int(info->reachability())));
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability r) { client_.setNetworkAvailable(networkAvailableFrom(int(r))); });
}

} // namespace vl::rt
