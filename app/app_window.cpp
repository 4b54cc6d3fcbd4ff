#include "app/app_window.h"

#include "app/api/session_credentials.h"
#include "app/bridge/bridge.h"
#include "app/frame/app_store.h"
#include "app/frame/router.h"
#include "app/frame/window_title_controller.h"
#include "app/text_bridge.h"
#include "app/ui/ui_setup.h"
#include "app/window_session.h"
#include "rt/window_channel.h"
#include "text/tables.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace vl {

AppWindow::AppWindow(QObject* parent)
    : QObject(parent), texts_(new TextBridge(appTable(), this)) {
}

AppWindow::~AppWindow() {
    // The screens go before the session they bind to.
    engine_.reset();
    delete session_;
}

void AppWindow::setBridge(std::unique_ptr<bridge::Bridge> bridge) { bridge_ = std::move(bridge); }

frame::Router* AppWindow::router() const { return session_ ? session_->router() : nullptr; }

WindowSession* AppWindow::createSession() {
    // Runs a callback after the window's next frame is drawn (at once when there is no window).
    auto nextFrame = [this](std::function<void()> onFrame) {
        QQuickWindow* w = window();
        if (!w) {
            QMetaObject::invokeMethod(this, [f = std::move(onFrame)] { f(); }, Qt::QueuedConnection);
            return;
        }
        connect(w, &QQuickWindow::frameSwapped, this, [f = std::move(onFrame)] { f(); },
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        w->update();
    };
    auto* session = new WindowSession(*bridge_, storage_, nextFrame, this);
    connect(session, &WindowSession::restartRequested, this, &AppWindow::restartSession, Qt::QueuedConnection);
    return session;
}

bool AppWindow::open() {
    ui::loadFonts();
    session_ = createSession();
    engine_ = std::make_unique<QQmlApplicationEngine>();
    ui::installImageProviders(*engine_);
    engine_->setInitialProperties({
        {QStringLiteral("router"), QVariant::fromValue<QObject*>(session_->router())},
        {QStringLiteral("store"), QVariant::fromValue<QObject*>(session_->store())},
        {QStringLiteral("app"), QVariant::fromValue<QObject*>(session_)},
        {QStringLiteral("texts"), QVariant::fromValue<QObject*>(texts_)},
    });
    engine_->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velinora/App/qml/Main.qml")));
    QQuickWindow* w = window();
    if (engine_->rootObjects().isEmpty() || !w) {
        qCritical("[shell] the main window could not be created");
        return false;
    }
    // Screens that poll stop while the window is minimised or hidden.
    connect(w, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
        if (session_) session_->setWindowVisible(v != QWindow::Minimized && v != QWindow::Hidden);
    });
    followTokenForAutomation();
    title_ = new frame::WindowTitle([w] { return w->title(); }, [w](const QString& t) { w->setTitle(t); }, this);
    title_->start();

    QString start = QStringLiteral("/");
#ifndef VELINORA_RELEASE_BUILD
    // Development builds may open on a given route (the tour, screenshots).
    const QString wanted = qEnvironmentVariable("VELINORA_START_ROUTE");
    if (wanted.startsWith(u'/')) start = wanted;
#endif
    session_->start(start);
    return true;
}

void AppWindow::restartSession() {
    QQuickWindow* w = window();
    if (!session_ || !w) return;
    const QString address = session_->router()->address();
    WindowSession* old = session_;
    old->channel()->shutdown();
    session_ = createSession();
    session_->setWindowVisible(w->visibility() != QWindow::Minimized && w->visibility() != QWindow::Hidden);
    // The screens let go of the old session before it goes: the window binds to the new one.
    w->setProperty("app", QVariant::fromValue<QObject*>(session_));
    w->setProperty("store", QVariant::fromValue<QObject*>(session_->store()));
    w->setProperty("router", QVariant::fromValue<QObject*>(session_->router()));
    old->deleteLater();
    followTokenForAutomation();
    session_->start(address.isEmpty() ? QStringLiteral("/") : address);
}

void AppWindow::followTokenForAutomation() {
#ifndef VELINORA_RELEASE_BUILD
    QQuickWindow* w = window();
    if (!w || !session_) return;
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
