/*
 * Turns configured endpoints and host patterns into allowed scheme, host and port entries, and
 * decides whether an address may be reached. Entries and addresses pass through the same host
 * normalisation, so the comparison is plain equality or a dot-bounded suffix match. decideHost
 * only computes a decision; admitHost wraps it and logs a refusal naming only the host or scheme.
 */
#include "app/api/host_allow_list.h"

#include <QDebug>
#include <QHostAddress>
#include <optional>

namespace vl::api {
namespace {

const QStringList kWebSchemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ws"),
                              QStringLiteral("wss")};

// Only https and wss map to 443; every other scheme, http and ws among them, gets 80.
int defaultPort(const QString& scheme) {
    return scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? 443 : 80;
}

// The host as compared: ASCII, lower case, one trailing dot dropped ("example.com." names the
// same host as "example.com"). Empty when there is none or it is malformed.
QString normalHost(const QUrl& url) {
    // FullyEncoded yields the ASCII form of the host, so the different spellings of one name
    // compare equal.
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.endsWith(u'.')) host.chop(1);
    // Only one dot is dropped: "host.." or ".host" still ends or starts with a dot and is refused.
    if (host.isEmpty() || host.endsWith(u'.') || host.startsWith(u'.')) return {};
    return host;
}

bool isLoopbackHost(const QString& host) {
    if (host == QLatin1String("localhost")) return true;
    QHostAddress address;
    // setAddress accepts only literal IP addresses, so no name other than "localhost" counts as
    // loopback.
    return address.setAddress(host) && address.isLoopback();
}

bool hostMatches(const AllowedHost& allowed, const QString& host) {
    // With subdomains, "example.com" admits "a.example.com", where the character before the suffix
    // is a dot. It admits neither "example.com" itself nor "badexample.com".
    if (!allowed.subdomains) return host == allowed.host;
    return host.size() > allowed.host.size() + 1 && host.endsWith(allowed.host) &&
           host.at(host.size() - allowed.host.size() - 1) == u'.';
}

// "host", "host:port" or "*.domain[:port]" as an entry for `schemes`.
std::optional<AllowedHost> configuredHost(QString text, const QStringList& schemes) {
    text = text.trimmed();
    bool subdomains = false;
    if (text.startsWith(QLatin1String("*."))) {
        subdomains = true;
        text = text.mid(2);
    }
    if (text.isEmpty()) return std::nullopt;
    const QUrl url(QStringLiteral("https://") + text + u'/', QUrl::StrictMode);
    const QString host = normalHost(url);
    if (!url.isValid() || host.isEmpty() || !url.userInfo().isEmpty() || url.path() != QLatin1String("/") ||
        url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // port(-1) keeps -1 when no port was written. That means the scheme's default at decision
    // time, so "api.host" for https and wss matches port 443 for both.
    return AllowedHost{host, subdomains, url.port(-1), schemes};
}

// An endpoint URL as an entry for exactly its own scheme, host and port.
std::optional<AllowedHost> endpointHost(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const QString host = normalHost(url);
    if (!url.isValid() || !kWebSchemes.contains(scheme) || host.isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    return AllowedHost{host, false, url.port(defaultPort(scheme)), {scheme}};
}

} // namespace

HostAllowList HostAllowList::buildFallback() {
#ifdef VELINORA_RELEASE_BUILD
    return {};
#else
    return {{}, true};
#endif
}

HostAllowList makeHostAllowList(const AllowListSources& sources) {
    HostAllowList list;
    list.loopback = sources.loopback;
    auto add = [&list](std::optional<AllowedHost> entry) {
        // Entries equal in every field are kept once; an unusable entry is dropped without a
        // message.
        if (entry && !list.hosts.contains(*entry)) list.hosts.append(std::move(*entry));
    };
    for (const QString& url : sources.endpoints) add(endpointHost(url));
    const QStringList https{QStringLiteral("https")};
    const QStringList httpsAndWss{QStringLiteral("https"), QStringLiteral("wss")};
    for (const QString& h : sources.apiHosts) add(configuredHost(h, httpsAndWss));
    for (const QString& h : sources.mediaHosts) add(configuredHost(h, httpsAndWss));
    for (const QString& h : sources.storageHosts) add(configuredHost(h, https));
    return list;
}

HostDecision decideHost(const HostAllowList& list, const QUrl& url) {
    HostDecision decision;
    decision.scheme = url.scheme().toLower();
    decision.host = normalHost(url);
    if (!url.isValid() || !kWebSchemes.contains(decision.scheme) || decision.host.isEmpty()) return decision;
    // Credentials in the address would travel to the server; "http://allowed@other/" names `other`.
    if (!url.userInfo().isEmpty()) return decision;
    // Loopback is tried before the list and ignores the port.
    if (list.loopback && isLoopbackHost(decision.host)) {
        decision.allowed = true;
        return decision;
    }
    const int port = url.port(defaultPort(decision.scheme));
    for (const AllowedHost& allowed : list.hosts) {
        // -1 takes the default of the address's own scheme, so one configured entry admits both
        // https and wss on port 443.
        const int allowedPort = allowed.port < 0 ? defaultPort(decision.scheme) : allowed.port;
        if (allowed.schemes.contains(decision.scheme) && allowedPort == port && hostMatches(allowed, decision.host)) {
            decision.allowed = true;
            return decision;
        }
    }
    return decision;
}

bool admitHost(const HostAllowList& list, const QUrl& url, const char* what) {
    const HostDecision decision = decideHost(list, url);
    if (decision.allowed) return true;
    if (!kWebSchemes.contains(decision.scheme))
        qWarning().noquote() << "[net] refused" << what << "to an address of scheme"
                             << (decision.scheme.isEmpty() ? QStringLiteral("(none)") : decision.scheme);
    else if (decision.host.isEmpty())
        qWarning().noquote() << "[net] refused" << what << "to an address without a usable host";
    else
        qWarning().noquote() << "[net] refused" << what << "to host" << decision.host;
    return false;
}

} // namespace vl::api
