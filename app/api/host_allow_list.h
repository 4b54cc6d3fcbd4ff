#pragma once
// The hosts the client may reach: the school API's endpoints, the configured API, media and
// storage hosts, and in development builds any loopback host. One pure rule over an address,
// used by every network access manager and socket the client opens.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace vl::api {

struct AllowedHost {
    QString host;          // ASCII (punycode), lower case, no trailing dot
    bool subdomains = false; // configured as "*.host": every name under `host`, not `host` itself
    int port = -1;         // -1: the default port of the address's scheme
    QStringList schemes;   // lower case: "https", "wss", …

    bool operator==(const AllowedHost&) const = default;
};

struct HostAllowList {
    QList<AllowedHost> hosts;
    bool loopback = false;  // any loopback host ("localhost", 127.0.0.0/8, ::1), any port, http(s) and ws(s)

    // Development builds: loopback only; release builds: nothing. For a network access made
    // before the configured list was handed to it.
    static HostAllowList buildFallback();
};

// Where the allowed hosts come from.
struct AllowListSources {
    QStringList endpoints;     // absolute URLs (GraphQL, control channel, collaboration): each
                               // allows exactly its scheme, host and port
    QStringList apiHosts;      // "host", "host:port" or "*.domain": https and wss
    QStringList mediaHosts;    // the same forms: wss and https
    QStringList storageHosts;  // the same forms: https
    bool loopback = false;     // development builds
};

// The list for `sources`; entries that are not usable host names are left out.
HostAllowList makeHostAllowList(const AllowListSources& sources);

struct HostDecision {
    bool allowed = false;
    // The host as compared, for a log line (never the whole address: it may carry a signature
    // or a token); empty when the address has none.
    QString host;
    QString scheme;
};

// Only http, https, ws and wss addresses with a host and without user info are considered;
// the host is compared in lower case and without a trailing dot, the port with the scheme's
// default filled in.
HostDecision decideHost(const HostAllowList& list, const QUrl& url);

// decideHost, with one "[net]" log line naming the refused host and what was refused.
bool admitHost(const HostAllowList& list, const QUrl& url, const char* what);

} // namespace vl::api
