/*
 * Asks the bridge to open the UI kit route in a secondary window, under a fixed label and a fixed
 * title.
 */
#include "app/frame/window_preview.h"

#include "app/bridge/bridge.h"

namespace vl::frame {

WindowPreviewModel::WindowPreviewModel(bridge::Bridge& bridge, QObject* parent) : QObject(parent), bridge_(bridge) {}

void WindowPreviewModel::open() {
    bridge_.openAppWindow(QStringLiteral("/dev/ui"), QLatin1String(kPreviewWindowLabel),
                          QStringLiteral("Cửa sổ phụ — Velinora"));
}

} // namespace vl::frame
