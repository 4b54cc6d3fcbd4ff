/*
 * Hosts one application window. It owns the bridge, the texts and a WindowSession, loads Main.qml
 * in a QML engine with the session as its `app` property, and routes window visibility, title and
 * QML warnings to the session. open runs first; restartSession later swaps in a fresh session at
 * the same address when the session asks for it. The destructor drops the engine before the
 * session. Non-release builds expose probe objects for an automation driver.
 */
#include "app/app_window.h"

#include "app/api/allow_listed_qml_network.h"
#include "app/api/session_credentials.h"
#include "app/endpoints.h"
#include "app/bridge/bridge.h"
#include "app/frame/router.h"
#include "app/frame/text_bridge.h"
#include "app/frame/window_title_controller.h"
#include "app/ui/ui_setup.h"
#include "app/window_session.h"
#include "rt/window_channel.h"
#include "common/clock.h"
#include "common/random.h"
#include "common/timer.h"
#include "text/tables.h"

#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QQuickWindow>

namespace vl {
namespace {

// Messages of the window's own QML (not of the screen on show).
bool fromWindowFrame(const QQmlError& error) {
    // Matches file names only, so these three files count as the frame whatever folder they come
    // from.
    const QString file = error.url().fileName();
    return file == QLatin1String("Main.qml") || file == QLatin1String("BootCover.qml") ||
           file == QLatin1String("RouteCrashScreen.qml");
}

} // namespace

AppWindow::AppWindow(std::unique_ptr<bridge::Bridge> bridge, const frame::ScreenRegistry& screens,
                     AppWindowSetup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), bridge_(std::move(bridge)), screens_(screens),
      texts_(std::make_unique<TextBridge>(appTable())) {}

AppWindow::~AppWindow() {
    // The screens go before the session they bind to.
    engine_.reset();
    session_.reset();
}

// Null until open has created a session.
frame::Router* AppWindow::router() const { return session_ ? session_->router() : nullptr; }

std::unique_ptr<WindowSession> AppWindow::createSession() {
    WindowSessionSetup setup;
    setup.bridge = bridge_.get();
    setup.storage = &storage_;
    setup.screens = &screens_;
    setup.texts = texts_.get();
    setup.clock = &SystemClock::instance();
    setup.timers = &QtTimerFactory::instance();
    setup.random = &SystemRandom::instance();
    setup.deepLinkScheme = setup_.deepLinkScheme;
    // Runs a callback after the window's next frame is drawn (at once when there is no window).
    setup.nextFrame = [this](std::function<void()> onFrame) {
        QQuickWindow* w = window();
        if (!w) {
            // Queued, so even without a window the callback runs later and never inside the
            // caller.
            QMetaObject::invokeMethod(this, [f = std::move(onFrame)] { f(); }, Qt::QueuedConnection);
            return;
        }
        // Single-shot and queued, so it runs once, after the next frame swap; update() requests
        // that frame so it comes even when nothing else changes.
        connect(w, &QQuickWindow::frameSwapped, this, [f = std::move(onFrame)] { f(); },
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        w->update();
    };
    auto session = std::make_unique<WindowSession>(std::move(setup));
    // Queued, so restartSession runs from the event loop and not while the session is still
    // emitting.
    connect(session.get(), &WindowSession::restartRequested, this, &AppWindow::restartSession, Qt::QueuedConnection);
    connect(session.get(), &WindowSession::screenTitleChanged, this, &AppWindow::followTitle);
    return session;
}

bool AppWindow::open(const QString& address) {
    ui::loadFonts();
    // The session comes before the engine because the engine's initial properties hand it to QML.
    session_ = createSession();
    engine_ = std::make_unique<QQmlApplicationEngine>();
    // QML network requests go through a factory built from the current allow list.
    qmlNetwork_ = std::make_unique<api::AllowListedQmlNetworkFactory>(currentAllowList());
    engine_->setNetworkAccessManagerFactory(qmlNetwork_.get());
    ui::installImageProviders(*engine_);
    // A script error of the screen on show replaces it with the crash screen.
    connect(engine_.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError>& errors) {
        if (!session_) return;
        for (const QQmlError& error : errors)
            if (!fromWindowFrame(error)) session_->screenMessage(error.description());
    });
    // Set before load so that Main.qml sees `app` from its first binding.
    engine_->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue<QObject*>(session_.get())}});
    engine_->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velinora/App/qml/Main.qml")));
    QQuickWindow* w = window();
    // A load that produced no root, or whose root is not a QQuickWindow, fails the open.
    if (engine_->rootObjects().isEmpty() || !w) {
        qCritical("[shell] the window %s could not be created", qPrintable(setup_.label));
        return false;
    }
    w->resize(setup_.size);
    w->setMinimumSize(setup_.minimumSize);
    // Screens that poll stop while the window is minimised or hidden.
    connect(w, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
        // Minimized and Hidden count as not visible; every other state counts as visible.
        if (session_) session_->setWindowVisible(v != QWindow::Minimized && v != QWindow::Hidden);
    });
    connect(w, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible) emit closed();
    });
    followTokenForAutomation();
    // With no fixed title, a WindowTitle follows the screen's title and language; followTitle
    // primes it now and again on each screenTitleChanged.
    if (setup_.title.isEmpty()) {
        title_ = new frame::WindowTitle([w] { return w->title(); }, [w](const QString& t) { w->setTitle(t); }, this);
        title_->start();
        followTitle();
    } else {
        w->setTitle(setup_.title);
    }
    // Starts last, once the window is configured.
    session_->start(address);
    return true;
}

void AppWindow::followTitle() {
    if (!title_ || !session_) return;
    title_->setLanguage(session_->screenLanguage());
    title_->setScreenTitle(session_->screenTitle());
}

void AppWindow::restartSession() {
    QQuickWindow* w = window();
    if (!session_ || !w) return;
    // The address is taken before the old session goes, so the new session opens at the same
    // place, or at / when the address is empty.
    const QString address = session_->router()->address();
    std::unique_ptr<WindowSession> old = std::move(session_);
    old->channel()->shutdown();
    session_ = createSession();
    session_->setWindowVisible(w->visibility() != QWindow::Minimized && w->visibility() != QWindow::Hidden);
    // The screens let go of the old session before it goes: the window binds to the new one.
    w->setProperty("app", QVariant::fromValue<QObject*>(session_.get()));
    // Deletion waits for the event loop, after QML has switched to the new session.
    old.release()->deleteLater();
    // Rebinds the token probe to the new session's credentials.
    followTokenForAutomation();
    session_->start(address.isEmpty() ? QStringLiteral("/") : address);
    followTitle();
}

void AppWindow::followTokenForAutomation() {
#ifndef VELINORA_RELEASE_BUILD
    QQuickWindow* w = window();
    if (!w || !session_) return;
    // The probe is created once as a direct child of the window and then reused; its text reads
    // stored or none and follows generationChanged.
    QObject* probe = w->findChild<QObject*>(QStringLiteral("session.token"), Qt::FindDirectChildrenOnly);
    if (!probe) {
        probe = new QObject(w);
        probe->setObjectName(QStringLiteral("session.token"));
    }
    api::SessionCredentials* credentials = session_->credentials();
    auto update = [probe, credentials] {
        probe->setProperty("text", credentials->token() ? QStringLiteral("stored") : QStringLiteral("none"));
    };
    update();
    connect(credentials, &api::SessionCredentials::generationChanged, probe, update);
#endif
}

void AppWindow::shutdownChannel() {
    if (session_) session_->channel()->shutdown();
}

QQuickWindow* AppWindow::window() const {
    // The first root object, or null when it is not a QQuickWindow.
    if (!engine_ || engine_->rootObjects().isEmpty()) return nullptr;
    return qobject_cast<QQuickWindow*>(engine_->rootObjects().constFirst());
}

void AppWindow::bringToFront() {
    QQuickWindow* w = window();
    if (!w) return;
    // Only the minimised bit is cleared; the other states are kept.
    if (w->windowStates() & Qt::WindowMinimized) w->setWindowStates(w->windowStates() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->requestActivate();
#ifndef VELINORA_RELEASE_BUILD
    // Development builds count the times the window was brought forward, for the automation driver.
    QObject* probe = w->findChild<QObject*>(QStringLiteral("window.raised"), Qt::FindDirectChildrenOnly);
    if (!probe) {
        probe = new QObject(w);
        probe->setObjectName(QStringLiteral("window.raised"));
    }
    // The count lives in the text property; a missing one reads as 0, so the first raise sets 1.
    probe->setProperty("text", QString::number(probe->property("text").toString().toInt() + 1));
#endif
}

} // namespace vl
