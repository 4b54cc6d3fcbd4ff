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
#include "app/frame/route_crash_reporter.h"
#include "app/frame/router.h"
#include "app/frame/session_read.h"
#include "app/signin/device_limit_model.h"
#include "app/signin/first_password_model.h"
#include "app/signin/session_hooks.h"
#include "app/signin/sign_in_model.h"
#include "app/signin/sign_out.h"
#include "app/signin/student_app_link.h"
#include "app/window_storage.h"
#include "common/clock.h"
#include "day/my_day/my_day_controller.h"
#include "day/my_day/my_day_setup.h"
#include "common/random.h"
#include "rt/network_watch.h"
#include "rt/rt_subprotocols.h"
#include "rt/window_channel.h"
#include "common/timer.h"
#include "text/tables.h"

#include <QDesktopServices>
#include <QNetworkInformation>
#include <stdexcept>

namespace vl {

WindowSession::WindowSession(bridge::Bridge& bridge, WindowStorage& storage, frame::BootCover::FrameHook nextFrame,
                             QObject* parent)
    : QObject(parent), bridge_(bridge), storage_(storage) {
    createFrame(std::move(nextFrame));
}

WindowSession::~WindowSession() {
    // The control channel says goodbye before anything it reports to goes.
    delete channel_;
    channel_ = nullptr;
    // Requests still in flight answer into nothing: the client goes before the cache it writes.
    delete cached_;
    delete api_;
    cached_ = nullptr;
    api_ = nullptr;
}

QObject* WindowSession::signInObject() const { return signIn_.data(); }
QObject* WindowSession::firstPasswordObject() const { return firstPassword_.data(); }
QObject* WindowSession::deviceLimitObject() const { return deviceLimit_.data(); }
QObject* WindowSession::signOutObject() const { return signOut_; }
QObject* WindowSession::myDayObject() const { return myDay_.data(); }

QObject* WindowSession::bootCoverObject() const { return bootCover_; }
QObject* WindowSession::routeCrashObject() const { return routeCrash_; }

void WindowSession::setWindowVisible(bool visible) {
    windowVisible_ = visible;
    if (myDay_) myDay_->setWindowVisible(visible);
}

void WindowSession::createFrame(frame::BootCover::FrameHook nextFrame) {
    bridge::SchoolMemory& memory = bridge_.memory();
    frame::SignedOutNoteAccess note;
    note.read = [&memory] { return memory.rememberedSignedOut(); };
    note.write = [&memory](const QString& reason) { memory.rememberSignedOut(reason); };
    store_ = new frame::AppStore(SystemClock::instance(), note, this);
    router_ = new frame::Router(*store_, {}, frame::kDeveloperRoutes, this);
    bootCover_ = new frame::BootCover(QtTimerFactory::instance(), SystemClock::instance(), std::move(nextFrame), this);
    routeCrash_ = new frame::RouteCrashReporter(this);
    connect(router_, &frame::Router::changed, routeCrash_, [this] { routeCrash_->follow(router_->address()); });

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
    channel_ = new rt::WindowChannel(QUrl(currentEndpoints().rt), rt::rtSubprotocolsFrom(bridge_),
                                     SystemRandom::instance(), this);
    // The server ended the sign-in session over the control channel: the same path as an answer.
    channel_->setSessionLost([this](const QString& reason) { api_->reportSessionLost(api::mapSignedOutReason(reason)); });

    api::SessionLostHooks hooks;
    hooks.storedReason = [this]() -> std::optional<api::SignedOutReason> {
        if (!store_->signedOut()) return std::nullopt;
        return api::mapSignedOutReason(*store_->signedOut());
    };
    hooks.resetStore = [this] { store_->reset(); };
    hooks.setSignedOut = [this](api::SignedOutReason reason) { store_->setSignedOut(api::wireName(reason)); };
    hooks.clearCache = [this] { cached_->clear(); };
    hooks.navigate = [this](const QString& route) { leaveSessionFor(route); };
    api_->setSessionLostHooks(std::move(hooks));

    signin::SignOutHooks out;
    out.deleteToken = [this] { credentials_->deleteToken(); };
    out.resetStore = [this] { store_->reset(); };
    out.clearCache = [this] { cached_->clear(); };
    out.navigate = [this](const QString& route) { leaveSessionFor(route); };
    signOut_ = new signin::SignOut(api_, QtTimerFactory::instance(), std::move(out), this);
    // The channel closes before the sign-out request leaves.
    connect(signOut_, &signin::SignOut::busyChanged, this, [this] {
        if (signOut_->busy()) channel_->stop();
    });

    connect(router_, &frame::Router::sessionReadRetryRequested, this, &WindowSession::readSession);
    connect(router_, &frame::Router::changed, this, &WindowSession::followRoute);
}

void WindowSession::start(const QString& address) {
    router_->open(address);
    readSession();
}

void WindowSession::leaveSessionFor(const QString& route) {
    cachedSignedOutReason_.reset();
    channel_->stop();
    router_->setSession(frame::SessionState::signedOut());
    router_->replace(route);
}

signin::SessionHooks WindowSession::sessionHooks() {
    signin::SessionHooks h;
    h.storeToken = [this](const QString& token, std::function<void(bool)> done) {
        credentials_->setToken(token, [done](const bridge::Result<bridge::Empty>& r) { done(r.ok()); });
    };
    h.clearCache = [this] { cached_->clear(); };
    h.navigate = [this](const QString& route) {
        if (route == QLatin1String("/")) signedIn();
        else if (route == QLatin1String("/dang-nhap")) router_->replace(route);
        else router_->push(route);
    };
    return h;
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
                channel_->start();
                router_->setSession(frame::SessionState::signedIn());
                return;
            }
            channel_->stop();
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
    const QString screen = router_->screen();
    followTicketScreens(screen);
    followSignIn(screen == QLatin1String("signIn"));
    followMyDay(screen == QLatin1String("myDay"));
    // Development builds: a screen that fails while it is built, to show the crash screen.
    if (screen == QLatin1String("crashPreview"))
        routeCrash_->guard(router_->address(), [] { throw std::runtime_error("the crash preview failed on purpose"); });
}

void WindowSession::followMyDay(bool onMyDay) {
    if (onMyDay == !myDay_.isNull()) return;
    if (!onMyDay) {
        myDay_->deleteLater();
        myDay_.clear();
        emit screensChanged();
        return;
    }
    day::MyDaySetup setup;
    setup.api = cached_;
    setup.store = store_;
    setup.timers = &QtTimerFactory::instance();
    setup.clock = &SystemClock::instance();
    setup.texts = &appTable();
    // The computer's storage: the application's settings file, through the school memory.
    setup.localStorage.read = [this](const QString& key) { return bridge_.memory().value(key); };
    setup.localStorage.write = [this](const QString& key, const QString& value) { bridge_.memory().setValue(key, value); };
    setup.windowStorage.read = [this](const QString& key) { return storage_.value(key); };
    setup.windowStorage.write = [this](const QString& key, const QVariant& value) { storage_.setValue(key, value); };
    setup.windowStorage.remove = [this](const QString& key) { storage_.remove(key); };
    setup.hooks.navigate = [this](const QString& address, const QVariantMap& state) { router_->push(address, state); };
    setup.hooks.signOut = [this](std::function<void()>) { signOut_->signOut(); };
    routeCrash_->guard(router_->address(), [&] { myDay_ = new day::MyDayController(std::move(setup), this); });
    if (myDay_) myDay_->setWindowVisible(windowVisible_);
    emit screensChanged();
}

void WindowSession::followTicketScreens(const QString& screen) {
    bool changed = false;
    if (screen != QLatin1String("firstPassword") && firstPassword_) {
        firstPassword_->deleteLater();
        firstPassword_.clear();
        changed = true;
    }
    if (screen != QLatin1String("deviceLimit") && deviceLimit_) {
        deviceLimit_->deleteLater();
        deviceLimit_.clear();
        changed = true;
    }
    // The ticket screens work from the sign-in result; without one they send the user to sign-in.
    if (screen == QLatin1String("firstPassword") && !firstPassword_) {
        if (!store_->pending()) {
            router_->replace(QStringLiteral("/dang-nhap"));
            return;
        }
        signin::FirstPasswordSetup setup;
        setup.api = api_;
        setup.store = store_;
        setup.texts = &appTable();
        setup.hooks = sessionHooks();
        routeCrash_->guard(router_->address(), [&] { firstPassword_ = new signin::FirstPasswordModel(std::move(setup), this); });
        changed = true;
    }
    if (screen == QLatin1String("deviceLimit") && !deviceLimit_) {
        if (!store_->deviceLimit()) {
            router_->replace(QStringLiteral("/dang-nhap"));
            return;
        }
        signin::DeviceLimitSetup setup;
        setup.api = api_;
        setup.store = store_;
        setup.texts = &appTable();
        setup.maxDevices = store_->deviceLimit()->maxDevices;
        setup.hooks = sessionHooks();
        routeCrash_->guard(router_->address(), [&] { deviceLimit_ = new signin::DeviceLimitModel(std::move(setup), this); });
        changed = true;
    }
    if (changed) emit screensChanged();
}

void WindowSession::followSignIn(bool onSignIn) {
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
    static_cast<signin::SessionHooks&>(setup.hooks) = sessionHooks();
    setup.hooks.deviceInfo = [this](std::function<void(const QString&, const QString&)> done) {
        bridge_.deviceInfo([done](const bridge::Result<bridge::DeviceInfo>& info) {
            const bridge::DeviceInfo value = info.ok() ? info.value : bridge::DeviceInfo{};
            done(bridge::devicePlatformName(value.platform), value.label);
        });
    };
    setup.hooks.rememberSchool = [this](const QString& code, const QString& name, const QString& logoUrl) {
        bridge::SchoolMemory& schools = bridge_.memory();
        schools.rememberSchoolCode(code);
        if (!name.isEmpty()) schools.rememberRecentSchool(code, name, logoUrl);
    };
    setup.hooks.forgetSignedOutReason = [this] { cachedSignedOutReason_.reset(); };
    // The student app's own link (checked against its exact form) goes to the system's handler.
    setup.hooks.openStudentApp = [](const QString& url, std::function<void(bool)> done) {
        done(signin::isStudentAppLink(url) && QDesktopServices::openUrl(QUrl(url)));
    };
    setup.hooks.assetUrl = [this](const QString& path) { return bridge_.bffAssetUrl(path); };
    setup.hooks.schoolWebAddress = [this](const QString& code) { return bridge_.schoolWebAddress(code); };
    routeCrash_->guard(router_->address(), [&] { signIn_ = new signin::SignInModel(std::move(setup), this); });
    // The network coming back looks up again the codes whose lookup failed.
    if (signIn_ && QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        signin::SignInModel* model = signIn_.data();
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, model,
                [model](QNetworkInformation::Reachability reachability) {
                    if (rt::networkAvailableFrom(int(reachability))) model->online();
                });
    }
    emit screensChanged();
}

void WindowSession::signedIn() {
    // The new session is read again; "/" waits for it and then follows the address to reopen.
    cached_->clear();
    readSession();
    router_->replace(QStringLiteral("/"));
}

} // namespace vl
