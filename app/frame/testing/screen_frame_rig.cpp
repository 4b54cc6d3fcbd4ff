/*
 * Builds the rig's members over the fake time in declaration order, so the frame, declared last,
 * sees all the others built.
 */
#include "app/frame/testing/screen_frame_rig.h"

#include "text/tables.h"

namespace vl::frame::testing {

// Frame callbacks run at once, and each reload the frame asks for adds one to reloads.
ScreenFrameRig::ScreenFrameRig(vl::testing::FakeTime& time)
    : store(time.clock(), SignedOutNoteAccess{}),
      router(store, {}),
      bootCover(time, time.clock(), [](std::function<void()> onFrame) { onFrame(); }),
      toasts(time),
      texts(appTable()),
      frame(router, texts, bootCover, routeCrash, toasts, [this] { ++reloads; }) {
    bootCover.noCover();
}

} // namespace vl::frame::testing
