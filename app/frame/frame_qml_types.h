#pragma once
// The frame's classes as QML types, so screens bind to typed properties. They are made by the
// window, never in QML.
#include "app/frame/boot_cover_controller.h"
#include "app/frame/route_crash_reporter.h"
#include "app/frame/router.h"
#include "app/frame/text_bridge.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace vl::frame {

struct RouterType {
    Q_GADGET
    QML_FOREIGN(vl::frame::Router)
    QML_NAMED_ELEMENT(Router)
    QML_UNCREATABLE("The window makes its router.")
};

struct BootCoverType {
    Q_GADGET
    QML_FOREIGN(vl::frame::BootCover)
    QML_NAMED_ELEMENT(BootCoverController)
    QML_UNCREATABLE("The window makes its boot cover.")
};

struct RouteCrashType {
    Q_GADGET
    QML_FOREIGN(vl::frame::RouteCrashReporter)
    QML_NAMED_ELEMENT(RouteCrash)
    QML_UNCREATABLE("The window makes its crash reporter.")
};

struct TextsType {
    Q_GADGET
    QML_FOREIGN(vl::TextBridge)
    QML_NAMED_ELEMENT(Texts)
    QML_UNCREATABLE("The window makes its texts.")
};

} // namespace vl::frame
