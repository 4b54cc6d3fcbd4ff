#pragma once
// The application configuration, fixed at build time and compiled into the executable.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vl::shell {

struct WindowConfig {
    QString label;
    QString title;
    int width = 0;
    int height = 0;
    int minWidth = 0;
    int minHeight = 0;
    QString content; // page of the embedded web assets shown in the window
};

struct UpdaterConfig {
    QString endpoint;  // URL of the update manifest
    QString publicKey; // base64 of the two-line minisign public-key file
};

// The values CMake hands over (host lists separated by ',', ';' or spaces).
struct BuildSettings {
    QString apiHosts;
    QString liveKitHosts;
    QString updateEndpoint;
    QString updatePublicKey;
};

struct AppConfig {
    QString productName;
    QString version;
    QString bundleIdentifier;  // also names the single-instance guard and the credential store
    QString deepLinkScheme;
    QString ownOriginScheme;   // the shell's own protocol for the embedded web assets
    QString localAssetPortText;
    WindowConfig mainWindow;
    QStringList apiHosts;      // school API hosts
    QStringList liveKitHosts;  // media server hosts
    QStringList storageHosts;  // object storage behind pre-signed URLs (HTTPS)
    std::optional<UpdaterConfig> updater; // absent when the build carries no updater section
    QString contentSecurityPolicy;
};

// An endpoint of the school API that a release build must have configured.
struct NamedEndpoint {
    QString name; // the build setting, for the message
    QString url;
};

// This build's settings (from the CMake cache).
BuildSettings compiledBuildSettings();

// The configuration for `settings`. The updater section is present when both its endpoint and
// its key are set.
AppConfig makeAppConfig(const BuildSettings& settings);

// The object storage hosts of pre-signed URLs ("*.domain" forms), fixed for every build.
QStringList objectStorageHosts();

// The main window's content security policy for these hosts (and objectStorageHosts()).
QString contentSecurityPolicy(const QStringList& apiHosts, const QStringList& liveKitHosts);

// Problems that make the configuration unusable in any build: malformed host names (they are
// written into the policy), an updater endpoint that is not an http(s) URL, a malformed key.
QStringList validateConfig(const AppConfig& config);

// Problems that a release build refuses on top of validateConfig: an unset updater section, an
// updater endpoint or a school API endpoint that is unset or not TLS (https / wss), and host lists
// that are empty or still name development placeholders (loopback, .test, .invalid, .example,
// .localhost).
QStringList validateReleaseConfig(const AppConfig& config, const QList<NamedEndpoint>& endpoints);

// True when the updater is available (the configuration carries an updater section).
bool updaterAvailable(const AppConfig& config);

// True when `text` is base64 of a minisign public-key file: a comment line, then the base64 of
// the 42-byte key record ("Ed", key id, Ed25519 key).
bool isMinisignPublicKey(const QString& text);

// True for a host name usable as a policy source: DNS labels, an optional leading "*." and an
// optional ":port".
bool isPolicyHost(const QString& host);

} // namespace vl::shell
