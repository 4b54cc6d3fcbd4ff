// velinora-teacher: the teacher's desktop client.
//
// Start-up, in order: the configuration (on a thread with a large stack), the updater decision,
// the local asset port, the single-instance guard with its second-instance handler, deep links,
// the local asset server (local-origin mode), the main window, then the event loop.
#include "app/app_window.h"
#include "app/app_icon.h"
#include "app/screen_table.h"
#include "app/window_manager.h"
#include "app/window_session.h"
#include "common/guarded.h"
#include "app/endpoints.h"
#include "app/bridge/bridge.h"
#include "app/bridge/device_key.h"
#include "common/clock.h"
#include "common/random.h"
#include "common/timer.h"
#include "shell/command_invoker.h"
#include "shell/commands/capture_broker.h"
#include "shell/commands/capture_origin.h"
#include "shell/commands/shell_host.h"
#include "shell/commands/system_services.h"
#include "shell/commands/update_state.h"
#include "shell/startup/asset_server.h"
#include "shell/startup/asset_source.h"
#include "shell/startup/config_loader.h"
#include "shell/startup/deep_links.h"
#include "shell/startup/local_asset_port.h"
#include "shell/startup/local_origin.h"
#include "shell/startup/single_instance_guard.h"
#include "shell/startup/termination_signals.h"

#include <QDir>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdlib>
#include <memory>

#ifndef VELINORA_RELEASE_BUILD
#include "app/automation/automation_executor.h"
#include "app/automation/automation_server.h"
#include "app/frame/router.h"
#include "shell/startup/deep_link_probe.h"
#include "shell/commands/testing/memory_secret_store.h"
#endif

Q_IMPORT_QML_PLUGIN(Velinora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velinora_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velinora_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Velinora_DayPlugin)
Q_IMPORT_QML_PLUGIN(Velinora_JoinPlugin)
Q_IMPORT_QML_PLUGIN(Velinora_EntryPlugin)
Q_IMPORT_QML_PLUGIN(Velinora_RoomPlugin)
Q_IMPORT_QML_PLUGIN(Velinora_AppPlugin)

namespace {

#ifdef VELINORA_RELEASE_BUILD
constexpr bool kRelease = true;
#else
constexpr bool kRelease = false;
#endif

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velinora-teacher"));
    QGuiApplication::setOrganizationName(QStringLiteral("Velinora"));
    QGuiApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    // The desktop entry installed with the client, and the icon every window shows.
    QGuiApplication::setDesktopFileName(QStringLiteral("velinora-teacher"));
    QGuiApplication::setWindowIcon(vl::appIcon());
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    // 1. The configuration, built and checked on its own thread.
    const vl::Endpoints& endpoints = vl::currentEndpoints();
    const vl::shell::ConfigOutcome outcome = vl::shell::loadAppConfigOnConfigThread(
        vl::shell::compiledBuildSettings(), kRelease,
        {{QStringLiteral("VELINORA_GRAPHQL_URL"), endpoints.graphql}, {QStringLiteral("VELINORA_RT_URL"), endpoints.rt}});
    if (!outcome.config) {
        for (const QString& problem : outcome.problems) qCritical("[shell] configuration: %s", qPrintable(problem));
        return EXIT_FAILURE;
    }
    const vl::shell::AppConfig& config = *outcome.config;

    // 2. The updater is available when the build carries its section.
    const bool updaterAvailable = vl::shell::updaterAvailable(config);
    qInfo("[shell] updater %s", updaterAvailable ? "available" : "not configured in this build");

    // 3. The local asset port.
    const quint16 assetPort = vl::shell::localAssetPort(config.localAssetPortText);

    // 4. Registrations. A second launch hands its arguments to the running instance and ends here.
    vl::shell::SingleInstanceGuard guard(config.bundleIdentifier);
    switch (guard.acquire(arguments, QDir::currentPath())) {
    case vl::shell::SingleInstanceGuard::Role::HandedOver:
        return EXIT_SUCCESS;
    case vl::shell::SingleInstanceGuard::Role::Unreachable:
        qCritical("[shell] another instance is running but did not answer");
        return EXIT_FAILURE;
    case vl::shell::SingleInstanceGuard::Role::Primary:
    case vl::shell::SingleInstanceGuard::Role::Unguarded:
        break;
    }
    // Released on every normal exit, including one asked for by a termination signal.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &guard, &vl::shell::SingleInstanceGuard::release);
    vl::shell::quitOnTerminationSignals();

    vl::shell::ShellEvents events;
    vl::shell::DeepLinks deepLinks(config.deepLinkScheme, &events);
    deepLinks.setLaunchArguments(arguments);

    std::unique_ptr<vl::WindowManager> windows;
    // A later launch raises the main window (when there is one) and passes on its links.
    QObject::connect(&guard, &vl::shell::SingleInstanceGuard::secondInstance, &app,
                     [&](const QStringList& handedOver, const QString&) {
                         if (windows && windows->main()) windows->main()->bringToFront();
                         deepLinks.deliver(handedOver);
                     });

    vl::shell::AssetServer assetServer(vl::shell::AssetSource::embedded(), config.contentSecurityPolicy.toUtf8());
    const vl::shell::LocalOrigin localOrigin = vl::shell::bindLocalOrigin(assetServer, assetPort);
    vl::shell::setProcessLocalOrigin(localOrigin);
    if (!localOrigin.on)
        qInfo("[shell] local asset port %u is taken: local-origin mode is off, the web assets come from "
              "the application's own origin", unsigned(assetPort));

    // The shell's shared state and its command dispatcher. The dispatcher goes before the
    // application object: it waits for its worker threads when it is destroyed.
    auto updates = std::make_shared<vl::shell::KhoCapNhat>(updaterAvailable);
    const vl::shell::OwnOrigins ownOrigins{config.ownOriginScheme, localOrigin.on, int(localOrigin.port)};
    vl::shell::CaptureBroker capture(vl::SystemClock::instance(), vl::QtTimerFactory::instance(),
                                     [ownOrigins](const QUrl& origin) { return vl::shell::isOwnCaptureOrigin(origin, ownOrigins); });
    vl::shell::ShellServices services = vl::shell::systemShellServices(capture, updates);
    services.deepLinkCurrent = [&deepLinks] { return deepLinks.current(); };
#ifndef VELINORA_RELEASE_BUILD
    // Development builds may run at another time of day (the tour, in step with the local school).
    if (const qint64 offset = qEnvironmentVariable("VELINORA_CLOCK_OFFSET_MS").toLongLong(); offset != 0) {
        vl::SystemClock::instance().setWallOffsetMs(offset);
        qInfo("[shell] the wall clock runs %lld ms off", offset);
    }
    // Development builds driven offscreen (tests, the tour) have no credential service: with
    // VELINORA_MEMORY_SECRETS=1 the session token and device key live in memory for this run only.
    if (qEnvironmentVariable("VELINORA_MEMORY_SECRETS") == QLatin1String("1"))
        services.secrets = std::make_shared<vl::shell::testing::MemorySecretStore>();
#endif
    auto shellHost = std::make_unique<vl::shell::ShellHost>(std::move(services));
    // One device key for every window of the process.
    vl::bridge::DeviceKeyStore deviceKeys(vl::SystemRandom::instance());

    // 5. The application and its windows.
    vl::bridge::BridgeConfig bridgeConfig;
    bridgeConfig.invoker = shellHost.get();
    bridgeConfig.windowLabel = config.mainWindow.label;
    bridgeConfig.deviceKeys = &deviceKeys;
    bridgeConfig.settingsPath =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/settings.ini");
    bridgeConfig.events = &events;
    bridgeConfig.graphqlUrl = endpoints.graphql;
    vl::WindowShell windowShell;
    windowShell.grant = [host = shellHost.get()](const QString& label, const QStringList& permissions) {
        return host->grant(label, permissions);
    };
    windowShell.closed = [host = shellHost.get()](const QString& label) { host->windowClosed(label); };
    windows = std::make_unique<vl::WindowManager>(bridgeConfig, vl::clientScreens(), std::move(windowShell));

    QString start = QStringLiteral("/");
#ifndef VELINORA_RELEASE_BUILD
    // Development builds may open on a given route (the tour, screenshots).
    const QString wanted = qEnvironmentVariable("VELINORA_START_ROUTE");
    if (wanted.startsWith(u'/')) start = wanted;
#endif
    if (!windows->openMain(start, config.deepLinkScheme)) {
        qCritical("[shell] Khởi động ứng dụng Velinora thất bại: không tạo được cửa sổ chính.");
        return EXIT_FAILURE;
    }
    vl::AppWindow* window = windows->main();
    // Whatever a timer or an API answer throws replaces the main window's screen with the crash screen.
    vl::setCallbackFailureSink([w = windows.get()](const QString& where, const QString& what) {
        if (vl::AppWindow* main = w->main(); main && main->session()) main->session()->callbackFailed(where, what);
    });
    // Quitting closes the control channels properly (bye, close 1000).
    QObject::connect(&app, &QCoreApplication::aboutToQuit, windows.get(), [w = windows.get()] { w->shutdownChannels(); });

#ifndef VELINORA_RELEASE_BUILD
    // Development builds record the deep links where the automation driver can read them.
    new vl::shell::DeepLinkProbe(deepLinks, events, window->window());

    // Development builds can be driven over a user-only local socket (tour, end-to-end tests).
    std::unique_ptr<vl::AutomationServer> automation;
    const QString socketPath = qEnvironmentVariable("VELINORA_AUTOMATION");
    if (!socketPath.isEmpty()) {
        // The router is asked for each time: "Tải lại" gives the window a new one.
        vl::AppWindow* owner = window;
        vl::automation::RouteAccess route{[owner] { return owner->router()->path(); },
                                          [owner] { return owner->router()->screen(); },
                                          [owner](const QString& path) { owner->router()->push(path); },
                                          [w = windows.get()](const QString& label) -> QQuickWindow* {
                                              vl::AppWindow* other = w->secondary(label);
                                              return other ? other->window() : nullptr;
                                          }};
        automation = std::make_unique<vl::AutomationServer>(window->window(), std::move(route));
        if (!automation->listen(socketPath)) return EXIT_FAILURE;
    }
#endif

    // 6. The event loop. The windows go before the shell host and the device keys they call.
    const int code = app.exec();
#ifndef VELINORA_RELEASE_BUILD
    automation.reset();
#endif
    vl::setCallbackFailureSink({});
    windows.reset();
    return code;
}
