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

// The frame services always give every service: a missing one is a programming error, and the
// controller refuses to start without it (std::invalid_argument) rather than fall back to the real
// clock or timers.
struct MyDaySetup {
    api::cache::CachedApiClient* api = nullptr;  // required; outlives the screen
    frame::AppStore* store = nullptr;            // required; outlives the screen
    TimerFactory* timers = nullptr;              // required
    const Clock* clock = nullptr;                // required
    const TextTable* texts = nullptr;            // required
    LocalStorageHooks localStorage;    // the computer's: the upcoming block's open state
    WindowStorageHooks windowStorage;  // the window's: the card session
    MyDayHooks hooks;
};

} // namespace vl::day
