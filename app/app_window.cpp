#include "app/app_window.h"

#include "app/api/api_client.h"
#include "app/api/network_transport.h"
#include "app/api/session_credentials.h"
#include "app/api/session_loss.h"
#include "app/bridge/bridge.h"
#include "app/endpoints.h"
#include "app/frame/app_store.h"
#include "app/frame/router.h"
#include "app/frame/session_read.h"
#include "app/frame/window_title_controller.h"
#include "app/signin/sign_in_model.h"
#include "app/text_bridge.h"
#include "app/ui/ui_setup.h"
#include "common/clock.h"
#include "common/timer.h"
#include "text/tables.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace vl {

AppWindow::AppWindow(QObject* parent)
    : QObject(parent), texts_(new TextBridge(appTable(), this)) {
}

AppWindow::~AppWindow() {
    // The screens go before the frame they bind to.
    engine_.reset();
}

void AppWindow::setBridge(std::unique_ptr<bridge::Bridge> bridge) { bridge_ = std::move(bridge); }

QObject* AppWindow::signInObject() const { return signIn_.data(); }

void AppWindow::createFrame() {
    bridge::SchoolMemory& memory = bridge_->memory();
    frame::SignedOutNoteAccess note;
    note.read = [&memory] { return memory.rememberedSignedOut(); };
    note.write = [&memory](const QString& reason) { memory.rememberSignedOut(reason); };
    store_ = new frame::AppStore(SystemClock::instance(), note, this);
    router_ = new frame::Router(*store_, {}, frame::kDeveloperRoutes, this);

    transport_ = new api::NetworkTransport(this);
    credentials_ = new api::SessionCredentials(*bridge_, this);
    api::ApiClientConfig config;
    config.endpoint = QUrl(currentEndpoints().graphql);
    config.transport = transport_;
    config.credentials = credentials_;
    api_ = new api::ApiClient(config, this);

    api::SessionLostHooks hooks;
    hooks.storedReason = [this]() -> std::optional<api::SignedOutReason> {
        if (!store_->signedOut()) return std::nullopt;
        return api::mapSignedOutReason(*store_->signedOut());
    };
    hooks.resetStore = [this] { store_->reset(); };
    hooks.setSignedOut = [this](api::SignedOutReason reason) { store_->setSignedOut(api::wireName(reason)); };
    hooks.navigate = [this](const QString& route) {
        cachedSignedOutReason_.reset();
        router_->setSession(frame::SessionState::signedOut());
        router_->replace(route);
    };
    api_->setSessionLostHooks(std::move(hooks));

    connect(router_, &frame::Router::sessionReadRetryRequested, this, &AppWindow::readSession);
    connect(router_, &frame::Router::changed, this, &AppWindow::followRoute);
}

void AppWindow::readSession() {
    const quint64 serial = ++readSerial_;
    router_->setSession(frame::SessionState::loading());
    api_->execute(QStringLiteral("ClassroomMe"), {}, [this, serial](const api::ApiResult& result) {
        if (serial != readSerial_) return;  // a newer read is on its way
        if (!result.ok()) {
            const bool network = api::failureOf(*result.error) == api::ErrorClass::Network;
            // A session error has already signed the window out; the sign-in route reads no further.
            if (router_->session().phase != frame::SessionPhase::Loading) return;
            router_->setSession(frame::SessionState::failed(network ? frame::ReadFailure::Network
                                                                    : frame::ReadFailure::Other));
            return;
        }
        if (result.data.value(QStringLiteral("me")).isObject()) {
            cachedSignedOutReason_.reset();
            router_->setSession(frame::SessionState::signedIn());
            return;
        }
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
        router_->setSession(frame::SessionState::signedOut(reason));
    });
}

void AppWindow::followRoute() {
    const bool onSignIn = router_->screen() == QLatin1String("signIn");
    if (onSignIn == !signIn_.isNull()) return;
    if (!onSignIn) {
        signIn_->deleteLater();
        signIn_.clear();
        emit signInChanged();
        return;
    }
    bridge::SchoolMemory& memory = bridge_->memory();
    signin::SignInSetup setup;
    setup.api = api_;
    setup.store = store_;
    setup.timers = &QtTimerFactory::instance();
    setup.texts = &appTable();
    setup.rememberedCode = memory.rememberedSchoolCode();
    for (const bridge::RecentSchool& school : memory.recentSchools())
        setup.recentSchools.append({school.code, school.name,
                                    school.logoUrl.isEmpty() ? QString() : bridge_->bffAssetUrl(school.logoUrl)});
    setup.cachedSignedOutReason = cachedSignedOutReason_;
    setup.hooks.deviceInfo = [this](std::function<void(const QString&, const QString&)> done) {
        bridge_->deviceInfo([done](const bridge::Result<bridge::DeviceInfo>& info) {
            const bridge::DeviceInfo value = info.ok() ? info.value : bridge::DeviceInfo{};
            done(bridge::devicePlatformName(value.platform), value.label);
        });
    };
    setup.hooks.storeToken = [this](const QString& token, std::function<void(bool)> done) {
        credentials_->setToken(token, [done](const bridge::Result<bridge::Empty>& r) { done(r.ok()); });
    };
    setup.hooks.rememberSchool = [this](const QString& code, const QString& name, const QString& logoUrl) {
        bridge::SchoolMemory& schools = bridge_->memory();
        schools.rememberSchoolCode(code);
        if (!name.isEmpty()) schools.rememberRecentSchool(code, name, logoUrl);
    };
    setup.hooks.navigate = [this](const QString& route) {
        if (route == QLatin1String("/")) signedIn();
        else router_->push(route);
    };
    setup.hooks.assetUrl = [this](const QString& path) { return bridge_->bffAssetUrl(path); };
    setup.hooks.schoolWebAddress = [this](const QString& code) { return bridge_->schoolWebAddress(code); };
    signIn_ = new signin::SignInModel(std::move(setup), this);
    emit signInChanged();
}

void AppWindow::signedIn() {
    // The new session is read again; "/" waits for it and then follows the address to reopen.
    readSession();
    router_->replace(QStringLiteral("/"));
}

bool AppWindow::open() {
    ui::loadFonts();
    createFrame();
    engine_ = std::make_unique<QQmlApplicationEngine>();
    ui::installImageProviders(*engine_);
    engine_->setInitialProperties({
        {QStringLiteral("router"), QVariant::fromValue<QObject*>(router_)},
        {QStringLiteral("store"), QVariant::fromValue<QObject*>(store_)},
        {QStringLiteral("app"), QVariant::fromValue<QObject*>(this)},
        {QStringLiteral("texts"), QVariant::fromValue<QObject*>(texts_)},
    });
    engine_->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velinora/App/qml/Main.qml")));
    QQuickWindow* w = window();
    if (engine_->rootObjects().isEmpty() || !w) {
        qCritical("[shell] the main window could not be created");
        return false;
    }
    title_ = new frame::WindowTitle([w] { return w->title(); }, [w](const QString& t) { w->setTitle(t); }, this);
    title_->start();

    QString start = QStringLiteral("/");
#ifndef VELINORA_RELEASE_BUILD
    // Development builds may open on a given route (the tour, screenshots).
    const QString wanted = qEnvironmentVariable("VELINORA_START_ROUTE");
    if (wanted.startsWith(u'/')) start = wanted;
#endif
    router_->open(start);
    readSession();
    return true;
}

QQuickWindow* AppWindow::window() const {
    if (!engine_ || engine_->rootObjects().isEmpty()) return nullptr;
    return qobject_cast<QQuickWindow*>(engine_->rootObjects().constFirst());
}

void AppWindow::bringToFront() {
    QQuickWindow* w = window();
    if (!w) return;
    if (w->windowStates() & Qt::WindowMinimized) w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->requestActivate();
}

} // namespace vl
