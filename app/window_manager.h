#pragma once
// The process's application windows: the main window and the secondary windows that screens open
// by label (one window per label). Each window has its own bridge (calls go out under its label),
// its own session and storage; a secondary window is granted the few shell commands a screen
// outside the room needs, and loses them when it closes.
#include "app/app_window.h"
#include "app/bridge/app_windows.h"
#include "app/bridge/bridge.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>

namespace vl::frame { class ScreenRegistry; }

namespace vl {

// What the windows need of the shell's command host.
struct WindowShell {
    // Adds command permissions to a window; false when one was not a command permission.
    std::function<bool(const QString& label, const QStringList& permissions)> grant{};
    // The window is gone: what it was granted is dropped.
    std::function<void(const QString& label)> closed{};
};

// The commands a secondary window may run: read the session token, name the device, open links.
QStringList secondaryWindowPermissions();

class WindowManager : public QObject, public bridge::WindowFactory {
    Q_OBJECT
public:
    // `bridgeConfig` is the main window's; secondary windows get a copy under their own label.
    WindowManager(bridge::BridgeConfig bridgeConfig, const frame::ScreenRegistry& screens, WindowShell shell,
                  QObject* parent = nullptr);
    ~WindowManager() override;

    // Creates and opens the main window on `address`; false when it could not be created.
    bool openMain(const QString& address, const QString& deepLinkScheme = {});
    AppWindow* main() const { return main_.get(); }
    // An open secondary window, or null.
    AppWindow* secondary(const QString& label) const;
    int secondaryCount() const { return int(secondaries_.size()); }

    // Quitting: every window's control channel says goodbye.
    void shutdownChannels();

    // bridge::WindowFactory
    bool focus(const QString& label) override;
    QString create(const bridge::WindowSpec& spec) override;

signals:
    void secondaryOpened(const QString& label);
    void secondaryClosed(const QString& label);

private:
    std::unique_ptr<bridge::Bridge> bridgeFor(const QString& label);
    void closeSecondary(const QString& label);

    bridge::BridgeConfig bridgeConfig_;
    const frame::ScreenRegistry& screens_;
    WindowShell shell_;
    std::unique_ptr<AppWindow> main_;
    std::map<QString, std::unique_ptr<AppWindow>> secondaries_;
};

} // namespace vl
