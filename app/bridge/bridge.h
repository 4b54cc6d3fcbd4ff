#pragma once
// The frame's single gateway to the desktop shell, one per window: session token and device key,
// device info, school memory, server addresses, subprotocol lists, links, screen-share surface,
// secondary windows and the updater. Nothing else in the frame calls a shell command.
#include "app/bridge/addresses.h"
#include "app/bridge/app_windows.h"
#include "app/bridge/device_info.h"
#include "app/bridge/device_key.h"
#include "app/bridge/result.h"
#include "app/bridge/room_shell.h"
#include "app/bridge/school_memory.h"
#include "app/bridge/shell_actions.h"
#include "app/bridge/shell_channel.h"
#include "common/subprotocols.h"
#include "common/clock.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <optional>

namespace vl::bridge {

struct BridgeConfig {
    shell::CommandInvoker* invoker = nullptr;   // required
    QString windowLabel;                        // the window the calls come from
    DeviceKeyStore* deviceKeys = nullptr;       // the process's store; the bridge makes its own when null
    Random* random = nullptr;                   // for an own device-key store; SystemRandom when null
    QString settingsPath;                       // INI file of the school memory
    const Clock* clock = nullptr;               // SystemClock when null
    shell::ShellEvents* events = nullptr;       // shell events; no update progress when null
    WindowFactory* windows = nullptr;           // secondary windows; creation is logged as failed when null
    QString graphqlUrl;                         // the GraphQL endpoint that asset paths resolve against
    QString publicDomain = buildPublicDomain();
    QString roomShell = vl::bridge::roomShell();
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

class Bridge : public QObject {
    Q_OBJECT
public:
    explicit Bridge(BridgeConfig config, QObject* parent = nullptr);

    // Session and device.
    void getToken(Reply<std::optional<QString>> reply) const;
    void setToken(const QString& token, Reply<Empty> reply = {}) const;
    void getDeviceKey(Reply<QString> reply) const;
    void deviceInfo(Reply<DeviceInfo> reply) const;
    // The desktop shell never asks the server to replace another session: no headers.
    HeaderList replaceSessionHeaders() const { return {}; }

    // School code, recent schools and the signed-out note.
    SchoolMemory& memory() { return memory_; }

    // Addresses.
    QString bffAssetUrl(const QString& path) const;
    QString schoolWebAddress(const QString& code) const;

    // Subprotocol lists for the control channel and board collaboration, with the stored token.
    // A store error fails the call; a token that cannot travel as a subprotocol fails it too, and
    // the caller must not connect.
    void rtSubprotocols(Reply<QStringList> reply) const;
    void collabSubprotocols(Reply<QStringList> reply) const;

    // Room shell kind, screen-share surface and external links.
    QString roomShell() const { return config_.roomShell; }
    SurfacePicker shareSurfacePicker() const;
    void openExternalLink(const QString& href) const;

    // Secondary windows.
    void openAppWindow(const QString& path, const QString& label, const QString& title) const;

    // Updater.
    void updateCheck(Reply<QJsonObject> reply) const;
    void updateInstall(Reply<QJsonObject> reply) const;
    void updateSetInRoom(bool inRoom, Reply<Empty> reply = {}) const;
    std::function<void()> onUpdateProgress(std::function<void(const QJsonObject&)> onProgress);

    // Deep links: those that launched the process, and those that arrive while it runs (for as
    // long as `context` lives).
    void deepLinksAtLaunch(Reply<QStringList> reply) const;
    std::function<void()> onNewDeepLinks(QObject* context, std::function<void(const QStringList&)> onLinks) const;

    const ShellChannel& channel() const { return shell_; }

private:
    void subprotocols(const QString& protocol, Reply<QStringList> reply) const;

    BridgeConfig config_;
    ShellChannel shell_;
    DeviceKeyStore* deviceKeys_;
    SchoolMemory memory_;
};

} // namespace vl::bridge
