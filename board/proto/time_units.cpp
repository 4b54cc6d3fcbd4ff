/*
 * Converts between google.protobuf.Timestamp and signed millisecond counts, and clamps local
 * millisecond values into unsigned wire fields. timestampToMs rejects a stamp outside the
 * Timestamp range. timestampFromMs splits milliseconds into seconds and a non-negative remainder,
 * so the two functions round-trip in-range values.
 */
#include "board/proto/time_units.h"

#include <algorithm>
#include <limits>

namespace vl::board::proto {
namespace {

// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z, the bounds of google.protobuf.Timestamp.
constexpr std::int64_t kMinSeconds = -62135596800LL;
constexpr std::int64_t kMaxSeconds = 253402300799LL;
constexpr std::int32_t kNanosPerMs = 1000000;

} // namespace

std::optional<qint64> timestampToMs(const google::protobuf::Timestamp& ts) {
    if (ts.seconds() < kMinSeconds || ts.seconds() > kMaxSeconds) return std::nullopt;
    if (ts.nanos() < 0 || ts.nanos() > 999999999) return std::nullopt;
    // nanos is non-negative here, so integer division floors. For example, seconds -1 and nanos
    // 999999999 give -1000 + 999 = -1. Seconds are bounded near 2.5e11, so times 1000 fits a
    // qint64.
    return qint64(ts.seconds()) * 1000 + ts.nanos() / kNanosPerMs;
}

google::protobuf::Timestamp timestampFromMs(qint64 ms) {
    qint64 seconds = ms / 1000;
    qint64 rest = ms % 1000;
    // C++ % truncates towards zero, so -1001 % 1000 is -1. Borrowing a second gives seconds -2 and
    // rest 999, which becomes nanos 999000000.
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }
    google::protobuf::Timestamp ts;
    ts.set_seconds(std::clamp<std::int64_t>(seconds, kMinSeconds, kMaxSeconds));
    ts.set_nanos(std::int32_t(rest) * kNanosPerMs);
    return ts;
}

std::uint32_t clampToUint32(qint64 value) {
    // Clamping in qint64 before the cast stops the value wrapping, so 4294967296 becomes
    // 4294967295 rather than 0.
    return std::uint32_t(std::clamp<qint64>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::uint64_t clampToUint64(qint64 value) {
    return value < 0 ? 0 : std::uint64_t(value);
}

} // namespace vl::board::proto
