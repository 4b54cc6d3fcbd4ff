#pragma once
// The screen inhibition of Linux desktops: org.freedesktop.ScreenSaver's Inhibit and UnInhibit on
// the session bus. The desktop drops an inhibition by itself when this process's bus connection
// closes, so a crash never leaves the screen awake. Calls are asynchronous; a missing bus or
// service comes back as an error.
#include "room/media/screen_inhibitor.h"

#include <QDBusConnection>
#include <QObject>

namespace vl::room {

class DBusScreenInhibitor final : public ScreenInhibitor {
public:
    explicit DBusScreenInhibitor(QDBusConnection bus = QDBusConnection::sessionBus());
    ~DBusScreenInhibitor() override;

    void inhibit(const QString& application, const QString& reason,
                 std::function<void(const InhibitResult&)> done) override;
    void uninhibit(quint32 cookie, std::function<void(const QString& error)> done) override;

private:
    QDBusConnection bus_;
    // Parent of the pending calls' watchers: gone with the inhibitor, so no answer arrives later.
    QObject context_;
};

} // namespace vl::room
