/*
 * Talks to the desktop screen saver over D-Bus. Each call first checks the connection and, when
 * there is none, fails at once through its callback. Otherwise it sends an asynchronous method
 * call and picks up the reply with a QDBusPendingCallWatcher parented to context_. The watcher's
 * finished handler turns a D-Bus error into "name: message" text, or passes on the cookie or an
 * empty error.
 */
#include "room/media/dbus_screen_inhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vl::room {
namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// Bounds how long a pending call waits for the screen saver before the reply comes back as an
// error.
constexpr int kCallTimeoutMs = 5'000;

// Both forms start with "no D-Bus session bus", so callers can match on that prefix whether or not
// the connection knows a reason.
QString noBus(const QDBusConnection& bus) {
    const QString why = bus.lastError().message();
    return why.isEmpty() ? QStringLiteral("no D-Bus session bus") : QStringLiteral("no D-Bus session bus: ") + why;
}

} // namespace

DBusScreenInhibitor::DBusScreenInhibitor(QDBusConnection bus) : bus_(std::move(bus)) {}

DBusScreenInhibitor::~DBusScreenInhibitor() = default;

void DBusScreenInhibitor::inhibit(const QString& application, const QString& reason,
                                  std::function<void(const InhibitResult&)> done) {
    if (!bus_.isConnected()) {
        done({std::nullopt, noBus(bus_)});
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << application << reason;
    // Parenting the watcher to context_, and using context_ as the connection's context below,
    // ties both the watcher and the handler to this inhibitor's lifetime.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         // deleteLater rather than delete, because the watcher is still emitting
                         // finished when this runs.
                         w->deleteLater();
                         const QDBusPendingReply<quint32> reply = *w;
                         if (reply.isError())
                             done({std::nullopt, reply.error().name() + QStringLiteral(": ") + reply.error().message()});
                         else
                             done({reply.value(), {}});
                     });
}

void DBusScreenInhibitor::uninhibit(quint32 cookie, std::function<void(const QString& error)> done) {
    if (!bus_.isConnected()) {
        done(noBus(bus_));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << cookie;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         const QDBusPendingReply<> reply = *w;
                         done(reply.isError() ? reply.error().name() + QStringLiteral(": ") + reply.error().message()
                                              : QString());
                     });
}

} // namespace vl::room
