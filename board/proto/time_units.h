#pragma once
// Times on the wire: uint64 milliseconds since the Unix epoch in `*_ms` fields and
// google.protobuf.Timestamp for server stamps.
#include <google/protobuf/timestamp.pb.h>

#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace vl::board::proto {

// Milliseconds of a server stamp (sub-millisecond part dropped towards -infinity);
// nullopt for a stamp outside the range a Timestamp may hold (years 1...9999, nanos 0...999999999).
std::optional<qint64> timestampToMs(const google::protobuf::Timestamp& ts);
google::protobuf::Timestamp timestampFromMs(qint64 ms);

// A local duration or clock value for a uint32 `*_ms` field, clamped to 0...4294967295.
std::uint32_t clampToUint32(qint64 value);
// A local clock value for a uint64 `*_ms` field; negative values become 0 ("not set").
std::uint64_t clampToUint64(qint64 value);

} // namespace vl::board::proto
