/*
 * Registers the three entry screens with the frame's screen registry, each as a name, a QML file
 * and a factory that builds the screen's controller when asked. Each factory fills a setup struct
 * with pointers into the request's FrameServices plus the one route parameter it needs. It then
 * moves the struct into a new controller parented to the given object. Only the room also gets the
 * process's media pieces, which registerEntryScreens captures by value.
 */
#include "day/entry/entry_screens.h"

#include "app/frame/frame_services.h"
#include "app/frame/router.h"
#include "app/frame/screen_registry.h"
#include "day/entry/room_check_controller.h"
#include "day/entry/room_controller.h"
#include "day/entry/subject_link_controller.h"
#include "day/entry/window_claims.h"

namespace vl::day {
namespace {

QObject* roomCheckModel(const frame::ScreenRequest& request, QObject* parent) {
    const frame::FrameServices& services = request.services;
    RoomCheckSetup setup;
    setup.api = &services.api;
    setup.store = &services.store;
    setup.router = &services.navigation;
    setup.windowStorage = &services.windowStorage;
    setup.joins = &RoomJoins::of(services.navigation);
    // Both room factories reach their window claims and room joins through the same ::of lookups
    // on the navigation, clock and random services.
    setup.claims = &WindowClaims::of(services.navigation, services.clock, services.random);
    setup.texts = &services.texts;
    setup.clock = &services.clock;
    setup.timers = &services.timers;
    // A missing subjectId parameter becomes an empty string here, and the controller receives it
    // as is.
    setup.subjectId = request.params.value(QStringLiteral("subjectId")).toString();
    return new RoomCheckController(std::move(setup), parent);
}

QObject* roomModel(const EntryMedia& media, const frame::ScreenRequest& request, QObject* parent) {
    const frame::FrameServices& services = request.services;
    RoomSetup setup;
    setup.store = &services.store;
    setup.mediaRooms = media.rooms;
    setup.wakeLock = media.wakeLock;
    // origin is called once, when the room's controller is made, and only if it was given;
    // otherwise setup.origin keeps its default.
    if (media.origin) setup.origin = media.origin();
    setup.api = &services.api;
    setup.router = &services.navigation;
    setup.windowStorage = &services.windowStorage;
    setup.joins = &RoomJoins::of(services.navigation);
    setup.claims = &WindowClaims::of(services.navigation, services.clock, services.random);
    setup.channel = &services.channel;
    setup.texts = &services.texts;
    setup.clock = &services.clock;
    setup.timers = &services.timers;
    setup.random = &services.random;
    setup.subjectId = request.params.value(QStringLiteral("subjectId")).toString();
    return new RoomController(std::move(setup), parent);
}

QObject* subjectLinkModel(const frame::ScreenRequest& request, QObject* parent) {
    const frame::FrameServices& services = request.services;
    SubjectLinkSetup setup;
    setup.api = &services.api;
    setup.store = &services.store;
    setup.router = &services.navigation;
    setup.texts = &services.texts;
    setup.clock = &services.clock;
    setup.slug = request.params.value(QStringLiteral("slug")).toString();
    return new SubjectLinkController(std::move(setup), parent);
}

} // namespace

void registerEntryScreens(frame::ScreenRegistry& registry, EntryMedia media) {
    registry.add({QStringLiteral("roomCheck"),
                  QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velinora/Entry/qml/RoomCheckScreen.qml")), roomCheckModel});
    registry.add({QStringLiteral("room"), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velinora/Entry/qml/RoomScreen.qml")),
                  [media](const frame::ScreenRequest& request, QObject* parent) { return roomModel(media, request, parent); }});
    registry.add({QStringLiteral("subjectLink"),
                  QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velinora/Entry/qml/SubjectLinkScreen.qml")), subjectLinkModel});
}

} // namespace vl::day
