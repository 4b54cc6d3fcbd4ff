/*
 * Registers the "myDay" screen, pairing its QML file with a factory that builds a MyDayController
 * from the frame services the request carries. The factory copies the service pointers into a
 * MyDaySetup and wraps the school memory and the window storage as read/write hooks. It sends
 * navigation to the router and sign-out to the session. It then ties the controller's visibility
 * to the window's, so the controller follows the window from its first moment.
 */
#include "day/my_day/my_day_screen.h"

#include "app/bridge/bridge.h"
#include "app/frame/router.h"
#include "app/frame/screen_registry.h"
#include "app/frame/window_storage.h"
#include "app/frame/window_visibility.h"
#include "day/my_day/my_day_controller.h"
#include "day/my_day/my_day_setup.h"

namespace vl::day {
namespace {

QObject* myDayModel(const frame::ScreenRequest& request, QObject* parent) {
    const frame::FrameServices& services = request.services;
    MyDaySetup setup;
    setup.api = &services.api;
    setup.store = &services.store;
    setup.timers = &services.timers;
    setup.clock = &services.clock;
    setup.texts = &services.texts;
    // The computer's storage: the application's settings file, through the school memory.
    bridge::SchoolMemory& memory = services.bridge.memory();
    // The lambdas hold the memory by reference, so the bridge's memory must outlive the
    // controller; each read or write goes straight through to it.
    setup.localStorage.read = [&memory](const QString& key) { return memory.value(key); };
    setup.localStorage.write = [&memory](const QString& key, const QString& value) { memory.setValue(key, value); };
    frame::WindowStorage& storage = services.windowStorage;
    setup.windowStorage.read = [&storage](const QString& key) { return storage.value(key); };
    setup.windowStorage.write = [&storage](const QString& key, const QVariant& value) { storage.setValue(key, value); };
    setup.windowStorage.remove = [&storage](const QString& key) { storage.remove(key); };
    // The router is bound by reference through an init-capture; push adds a new history entry
    // rather than replacing the current one.
    setup.hooks.navigate = [&router = services.navigation](const QString& address, const QVariantMap& state) {
        router.push(address, state);
    };
    // The `finished` callback is dropped unnamed: only the session's signOut runs, and nothing is
    // called back if it ends without leaving.
    setup.hooks.signOut = [&session = services.session](std::function<void()>) { session.signOut(); };
    auto* controller = new MyDayController(std::move(setup), parent);
    // It reads only while the window is shown.
    controller->setWindowVisible(services.visibility.visible());
    QObject::connect(&services.visibility, &frame::WindowVisibility::visibleChanged, controller,
                     &MyDayController::setWindowVisible);
    return controller;
}

} // namespace

void registerMyDayScreen(frame::ScreenRegistry& registry) {
    registry.add({QStringLiteral("myDay"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velinora/Day/qml/MyDayScreen.qml")),
                  myDayModel});
}

} // namespace vl::day
