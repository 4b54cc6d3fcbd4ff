#pragma once
// What the sign-in screens' model tests share: the cached GraphQL client over the API test rig (a
// hand-answered transport and a fake shell), an application store, fake time, and recorders for the session hooks.
#include "app/api/api_client.h"
#include "app/api/cache/cached_api_client.h"
#include "app/api/cache/normalized_cache.h"
#include "app/api/testing/client_rig.h"
#include "app/bridge/testing/capture.h"
#include "app/frame/app_store.h"
#include "app/signin/session_hooks.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "text/tables.h"

#include <gtest/gtest.h>

namespace vl::signin::testing {

class ModelTest : public ::testing::Test, protected api::testing::ClientRig {
protected:
    ModelTest() { shell.secrets = {{"device-key", "dk-1"}}; }  // no session yet

    // Hooks that record what the model asked for. The token store answers `tokenStored`.
    SessionHooks sessionHooks() {
        SessionHooks hooks;
        hooks.storeToken = [this](const QString& token, std::function<void(bool)> done) {
            storedTokens << token;
            done(tokenStored);
        };
        hooks.clearCache = [this] { events << "clearCache"; };
        hooks.navigate = [this](const QString& route) {
            routes << route;
            events << "navigate " + route;
            // What the store holds at the moment of leaving.
            pendingWhenLeaving = store.pending().has_value();
            deviceLimitWhenLeaving = store.deviceLimit().has_value();
        };
        return hooks;
    }

    const api::testing::FakeTransport::Sent& last() { return transport.sent().back(); }
    QString text(const char* key, const QVariantMap& params = {}) { return appTable().t(key, params); }

    api::cache::NormalizedCache cache;
    api::ApiClient client{clientConfig(&cache.guard())};
    api::cache::CachedApiClient cached{client, cache};  // what the screens are given
    frame::AppStore store{time.clock(), {}};

    bool tokenStored = true;
    QStringList storedTokens, routes, events, focus;
    bool pendingWhenLeaving = false;
    bool deviceLimitWhenLeaving = false;
};

} // namespace vl::signin::testing
