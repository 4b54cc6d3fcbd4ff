/*
 * Builds Timer objects on top of QTimer. Each QtTimer is a precise single-shot QTimer whose
 * timeout runs the stored callback through guarded(). The shared create() overload builds a timer
 * and sets its callback and repeat mode.
 */
#include "common/timer.h"

#include "common/guarded.h"

#include <QTimer>

namespace vl {

// Works with any factory's create(), so fake and Qt timers are set up the same way.
std::unique_ptr<Timer> TimerFactory::create(std::function<void()> callback, bool repeating) {
    auto timer = create();
    timer->setCallback(std::move(callback));
    timer->setRepeating(repeating);
    return timer;
}

namespace {

class QtTimer final : public Timer {
public:
    QtTimer() {
        timer_.setTimerType(Qt::PreciseTimer);
        // Single-shot until setRepeating(true), which matches the default repeating = false.
        timer_.setSingleShot(true);
        // The event loop calls this: a callback that throws is reported, never let through.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (callback_) guarded(QStringLiteral("timer"), callback_);
        });
    }
    // A negative delay is clamped to 0.
    void start(qint64 ms) override { timer_.start(std::chrono::milliseconds(qMax<qint64>(0, ms))); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    void setRepeating(bool repeating) override { timer_.setSingleShot(!repeating); }
    void setCallback(std::function<void()> callback) override { callback_ = std::move(callback); }

private:
    QTimer timer_;
    std::function<void()> callback_;
};

} // namespace

std::unique_ptr<Timer> QtTimerFactory::create() { return std::make_unique<QtTimer>(); }

QtTimerFactory& QtTimerFactory::instance() {
    // A function-local static, built on the first call and shared afterwards.
    static QtTimerFactory factory;
    return factory;
}

} // namespace vl
