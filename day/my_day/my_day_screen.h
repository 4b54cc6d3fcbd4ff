#pragma once
// My Day ("/"): the teacher's day at a glance.
namespace vl::frame { class ScreenRegistry; }

namespace vl::day {

void registerMyDayScreen(frame::ScreenRegistry& registry);

} // namespace vl::day
