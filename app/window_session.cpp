#include "app/window_session.h"

#include "app/api/api_client.h"
#include "app/api/cache/cached_api_client.h"
#include "app/api/cache/normalized_cache.h"
#include "app/api/network_transport.h"
#include "app/api/session_credentials.h"
#include "app/api/session_loss.h"
#include "app/bridge/bridge.h"
#include "app/endpoints.h"
#include "app/frame/app_store.h"
#include "app/frame/router.h"
#include "app/frame/session_read.h"
#include "app/signin/sign_in_model.h"
#include "app/window_storage.h"
#include "common/clock.h"
#include "common/timer.h"
#include "text/tables.h"

namespace vl {

WindowSession::WindowSession(bridge::Bridge& bridge, WindowStorage& storage, QObject* parent)
    : QObject(parent), bridge_(bridge), storage_(storage) {
    createFrame();
}

WindowSession::~WindowSession() {
    // Requests still in flight answer into nothing: the client goes before the cache it writes.
    delete cached_;
    delete api_;
    cached_ = nullptr;
    api_ = nullptr;
}

QObject* WindowSession::signInObject() const { return signIn_.data(); }

void WindowSession::createFrame() {
    bridge::SchoolMemory& memory = bridge_.memory();
    frame::SignedOutNoteAccess note;
    note.read = [&memory] { return memory.rememberedSignedOut(); };
    note.write = [&memory](const QString& reason) { memory.rememberSignedOut(reason); };
    store_ = new frame::AppStore(SystemClock::instance(), note, this);
    router_ = new frame::Router(*store_, {}, frame::kDeveloperRoutes, this);

    transport_ = new api::NetworkTransport(this);
    credentials_ = new api::SessionCredentials(bridge_, this);
    cache_ = std::make_unique<api::cache::NormalizedCache>();
    api::ApiClientConfig config;
    config.endpoint = QUrl(currentEndpoints().graphql);
    config.transport = transport_;
    config.credentials = credentials_;
    config.guard = &cache_->guard();
    api_ = new api::ApiClient(config, this);
    cached_ = new api::cache::CachedApiClient(*api_, *cache_, this);

    api::SessionLostHooks hooks;
    hooks.storedReason = [this]() -> std::optional<api::SignedOutReason> {
        if (!store_->signedOut()) return std::nullopt;
        return api::mapSignedOutReason(*store_->signedOut());
    };
    hooks.resetStore = [this] { store_->reset(); };
    hooks.setSignedOut = [this](api::SignedOutReason reason) { store_->setSignedOut(api::wireName(reason)); };
    hooks.clearCache = [this] { cached_->clear(); };
    hooks.navigate = [this](const QString& route) {
        cachedSignedOutReason_.reset();
        setViewer({});
        router_->setSession(frame::SessionState::signedOut());
        router_->replace(route);
    };
    api_->setSessionLostHooks(std::move(hooks));

    connect(router_, &frame::Router::sessionReadRetryRequested, this, &WindowSession::readSession);
    connect(router_, &frame::Router::changed, this, &WindowSession::followRoute);
}

void WindowSession::start(const QString& address) {
    router_->open(address);
    readSession();
}

void WindowSession::setViewer(const QJsonObject& viewer) {
    if (viewer == viewer_) return;
    viewer_ = viewer;
    emit viewerChanged();
}

void WindowSession::readSession() {
    const quint64 serial = ++readSerial_;
    router_->setSession(frame::SessionState::loading());
    cached_->query(
        QStringLiteral("ClassroomMe"), {}, api::cache::FetchPolicy::CacheFirst,
        [this, serial](const api::cache::QueryAnswer& result) {
            if (serial != readSerial_) return;  // a newer read is on its way
            if (!result.ok()) {
                const bool network = result.error && api::failureOf(*result.error) == api::ErrorClass::Network;
                // A session error has already signed the window out; the sign-in route reads no further.
                if (router_->session().phase != frame::SessionPhase::Loading) return;
                router_->setSession(frame::SessionState::failed(network ? frame::ReadFailure::Network
                                                                        : frame::ReadFailure::Other));
                return;
            }
            const QJsonValue me = result.data.value(QStringLiteral("me"));
            if (me.isObject()) {
                cachedSignedOutReason_.reset();
                setViewer(me.toObject());
                router_->setSession(frame::SessionState::signedIn());
                return;
            }
            setViewer({});
            const QJsonValue raw = result.data.value(QStringLiteral("signedOutReason"));
            std::optional<QString> reason;
            if (raw.isString())
                if (const auto mapped = api::mapSignedOutReason(raw.toString())) reason = api::wireName(*mapped);
            frame::SessionReadInput input;
            input.serverReason = reason;
            input.tokenStored = credentials_->token().has_value();
            input.storeHasReason = store_->signedOut().has_value();
            const frame::SessionReadPlan plan = frame::planSessionRead(input);
            if (plan.storeReason) store_->setSignedOut(plan.storeReason);
            if (plan.deleteToken) credentials_->deleteToken();
            cachedSignedOutReason_ = reason;
            // A signed-out answer is not kept: the next read after sign-in asks the server again.
            cached_->clear();
            router_->setSession(frame::SessionState::signedOut(reason));
        });
}

void WindowSession::followRoute() {
    const bool onSignIn = router_->screen() == QLatin1String("signIn");
    if (onSignIn == !signIn_.isNull()) return;
    if (!onSignIn) {
        signIn_->deleteLater();
        signIn_.clear();
        emit screensChanged();
        return;
    }
    bridge::SchoolMemory& memory = bridge_.memory();
    signin::SignInSetup setup;
    setup.api = api_;
    setup.store = store_;
    setup.timers = &QtTimerFactory::instance();
    setup.texts = &appTable();
    setup.rememberedCode = memory.rememberedSchoolCode();
    for (const bridge::RecentSchool& school : memory.recentSchools())
        setup.recentSchools.append({school.code, school.name,
                                    school.logoUrl.isEmpty() ? QString() : bridge_.bffAssetUrl(school.logoUrl)});
    setup.cachedSignedOutReason = cachedSignedOutReason_;
    setup.hooks.deviceInfo = [this](std::function<void(const QString&, const QString&)> done) {
        bridge_.deviceInfo([done](const bridge::Result<bridge::DeviceInfo>& info) {
            const bridge::DeviceInfo value = info.ok() ? info.value : bridge::DeviceInfo{};
            done(bridge::devicePlatformName(value.platform), value.label);
        });
    };
    setup.hooks.storeToken = [this](const QString& token, std::function<void(bool)> done) {
        credentials_->setToken(token, [done](const bridge::Result<bridge::Empty>& r) { done(r.ok()); });
    };
    setup.hooks.rememberSchool = [this](const QString& code, const QString& name, const QString& logoUrl) {
        bridge::SchoolMemory& schools = bridge_.memory();
        schools.rememberSchoolCode(code);
        if (!name.isEmpty()) schools.rememberRecentSchool(code, name, logoUrl);
    };
    setup.hooks.clearCache = [this] { cached_->clear(); };
    setup.hooks.navigate = [this](const QString& route) {
        if (route == QLatin1String("/")) signedIn();
        else router_->push(route);
    };
    setup.hooks.assetUrl = [this](const QString& path) { return bridge_.bffAssetUrl(path); };
    setup.hooks.schoolWebAddress = [this](const QString& code) { return bridge_.schoolWebAddress(code); };
    signIn_ = new signin::SignInModel(std::move(setup), this);
    emit screensChanged();
}

void WindowSession::signedIn() {
    // The new session is read again; "/" waits for it and then follows the address to reopen.
    cached_->clear();
    readSession();
    router_->replace(QStringLiteral("/"));
}

} // namespace vl
