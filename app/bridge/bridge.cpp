/*
 * Implements the per-window bridge by forwarding each call to free functions of the bridge
 * namespace. Shell commands go through one ShellChannel built from the invoker and this window's
 * label. The copied configuration supplies the endpoint, public domain, room shell kind, window
 * factory and event source. Asynchronous results come back through Reply callbacks; the
 * subprotocol lists are the one call that adds its own checks to a token read before replying.
 */
#include "app/bridge/bridge.h"

#include "app/bridge/deep_links_bridge.h"

#include "app/bridge/session_token.h"
#include "app/bridge/updater_bridge.h"

#include <QDebug>

namespace vl::bridge {

namespace {
// Uses the process-wide system clock when the config gives none.
const Clock& clockOf(const BridgeConfig& c) { return c.clock ? *c.clock : SystemClock::instance(); }
} // namespace

// config_ is declared first and so initialised first; shell_, deviceKeys_ and memory_ then read
// from the moved-in copy, not from the moved-from argument.
Bridge::Bridge(BridgeConfig config, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      shell_{config_.invoker, config_.windowLabel},
      deviceKeys_(config_.deviceKeys),
      memory_(config_.settingsPath, clockOf(config_)) {
    Q_ASSERT(config_.invoker);
    // Without a shared store, the bridge makes its own, parented to itself so it is deleted with
    // the bridge; bridges given the same store share one key.
    if (!deviceKeys_)
        deviceKeys_ = new DeviceKeyStore(config_.random ? *config_.random : SystemRandom::instance(), this);
}

void Bridge::getToken(Reply<std::optional<QString>> reply) const { bridge::getToken(shell_, std::move(reply)); }

void Bridge::setToken(const QString& token, Reply<Empty> reply) const {
    bridge::setToken(shell_, token, std::move(reply));
}

void Bridge::getDeviceKey(Reply<QString> reply) const { deviceKeys_->get(shell_, std::move(reply)); }

void Bridge::deviceInfo(Reply<DeviceInfo> reply) const { fetchDeviceInfo(shell_, std::move(reply)); }

QString Bridge::bffAssetUrl(const QString& path) const { return bridge::bffAssetUrl(path, config_.graphqlUrl); }

QString Bridge::schoolWebAddress(const QString& code) const {
    return bridge::schoolWebAddress(code, config_.publicDomain);
}

void Bridge::subprotocols(const QString& protocol, Reply<QStringList> reply) const {
    // The token is read from the shell on each call; a missing token becomes an empty string, for
    // which the tests expect a list holding only the protocol name.
    bridge::getToken(shell_, [protocol, reply = std::move(reply)](const Result<std::optional<QString>>& token) {
        if (!token.ok()) return reply(Result<QStringList>::failure(token.error));
        const auto list = subprotocolsFor(protocol, token.value.value_or(QString()));
        // A token that subprotocolsFor rejects, such as "a b" in the tests, fails the call with a
        // fixed message that does not contain the token.
        if (!list) return reply(Result<QStringList>::failure(QStringLiteral("session token not usable as a subprotocol")));
        reply(Result<QStringList>::success(*list));
    });
}

void Bridge::rtSubprotocols(Reply<QStringList> reply) const {
    subprotocols(QLatin1String(kRtProtocol), std::move(reply));
}

void Bridge::collabSubprotocols(Reply<QStringList> reply) const {
    subprotocols(QLatin1String(kCollabProtocol), std::move(reply));
}

SurfacePicker Bridge::shareSurfacePicker() const { return bridge::shareSurfacePicker(shell_, config_.roomShell); }

void Bridge::openExternalLink(const QString& href) const { bridge::openExternalLink(shell_, href); }

void Bridge::openAppWindow(const QString& path, const QString& label, const QString& title) const {
    // Without a factory, the failure is logged in the same form as a creation failure, with "no
    // window factory" as the error.
    if (!config_.windows) {
        qWarning().noquote() << "[shell] không mở được cửa sổ" << safeWindowLabel(label) << "no window factory";
        return;
    }
    bridge::openAppWindow(*config_.windows, path, label, title);
}

void Bridge::deepLinksAtLaunch(Reply<QStringList> reply) const {
    bridge::deepLinksAtLaunch(shell_, std::move(reply));
}

std::function<void()> Bridge::onNewDeepLinks(QObject* context,
                                             std::function<void(const QStringList&)> onLinks) const {
    return bridge::onNewDeepLinks(config_.events, context, std::move(onLinks));
}

void Bridge::updateCheck(Reply<QJsonObject> reply) const { bridge::updateCheck(shell_, std::move(reply)); }

void Bridge::updateInstall(Reply<QJsonObject> reply) const { bridge::updateInstall(shell_, std::move(reply)); }

void Bridge::updateSetInRoom(bool inRoom, Reply<Empty> reply) const {
    bridge::updateSetInRoom(shell_, inRoom, std::move(reply));
}

// The bridge passes itself as the context, so the progress handler stops when the bridge is
// destroyed.
std::function<void()> Bridge::onUpdateProgress(std::function<void(const QJsonObject&)> onProgress) {
    return bridge::onUpdateProgress(config_.events, this, std::move(onProgress));
}

} // namespace vl::bridge
