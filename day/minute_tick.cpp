#include "day/minute_tick.h"

namespace vl::day {

qint64 msToNextMinute(qint64 nowMs) {
    // Floored remainder: instants before 1970 count from their own earlier minute.
    const qint64 intoMinute = ((nowMs % kMinuteTickMs) + kMinuteTickMs) % kMinuteTickMs;
    return kMinuteTickMs - intoMinute;
}

} // namespace vl::day
