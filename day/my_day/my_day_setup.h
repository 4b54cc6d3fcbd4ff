#pragma once
// What My Day needs from the window: the GraphQL client with its cache, the application store,
// time, texts, the computer's and the window's storage, and the ways out of the screen.
#include "day/my_day/card_session.h"
#include "day/my_day/upcoming_block.h"

#include <QString>
#include <QVariantMap>
#include <functional>

namespace vl {
class Clock;
class TextTable;
class TimerFactory;
}
namespace vl::api::cache {
class CachedApiClient;
}
namespace vl::frame {
class AppStore;
}

namespace vl::day {

// Missing entries are skipped.
struct MyDayHooks {
    // Goes to an address of the application (a new history entry) with its navigation state.
    std::function<void(const QString& address, const QVariantMap& state)> navigate{};
    // The sign-out flow; it leaves the screen. `finished` runs when it ends without leaving.
    std::function<void(std::function<void()> finished)> signOut{};
};

struct MyDaySetup {
    api::cache::CachedApiClient* api = nullptr;  // required; outlives the screen
    frame::AppStore* store = nullptr;            // required; outlives the screen
    TimerFactory* timers = nullptr;              // QtTimerFactory::instance() when null
    const Clock* clock = nullptr;                // SystemClock::instance() when null
    const TextTable* texts = nullptr;            // appTable() when null
    LocalStorageHooks localStorage;    // the computer's: the upcoming block's open state
    WindowStorageHooks windowStorage;  // the window's: the card session
    MyDayHooks hooks;
};

} // namespace vl::day
