/*
 * Passes the window's shared objects to screens, keeps the current screen title, and forwards
 * reload and home to the window and router.
 */
#include "app/frame/screen_frame.h"

namespace vl::frame {

ScreenFrame::ScreenFrame(Router& router, TextBridge& texts, BootCover& bootCover, RouteCrashReporter& routeCrash,
                         ui::ToastQueue& toasts, std::function<void()> reload, QObject* parent)
    : QObject(parent), router_(router), texts_(texts), bootCover_(bootCover), routeCrash_(routeCrash),
      toasts_(toasts), reload_(std::move(reload)) {}

// Notifies only on a real change.
void ScreenFrame::setScreenTitle(const QString& title) {
    if (title == screenTitle_) return;
    screenTitle_ = title;
    emit screenTitleChanged();
}

void ScreenFrame::reload() { reload_(); }

// Replace rather than push, so the left screen's entry does not stay in the back history.
void ScreenFrame::home() { router_.replace(QStringLiteral("/")); }

} // namespace vl::frame
