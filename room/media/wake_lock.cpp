/*
 * Holds a screen inhibition through the ScreenInhibitor while it is wanted, with at most one
 * inhibit request in flight. self_ is a shared slot pointing at this lock, and callbacks reach it
 * through a weak pointer. The destructor nulls the slot, so an answer landing after destruction
 * gives any granted cookie back instead of touching the lock. A failure of either call is logged
 * only once over the lock's life.
 */
#include "room/media/wake_lock.h"

#include "room/media/room_log.h"

namespace vl::room {
namespace {

const QString kApplication = QStringLiteral("Velinora");
const QString kReason = QStringLiteral("Đang trong lớp học");

} // namespace

WakeLock::WakeLock(ScreenInhibitor& inhibitor) : inhibitor_(inhibitor), self_(std::make_shared<WakeLock*>(this)) {}

// The slot is nulled first, so callbacks still held by the inhibitor see the lock as gone; the
// outcome of this give-back is ignored.
WakeLock::~WakeLock() {
    *self_ = nullptr;
    if (cookie_) inhibitor_.uninhibit(*cookie_, [](const QString&) {});
}

void WakeLock::setHeld(bool held) {
    // Repeating the same value does nothing, so the inhibitor sees at most one call per change.
    if (held == wanted_) return;
    wanted_ = held;
    if (held)
        acquire();
    else
        giveBack();
}

void WakeLock::windowShown() {
    // acquire returns at once when a cookie is held or a request is in flight.
    if (wanted_) acquire();
}

void WakeLock::acquire() {
    if (cookie_ || asking_) return;
    asking_ = true;
    std::weak_ptr<WakeLock*> weak = self_;
    ScreenInhibitor* inhibitor = &inhibitor_; // alive while it can still answer
    inhibitor_.inhibit(kApplication, kReason, [weak, inhibitor](const InhibitResult& result) {
        auto self = weak.lock();
        if (!self || !*self) {
            // The lock is gone: give back what was granted too late.
            if (result.cookie) inhibitor->uninhibit(*result.cookie, [](const QString&) {});
            return;
        }
        WakeLock& lock = **self;
        lock.asking_ = false;
        if (!result.cookie) {
            lock.failed(QStringLiteral("keep the screen awake"), result.error);
            return;
        }
        lock.cookie_ = result.cookie;
        qCDebug(lcRoom) << "[room] screen kept awake";
        if (!lock.wanted_) lock.giveBack(); // released while the answer was on its way
    });
}

void WakeLock::giveBack() {
    if (!cookie_) return; // an answer on its way gives it back when it lands
    const quint32 cookie = *cookie_;
    // The cookie is cleared before the call, so held() turns false at once, whatever the answer.
    cookie_.reset();
    std::weak_ptr<WakeLock*> weak = self_;
    inhibitor_.uninhibit(cookie, [weak](const QString& error) {
        auto self = weak.lock();
        // An empty error means success.
        if (error.isEmpty() || !self || !*self) return;
        (*self)->failed(QStringLiteral("let the screen sleep again"), error);
    });
}

void WakeLock::failed(const QString& what, const QString& error) {
    // One flag covers both calls, so after the first failure of either kind, later ones stay
    // silent.
    if (reported_) return;
    reported_ = true;
    qCWarning(lcRoom).noquote() << "[room] cannot" << what << "(logged once):" << error;
}

} // namespace vl::room
