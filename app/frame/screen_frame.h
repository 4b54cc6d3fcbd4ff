#pragma once
// What every screen's QML is given besides its own view-model: the window's router, texts, boot
// cover, toasts and route crash state, the current screen's title, and "Tải lại". One per window
// session.
#include "app/frame/boot_cover_controller.h"
#include "app/frame/route_crash_reporter.h"
#include "app/frame/router.h"
#include "app/frame/text_bridge.h"
#include "app/ui/toast_queue.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace vl::frame {

class ScreenFrame : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ScreenFrame)
    QML_UNCREATABLE("Each window session makes its own frame.")
    Q_PROPERTY(vl::frame::Router* router READ router CONSTANT)
    Q_PROPERTY(vl::TextBridge* texts READ texts CONSTANT)
    Q_PROPERTY(vl::frame::BootCover* bootCover READ bootCover CONSTANT)
    Q_PROPERTY(vl::frame::RouteCrashReporter* routeCrash READ routeCrash CONSTANT)
    Q_PROPERTY(vl::ui::ToastQueue* toasts READ toasts CONSTANT)
    // The title of the screen on show ("" for the boot and error screens).
    Q_PROPERTY(QString screenTitle READ screenTitle NOTIFY screenTitleChanged)
public:
    ScreenFrame(Router& router, TextBridge& texts, BootCover& bootCover, RouteCrashReporter& routeCrash,
                ui::ToastQueue& toasts, std::function<void()> reload, QObject* parent = nullptr);

    Router* router() const { return &router_; }
    TextBridge* texts() const { return &texts_; }
    BootCover* bootCover() const { return &bootCover_; }
    RouteCrashReporter* routeCrash() const { return &routeCrash_; }
    ui::ToastQueue* toasts() const { return &toasts_; }
    QString screenTitle() const { return screenTitle_; }
    void setScreenTitle(const QString& title);

    // "Tải lại": the window rebuilds its session on the current address.
    Q_INVOKABLE void reload();
    // "Về Lớp của tôi": replaces the route with "/".
    Q_INVOKABLE void home();

signals:
    void screenTitleChanged();

private:
    Router& router_;
    TextBridge& texts_;
    BootCover& bootCover_;
    RouteCrashReporter& routeCrash_;
    ui::ToastQueue& toasts_;
    std::function<void()> reload_;
    QString screenTitle_;
};

} // namespace vl::frame
