#include "app/screen_table.h"

#include "app/frame/frame_screens.h"
#include "app/frame/screen_registry.h"
#include "app/signin/signin_screens.h"
#include "day/entry/entry_screens.h"
#include "day/join/join_screen.h"
#include "day/my_day/my_day_screen.h"
#include "app/endpoints.h"
#include "room/media/dbus_screen_inhibitor.h"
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
        day::EntryMedia media;
        media.wakeLock = &wakeLock;
        media.origin = [] { return QUrl(currentEndpoints().graphql).adjusted(QUrl::RemovePath | QUrl::RemoveQuery); };
        day::registerEntryScreens(r, media);
        return r;
    }();
    return registry;
}

} // namespace vl
