#pragma once
// The frame's own screens: boot, boot error, not found, the quiz gate, the screen of a route this
// version does not have yet ("notBuilt"), and the development screens (the UI kit, the crash
// preview).
namespace vl::frame {

class ScreenRegistry;

void registerFrameScreens(ScreenRegistry& registry);

} // namespace vl::frame
