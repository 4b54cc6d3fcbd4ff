/*
 * Builds the model behind the "join" screen and registers that screen. joinModel fills a JoinSetup
 * with pointers to the request's services and with hooks that wrap the bridge, session, store and
 * router. It then creates a JoinController owned by `parent` and returns it. registerJoinScreen
 * adds the screen under "join", with its QML file and joinModel as the factory that builds its
 * model.
 */
#include "day/join/join_screen.h"

#include "app/bridge/bridge.h"
#include "app/bridge/device_info.h"
#include "app/frame/app_store.h"
#include "app/frame/guards.h"
#include "app/frame/router.h"
#include "app/frame/screen_registry.h"
#include "day/join/join_controller.h"

namespace vl::day {
namespace {

QObject* joinModel(const frame::ScreenRequest& request, QObject* parent) {
    const frame::FrameServices& services = request.services;
    JoinSetup setup;
    setup.api = &services.api;
    setup.windowStorage = &services.windowStorage;
    setup.texts = &services.texts;
    setup.clock = &services.clock;
    setup.timers = &services.timers;
    // Each hook captures a service by reference, so the services in `request` must outlive the
    // controller that holds the hooks.
    bridge::Bridge& bridge = services.bridge;
    setup.hooks.deviceInfo = [&bridge](std::function<void(const QString&, const QString&)> done) {
        // A failed bridge result still calls `done`: it falls back to a default DeviceInfo, so the
        // caller always gets a platform name and a label cut to kDeviceLabelMax.
        bridge.deviceInfo([done](const bridge::Result<bridge::DeviceInfo>& info) {
            const bridge::DeviceInfo value = info.ok() ? info.value : bridge::DeviceInfo{};
            done(bridge::devicePlatformName(value.platform), bridge::cutWithoutSplitting(value.label, bridge::kDeviceLabelMax));
        });
    };
    frame::SessionActions& session = services.session;
    setup.hooks.storeToken = [&session](const QString& token, std::function<void(bool)> done) {
        session.storeToken(token, std::move(done));
    };
    // The new session is read afresh (the cache is emptied) and the window opens the address.
    setup.hooks.go = [&session, &store = services.store](const QString& address) {
        // The return address is stored before signedIn runs, so it is already in the store when
        // the session change is handled.
        store.setReturnTo(address);
        session.signedIn();
    };
    setup.hooks.toSignIn = [&router = services.navigation] { router.replace(QLatin1String(frame::kSignInPath)); };
    setup.hooks.toMyDay = [&router = services.navigation] { router.replace(QStringLiteral("/")); };
    // The controller is a QObject child of `parent`, which owns and deletes it.
    auto* controller = new JoinController(std::move(setup), parent);
    // A new link while "/j" is on show (the route replaces itself with the same address).
    QObject::connect(&services.navigation, &frame::Router::changed, controller,
                     [controller, &router = services.navigation] {
                         if (router.path() == QLatin1String(frame::kJoinPath)) controller->followStore();
                     });
    return controller;
}

} // namespace

void registerJoinScreen(frame::ScreenRegistry& registry) {
    registry.add({QStringLiteral("join"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velinora/Join/qml/JoinScreen.qml")),
                  joinModel});
}

} // namespace vl::day
