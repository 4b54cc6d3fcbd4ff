#pragma once
// The route-to-screen table of the client: every feature's screens, registered once.
namespace vl::frame { class ScreenRegistry; }

namespace vl {

const frame::ScreenRegistry& clientScreens();

} // namespace vl
