#include "app/screen_table.h"

#include "app/frame/frame_screens.h"
#include "app/frame/screen_registry.h"
#include "app/signin/signin_screens.h"
#include "day/entry/entry_screens.h"
#include "day/join/join_screen.h"
#include "day/my_day/my_day_screen.h"
#include "app/endpoints.h"
#include "app/api/host_allow_list.h"
#include "common/clock.h"
#include "common/timer.h"
#include "room/media/dbus_screen_inhibitor.h"
#include "room/media/engine/signal_media_room_factory.h"
#include "room/media/wake_lock.h"

namespace vl {

const frame::ScreenRegistry& clientScreens() {
    static const frame::ScreenRegistry registry = [] {
        frame::ScreenRegistry r;
        frame::registerFrameScreens(r);
        signin::registerSignInScreens(r);
        day::registerMyDayScreen(r);
        day::registerJoinScreen(r);
        // The screen stays awake while a class is on, whichever window holds it.
        static room::DBusScreenInhibitor inhibitor;
        static room::WakeLock wakeLock(inhibitor);
        // The media plane is synthetic in this version: the media server's signalling is real, the
        // video and sound are made up from what the local school's side channel says.
        static room::SyntheticMediaRoomFactory rooms(SystemClock::instance(), QtTimerFactory::instance(), [](const QUrl& url) {
            return api::admitHost(currentAllowList(), url, "a media connection");
        });
        day::EntryMedia media;
        media.rooms = &rooms;
        media.wakeLock = &wakeLock;
        media.origin = [] { return QUrl(currentEndpoints().graphql).adjusted(QUrl::RemovePath | QUrl::RemoveQuery); };
        day::registerEntryScreens(r, media);
        return r;
    }();
    return registry;
}

} // namespace vl
