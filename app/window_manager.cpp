/*
 * Creates and tracks the main window and the secondary windows keyed by label, each built with a
 * copy of the shared bridge config under its own label. create() checks the label, asks the shell
 * to grant the secondary permissions, opens the window and files it. A window's closed signal
 * queues closeSecondary(), which removes the window, shuts its channel, deletes it and tells the
 * shell. The destructor closes every secondary before the main window.
 */
#include "app/window_manager.h"

#include <QQuickWindow>

namespace vl {

QStringList secondaryWindowPermissions() {
    return {QStringLiteral("allow-secret-get"), QStringLiteral("allow-device-info"), QStringLiteral("allow-open-link")};
}

WindowManager::WindowManager(bridge::BridgeConfig bridgeConfig, const frame::ScreenRegistry& screens,
                             WindowShell shell, QObject* parent)
    : QObject(parent), bridgeConfig_(std::move(bridgeConfig)), screens_(screens), shell_(std::move(shell)) {
    // The manager puts itself in the config before any bridge is made, so every bridge copied from
    // it can reach focus() and create().
    bridgeConfig_.windows = this;
}

WindowManager::~WindowManager() {
    // Secondary windows go first; each tells the shell it is gone.
    while (!secondaries_.empty()) closeSecondary(secondaries_.begin()->first);
    main_.reset();
}

std::unique_ptr<bridge::Bridge> WindowManager::bridgeFor(const QString& label) {
    bridge::BridgeConfig config = bridgeConfig_;
    config.windowLabel = label;
    return std::make_unique<bridge::Bridge>(config);
}

bool WindowManager::openMain(const QString& address, const QString& deepLinkScheme) {
    AppWindowSetup setup;
    setup.deepLinkScheme = deepLinkScheme;
    main_ = std::make_unique<AppWindow>(bridgeFor(bridgeConfig_.windowLabel), screens_, setup);
    return main_->open(address);
}

AppWindow* WindowManager::secondary(const QString& label) const {
    const auto it = secondaries_.find(label);
    return it == secondaries_.end() ? nullptr : it->second.get();
}

bool WindowManager::focus(const QString& label) {
    AppWindow* window = secondary(label);
    if (!window) return false;
    window->bringToFront();
    return true;
}

QString WindowManager::create(const bridge::WindowSpec& spec) {
    // An empty label, the main window's label and an already open label are all refused with the
    // same message.
    if (spec.label.isEmpty() || spec.label == bridgeConfig_.windowLabel || secondaries_.count(spec.label))
        return QStringLiteral("the label is taken");
    // With no grant hook there is no check; a refusal returns before any window is built.
    if (shell_.grant && !shell_.grant(spec.label, secondaryWindowPermissions()))
        return QStringLiteral("the window's permissions were refused");
    AppWindowSetup setup;
    setup.label = spec.label;
    setup.title = spec.title;
    setup.size = spec.size;
    setup.minimumSize = spec.minimumSize;
    auto window = std::make_unique<AppWindow>(bridgeFor(spec.label), screens_, setup);
    if (!window->open(spec.path)) {
        // The permissions were already granted, so the shell is told the label is closed and drops
        // them again.
        if (shell_.closed) shell_.closed(spec.label);
        return QStringLiteral("the window could not be created");
    }
    // Closing the window ends its session; the window object goes once the close is handled.
    const QString label = spec.label;
    connect(window.get(), &AppWindow::closed, this,
            [this, label] { QMetaObject::invokeMethod(this, [this, label] { closeSecondary(label); }, Qt::QueuedConnection); });
    AppWindow* shown = window.get();
    secondaries_.emplace(label, std::move(window));
    shown->bringToFront();
    emit secondaryOpened(label);
    return {};
}

void WindowManager::closeSecondary(const QString& label) {
    const auto it = secondaries_.find(label);
    if (it == secondaries_.end()) return;
    // The entry is moved out and erased first, so secondaries_ no longer lists the window while
    // its channel shuts down.
    std::unique_ptr<AppWindow> window = std::move(it->second);
    secondaries_.erase(it);
    window->shutdownChannel();
    window.reset();
    if (shell_.closed) shell_.closed(label);
    emit secondaryClosed(label);
}

void WindowManager::shutdownChannels() {
    for (auto& [label, window] : secondaries_) window->shutdownChannel();
    if (main_) main_->shutdownChannel();
}

} // namespace vl
