#include "app/app_window.h"

#include "app/bridge/bridge.h"
#include "app/navigator.h"
#include "app/text_bridge.h"
#include "app/ui/ui_setup.h"
#include "text/tables.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace vl {

AppWindow::AppWindow(QObject* parent)
    : QObject(parent),
#ifdef VELINORA_RELEASE_BUILD
      navigator_(new Navigator(false, this)),
#else
      navigator_(new Navigator(true, this)),
#endif
      texts_(new TextBridge(appTable(), this)) {
}

AppWindow::~AppWindow() = default;

void AppWindow::setBridge(std::unique_ptr<bridge::Bridge> bridge) { bridge_ = std::move(bridge); }

bool AppWindow::open() {
    ui::loadFonts();
    engine_ = std::make_unique<QQmlApplicationEngine>();
    ui::installImageProviders(*engine_);
    engine_->setInitialProperties({
        {QStringLiteral("navigator"), QVariant::fromValue(navigator_)},
        {QStringLiteral("texts"), QVariant::fromValue<QObject*>(texts_)},
    });
    engine_->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Velinora/App/qml/Main.qml")));
    if (engine_->rootObjects().isEmpty() || !window()) {
        qCritical("[shell] the main window could not be created");
        return false;
    }
#ifndef VELINORA_RELEASE_BUILD
    // Development builds may open on a given route (the tour, screenshots).
    const QString start = qEnvironmentVariable("VELINORA_START_ROUTE");
    if (start.startsWith(u'/')) navigator_->navigate(start);
#endif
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
