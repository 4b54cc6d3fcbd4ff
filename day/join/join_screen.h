#pragma once
// The join screen ("/j"): a personal join link, redeemed without a button.
namespace vl::frame { class ScreenRegistry; }

namespace vl::day {

void registerJoinScreen(frame::ScreenRegistry& registry);

} // namespace vl::day
