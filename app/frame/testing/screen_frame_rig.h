#pragma once
// What a screen's QML is given by the window, for screen tests: a router over a store, the boot
// cover (already mounted), the crash reporter, toasts and texts, on `time`.
#include "app/frame/app_store.h"
#include "app/frame/boot_cover_controller.h"
#include "app/frame/route_crash_reporter.h"
#include "app/frame/router.h"
#include "app/frame/screen_frame.h"
#include "app/frame/text_bridge.h"
#include "app/ui/toast_queue.h"
#include "common/testing/fake_time.h"

namespace vl::frame::testing {

struct ScreenFrameRig {
    explicit ScreenFrameRig(vl::testing::FakeTime& time);

    AppStore store;
    Router router;
    BootCover bootCover;
    RouteCrashReporter routeCrash;
    ui::ToastQueue toasts;
    TextBridge texts;
    int reloads = 0;
    ScreenFrame frame;
};

} // namespace vl::frame::testing
