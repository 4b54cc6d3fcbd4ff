/*
 * Runs the optional SessionHooks in a fixed order, skipping any that are not set.
 */
#include "app/signin/session_hooks.h"

#include "app/frame/app_store.h"

namespace vl::signin {

void storeSessionToken(const SessionHooks& hooks, const QString& token, std::function<void(bool stored)> done) {
    // An empty token never reaches the store hook; done runs at once, with false for an empty
    // token, and with true when there is no hook and the token is not empty.
    if (hooks.storeToken && !token.isEmpty()) hooks.storeToken(token, std::move(done));
    else done(!token.isEmpty());
}

void openWithNewSession(const SessionHooks& hooks, frame::AppStore* store) {
    if (hooks.clearCache) hooks.clearCache();
    if (hooks.navigate) hooks.navigate(QStringLiteral("/"));
    if (store) store->resetForSignIn();
}

} // namespace vl::signin
