#pragma once
// The window's side of starting a session, shared by the sign-in, first-password and
// device-limit screens: storing the new token, clearing the GraphQL cache and moving on.
#include <QString>
#include <functional>

namespace vl::frame { class AppStore; }

namespace vl::signin {

// Missing entries are skipped.
struct SessionHooks {
    // Stores the session token; `done(true)` once it is stored.
    std::function<void(const QString& token, std::function<void(bool stored)> done)> storeToken{};
    std::function<void()> clearCache{};
    // "/" opens My Day with the new session; other routes are the sign-in screens.
    std::function<void(const QString& route)> navigate{};
};

// Stores `token` through the hooks; without a store hook a non-empty token counts as stored.
void storeSessionToken(const SessionHooks& hooks, const QString& token, std::function<void(bool stored)> done);

// The ticket screens' last step once the token is stored: clear the cache, open "/", and only
// then drop the sign-in data from the store (the address to reopen is kept for "/").
void openWithNewSession(const SessionHooks& hooks, frame::AppStore* store);

} // namespace vl::signin
