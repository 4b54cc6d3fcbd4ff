/*
 * Builds the shell's AppConfig from the build-time settings and checks it. makeAppConfig fills
 * fixed product values and splits the host lists. It keeps an updater section only when both its
 * endpoint and key are set, and derives the content security policy from the hosts. validateConfig
 * and validateReleaseConfig then return readable problem strings, and an empty list means no
 * problem was found. Helpers in the anonymous namespace split host lists, prefix schemes and
 * recognise development host names.
 */
#include "shell/startup/app_config.h"

#include "shell/startup/app_config_build.h"

#include <QByteArray>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace vl::shell {
namespace {

// Fixed sources of the policy: third-party hosts and the development loopback services.
constexpr auto kYouTubeScriptHosts = "https://www.youtube.com https://s.ytimg.com";
constexpr auto kYouTubeEmbedHost = "https://www.youtube-nocookie.com";
constexpr auto kTagManagerHost = "https://www.googletagmanager.com";
constexpr auto kAnalyticsHosts = "https://*.google-analytics.com https://*.analytics.google.com";
constexpr auto kObjectStorageHost = "*.r2.cloudflarestorage.com";
constexpr auto kDevSchoolApi = "http://127.0.0.1:58081";
constexpr auto kDevSchoolApiSocket = "ws://127.0.0.1:58081";
constexpr auto kDevLiveKit = "ws://localhost:7880";
constexpr auto kIpcSources = "ipc: http://ipc.localhost";

QStringList splitHosts(const QString& text) {
    // Any run of commas, semicolons or whitespace separates hosts, so "a.vn, b.vn;c.vn" gives
    // three entries, and stray separators give no empty ones.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

QString withScheme(const QStringList& hosts, const QString& scheme) {
    QStringList out;
    for (const QString& h : hosts) out.append(scheme + QStringLiteral("://") + h);
    return out.join(u' ');
}

QString hostWithoutPort(const QString& host) {
    // Cuts at the first colon and lowercases, so "API.vn:8443" becomes "api.vn".
    const qsizetype colon = host.indexOf(u':');
    return (colon < 0 ? host : host.left(colon)).toLower();
}

// Names that only make sense on a development machine.
bool isDevelopmentHost(const QString& hostName) {
    const QString h = hostName.toLower();
    if (h.isEmpty()) return true;
    for (const char* tld : {"localhost", "test", "invalid", "example"})
        if (h == QLatin1String(tld) || h.endsWith(u'.' + QLatin1String(tld))) return true;
    // Brackets around an IPv6 literal are stripped before parsing; a name that is not an address
    // parses as null, and this test does not count it as development.
    const QHostAddress address(h.startsWith(u'[') ? h.mid(1, h.size() - 2) : h);
    return !address.isNull() && (address.isLoopback() || address == QHostAddress::AnyIPv4 ||
                                 address == QHostAddress::AnyIPv6);
}

QString checkReleaseUrl(const QString& name, const QString& text, const QStringList& schemes) {
    // Checks run in order and stop at the first failure, giving at most one message per URL; an
    // empty return means the URL passed.
    if (text.trimmed().isEmpty()) return QStringLiteral("%1 is not set").arg(name);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("%1 is not a valid URL").arg(name);
    if (!schemes.contains(url.scheme()))
        return QStringLiteral("%1 must use %2, not %3").arg(name, schemes.join(QStringLiteral(" or ")), url.scheme());
    if (isDevelopmentHost(url.host()))
        return QStringLiteral("%1 points at a development host (%2)").arg(name, url.host());
    return {};
}

} // namespace

BuildSettings compiledBuildSettings() {
    return {
        QStringLiteral(VELINORA_CFG_API_HOSTS),
        QStringLiteral(VELINORA_CFG_LIVEKIT_HOSTS),
        QStringLiteral(VELINORA_CFG_UPDATE_ENDPOINT),
        QStringLiteral(VELINORA_CFG_UPDATE_PUBKEY),
    };
}

AppConfig makeAppConfig(const BuildSettings& settings) {
    AppConfig c;
    c.productName = QStringLiteral("Velinora Teacher");
    c.version = QStringLiteral("1.0.0");
    c.bundleIdentifier = QStringLiteral("vn.velinora.edu.classroom");
    c.deepLinkScheme = QStringLiteral("velinora-teacher");
    c.ownOriginScheme = QStringLiteral("velinora-app");
    c.localAssetPortText = QStringLiteral("47871");
    c.mainWindow = {QStringLiteral("main"), QStringLiteral("Velinora — Lớp học"), 1366, 820, 1024, 700,
                    QStringLiteral("index.html")};
    c.apiHosts = splitHosts(settings.apiHosts);
    c.liveKitHosts = splitHosts(settings.liveKitHosts);
    c.storageHosts = objectStorageHosts();
    // Whitespace around either value is ignored, so a blank endpoint or key leaves updater empty.
    const QString endpoint = settings.updateEndpoint.trimmed();
    const QString key = settings.updatePublicKey.trimmed();
    if (!endpoint.isEmpty() && !key.isEmpty()) c.updater = UpdaterConfig{endpoint, key};
    // The policy is built from the split lists, so it must come after apiHosts and liveKitHosts
    // are set.
    c.contentSecurityPolicy = contentSecurityPolicy(c.apiHosts, c.liveKitHosts);
    return c;
}

QStringList objectStorageHosts() {
    return {QLatin1String(kObjectStorageHost)};
}

QString contentSecurityPolicy(const QStringList& apiHosts, const QStringList& liveKitHosts) {
    const QString objectStorage = withScheme(objectStorageHosts(), QStringLiteral("https"));
    QStringList apiBoth;
    for (const QString& h : apiHosts) apiBoth << QStringLiteral("https://") + h << QStringLiteral("wss://") + h;
    QStringList liveKitBoth;
    for (const QString& h : liveKitHosts) liveKitBoth << QStringLiteral("wss://") + h << QStringLiteral("https://") + h;
    auto join = [](QStringList parts) {
        // Dropping empty parts keeps an empty host list from leaving a double space inside a
        // directive.
        parts.removeAll(QString());
        return parts.join(u' ');
    };
    const QStringList directives = {
        QStringLiteral("default-src 'self'"),
        join({QStringLiteral("script-src 'self' 'wasm-unsafe-eval'"), QLatin1String(kYouTubeScriptHosts),
              QLatin1String(kTagManagerHost)}),
        join({QStringLiteral("frame-src"), QLatin1String(kYouTubeEmbedHost), QStringLiteral("https:")}),
        join({QStringLiteral("connect-src 'self'"), QLatin1String(kIpcSources), QLatin1String(kDevSchoolApi),
              QLatin1String(kDevSchoolApiSocket), apiBoth.join(u' '), QLatin1String(kDevLiveKit),
              liveKitBoth.join(u' '), QLatin1String(kAnalyticsHosts), QLatin1String(kTagManagerHost),
              objectStorage}),
        join({QStringLiteral("img-src 'self' data: blob:"), QLatin1String(kDevSchoolApi),
              withScheme(apiHosts, QStringLiteral("https")), QLatin1String(kAnalyticsHosts),
              QLatin1String(kTagManagerHost), objectStorage}),
        QStringLiteral("media-src 'self' blob: mediastream: https:"),
        QStringLiteral("style-src 'self' 'unsafe-inline'"),
        QStringLiteral("font-src 'self' data:"),
    };
    // Directives are separated by "; ", which is why a host containing ';' or spaces, refused by
    // isPolicyHost, could otherwise add a directive of its own.
    return directives.join(QStringLiteral("; "));
}

bool isPolicyHost(const QString& host) {
    // Each label is 1 to 63 letters, digits or inner hyphens; labels are dot-separated, may start
    // with "*.", and may end in ":" plus one to five digits, captured as the port.
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:\\*\\.)?[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*"
        "(?::([0-9]{1,5}))?$"));
    const QRegularExpressionMatch m = pattern.match(host);
    // The length cap allows 253 characters of name plus 6 for a ":65535" suffix.
    if (!m.hasMatch() || host.size() > 253 + 6) return false;
    // The pattern admits any five digits, so ports above 65535, such as 99999, are refused here.
    return !m.hasCaptured(1) || m.captured(1).toUInt() <= 65535;
}

bool isMinisignPublicKey(const QString& text) {
    const QString trimmed = text.trimmed();
    // Decoding aborts on any invalid base64 character, and the result converts to false when it
    // fails.
    const auto file = QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (trimmed.isEmpty() || !file) return false;
    QList<QByteArray> lines = file.decoded.split('\n');
    // A single trailing newline is dropped, so "comment\nkey\n" counts as two lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.size() != 2 || !lines[0].startsWith("untrusted comment:")) return false;
    // The second line is trimmed before decoding, so a trailing carriage return or spaces are
    // tolerated.
    const auto record = QByteArray::fromBase64Encoding(lines[1].trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return record && record.decoded.size() == 42 && record.decoded.startsWith("Ed");
}

QStringList validateConfig(const AppConfig& config) {
    QStringList problems;
    // Every host in both lists is checked, since each one is written verbatim into the policy.
    for (const QString& h : config.apiHosts + config.liveKitHosts)
        if (!isPolicyHost(h)) problems << QStringLiteral("host name \"%1\" is not a plain host name").arg(h);
    if (config.updater) {
        const QUrl url(config.updater->endpoint, QUrl::StrictMode);
        // Any http or https URL with a host passes here; plain http and loopback hosts are refused
        // only by validateReleaseConfig.
        if (!url.isValid() || url.host().isEmpty() ||
            (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
            problems << QStringLiteral("VELINORA_UPDATE_ENDPOINT is not an http(s) URL");
        if (!isMinisignPublicKey(config.updater->publicKey))
            problems << QStringLiteral("VELINORA_UPDATE_PUBKEY is not a base64 minisign public key");
    }
    return problems;
}

QStringList validateReleaseConfig(const AppConfig& config, const QList<NamedEndpoint>& endpoints) {
    QStringList problems;
    if (!config.updater) {
        problems << QStringLiteral("the updater is not configured (VELINORA_UPDATE_ENDPOINT, VELINORA_UPDATE_PUBKEY)");
    } else {
        // Only https is accepted for the updater endpoint, while the named endpoints also accept
        // wss.
        const QString p = checkReleaseUrl(QStringLiteral("VELINORA_UPDATE_ENDPOINT"), config.updater->endpoint,
                                          {QStringLiteral("https")});
        if (!p.isEmpty()) problems << p;
    }
    for (const NamedEndpoint& e : endpoints) {
        const QString p = checkReleaseUrl(e.name, e.url, {QStringLiteral("https"), QStringLiteral("wss")});
        if (!p.isEmpty()) problems << p;
    }
    // Pairs of a setting name and a list let both host lists share one loop and name the setting
    // in each message.
    const std::pair<const char*, const QStringList*> lists[] = {{"VELINORA_API_HOSTS", &config.apiHosts},
                                                                {"VELINORA_LIVEKIT_HOSTS", &config.liveKitHosts}};
    for (const auto& [name, hosts] : lists) {
        // An empty list adds one problem; the inner loop then has nothing to check.
        if (hosts->isEmpty()) problems << QStringLiteral("%1 is not set").arg(QLatin1String(name));
        for (const QString& h : *hosts) {
            QString bare = hostWithoutPort(h);
            // The port and wildcard are stripped before the check, so "*.localhost:8080" becomes
            // "localhost" and is reported.
            if (bare.startsWith(QLatin1String("*."))) bare = bare.mid(2);
            if (isDevelopmentHost(bare))
                problems << QStringLiteral("%1 names a development host (%2)").arg(QLatin1String(name), h);
        }
    }
    return problems;
}

bool updaterAvailable(const AppConfig& config) {
    return config.updater.has_value();
}

} // namespace vl::shell
