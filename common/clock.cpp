/*
 * Qt-backed clock: wall time plus a settable offset, and monotonic time from one process-wide
 * elapsed timer.
 */
#include "common/clock.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace vl {

qint64 SystemClock::wallMs() const { return QDateTime::currentMSecsSinceEpoch() + offsetMs_; }

qint64 SystemClock::monotonicMs() const {
    // The timer starts on the first call, so monotonic values count from then.
    static const QElapsedTimer origin = [] { QElapsedTimer t; t.start(); return t; }();
    return origin.elapsed();
}

SystemClock& SystemClock::instance() {
    static SystemClock clock;
    return clock;
}

} // namespace vl
