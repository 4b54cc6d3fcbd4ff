#include "app/screen_table.h"

#include "app/frame/frame_screens.h"
#include "app/frame/screen_registry.h"
#include "app/signin/signin_screens.h"
#include "day/entry/entry_screens.h"
#include "day/join/join_screen.h"
#include "day/my_day/my_day_screen.h"

namespace vl {

const frame::ScreenRegistry& clientScreens() {
    static const frame::ScreenRegistry registry = [] {
        frame::ScreenRegistry r;
        frame::registerFrameScreens(r);
        signin::registerSignInScreens(r);
        day::registerMyDayScreen(r);
        day::registerJoinScreen(r);
        day::registerEntryScreens(r);
        return r;
    }();
    return registry;
}

} // namespace vl
