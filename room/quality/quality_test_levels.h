#pragma once
// Short names for the levels in the tests' tables.
#include "room/quality/net_level.h"

namespace vl::room::test_levels {

inline constexpr NetLevel G = NetLevel::Good;
inline constexpr NetLevel M = NetLevel::Medium;
inline constexpr NetLevel W = NetLevel::Weak;

} // namespace vl::room::test_levels
