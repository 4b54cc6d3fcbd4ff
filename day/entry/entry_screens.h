#pragma once
// The roads into a class: the room check ("/lop/<subjectId>/kiem-tra") and the room
// ("/lop/<subjectId>") as far as it is built.
namespace vl::frame { class ScreenRegistry; }

namespace vl::day {

void registerEntryScreens(frame::ScreenRegistry& registry);

} // namespace vl::day
