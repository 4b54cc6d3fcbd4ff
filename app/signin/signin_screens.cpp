/*
 * Registers the three sign-in screens, each as a QML file plus a factory that builds its
 * view-model from the window's FrameServices when the screen opens. The factories copy pointers to
 * the shared api, store, texts and clock into a setup struct. All three reuse sessionHooks for
 * storing the token, clearing the cache and moving between routes. The sign-in factory adds
 * device, school-memory and link hooks taken from the bridge.
 */
#include "app/signin/signin_screens.h"

#include "app/api/cache/cached_api_client.h"
#include "app/bridge/bridge.h"
#include "app/frame/app_store.h"
#include "app/frame/router.h"
#include "app/frame/screen_registry.h"
#include "app/signin/device_limit_model.h"
#include "app/signin/first_password_model.h"
#include "app/signin/session_hooks.h"
#include "app/signin/sign_in_model.h"
#include "app/signin/student_app_link.h"
#include "rt/network_watch.h"

#include <QDesktopServices>
#include <QNetworkInformation>
#include <QUrl>

namespace vl::signin {
namespace {

QUrl screenFile(const char* name) {
    // The screen name fills the %1 in a fixed resource path, so "SignInScreen" becomes
    // .../qml/SignInScreen.qml.
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velinora/SignIn/qml/%1.qml").arg(QLatin1String(name)));
}

// The window's session as the sign-in screens see it.
SessionHooks sessionHooks(const frame::FrameServices& services) {
    // Each hook holds references into services, so the FrameServices must outlive every model
    // built with them.
    SessionHooks h;
    h.storeToken = [&session = services.session](const QString& token, std::function<void(bool)> done) {
        session.storeToken(token, std::move(done));
    };
    h.clearCache = [&api = services.api] { api.clear(); };
    h.navigate = [&services](const QString& route) {
        // "/" means signed in and goes through the session; the sign-in route replaces the current
        // route instead of being pushed; any other route is pushed.
        if (route == QLatin1String("/")) services.session.signedIn();
        else if (route == QLatin1String("/dang-nhap")) services.navigation.replace(route);
        else services.navigation.push(route);
    };
    return h;
}

QObject* signInModel(const frame::ScreenRequest& request, QObject* parent) {
    const frame::FrameServices& services = request.services;
    bridge::Bridge& bridge = services.bridge;
    SignInSetup setup;
    setup.api = &services.api;
    setup.store = &services.store;
    setup.timers = &services.timers;
    setup.texts = &services.texts;
    setup.clock = &services.clock;
    setup.rememberedCode = bridge.memory().rememberedSchoolCode();
    for (const bridge::RecentSchool& school : bridge.memory().recentSchools())
        setup.recentSchools.append({school.code, school.name,
                                    school.logoUrl.isEmpty() ? QString() : bridge.bffAssetUrl(school.logoUrl)});
    setup.cachedSignedOutReason = services.session.signedOutAnswer();
    // Assigns only the SessionHooks part of setup.hooks; the sign-in-only hooks are set below.
    static_cast<SessionHooks&>(setup.hooks) = sessionHooks(services);
    setup.hooks.deviceInfo = [&bridge](std::function<void(const QString&, const QString&)> done) {
        bridge.deviceInfo([done](const bridge::Result<bridge::DeviceInfo>& info) {
            // A failed lookup falls back to a default DeviceInfo, so done is called on success and
            // failure alike.
            const bridge::DeviceInfo value = info.ok() ? info.value : bridge::DeviceInfo{};
            done(bridge::devicePlatformName(value.platform), value.label);
        });
    };
    setup.hooks.rememberSchool = [&bridge](const QString& code, const QString& name, const QString& logoUrl) {
        bridge::SchoolMemory& schools = bridge.memory();
        schools.rememberSchoolCode(code);
        // The code is remembered in every case, but the recent list only gains schools that have a
        // name.
        if (!name.isEmpty()) schools.rememberRecentSchool(code, name, logoUrl);
    };
    setup.hooks.forgetSignedOutReason = [&session = services.session] { session.forgetSignedOutAnswer(); };
    // The student app's own link (checked against its exact form) goes to the system's handler.
    setup.hooks.openStudentApp = [](const QString& url, std::function<void(bool)> done) {
        // && short-circuits, so a URL that fails the check is never handed to the system and done
        // gets false.
        done(isStudentAppLink(url) && QDesktopServices::openUrl(QUrl(url)));
    };
    setup.hooks.assetUrl = [&bridge](const QString& path) { return bridge.bffAssetUrl(path); };
    setup.hooks.schoolWebAddress = [&bridge](const QString& code) { return bridge.schoolWebAddress(code); };
    auto* model = new SignInModel(std::move(setup), parent);
    // The network coming back looks up again the codes whose lookup failed.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, model,
                         [model](QNetworkInformation::Reachability reachability) {
                             if (rt::networkAvailableFrom(int(reachability))) model->online();
                         });
    }
    return model;
}

QObject* firstPasswordModel(const frame::ScreenRequest& request, QObject* parent) {
    const frame::FrameServices& services = request.services;
    FirstPasswordSetup setup;
    setup.api = &services.api;
    setup.store = &services.store;
    setup.texts = &services.texts;
    setup.clock = &services.clock;
    setup.hooks = sessionHooks(services);
    return new FirstPasswordModel(std::move(setup), parent);
}

QObject* deviceLimitModel(const frame::ScreenRequest& request, QObject* parent) {
    const frame::FrameServices& services = request.services;
    DeviceLimitSetup setup;
    setup.api = &services.api;
    setup.store = &services.store;
    setup.texts = &services.texts;
    setup.clock = &services.clock;
    // The route's guard lets this screen open only with a device-limit ticket.
    setup.maxDevices = services.store.deviceLimit() ? services.store.deviceLimit()->maxDevices : 0;
    setup.hooks = sessionHooks(services);
    return new DeviceLimitModel(std::move(setup), parent);
}

} // namespace

void registerSignInScreens(frame::ScreenRegistry& registry) {
    registry.add({QStringLiteral("signIn"), screenFile("SignInScreen"), signInModel});
    registry.add({QStringLiteral("firstPassword"), screenFile("FirstPasswordScreen"), firstPasswordModel});
    registry.add({QStringLiteral("deviceLimit"), screenFile("DeviceLimitScreen"), deviceLimitModel});
}

} // namespace vl::signin
