/*
 * Turns a requested window label into a safe one and uses it to focus an open secondary window, or
 * to create the window through the app's WindowFactory.
 */
#include "app/bridge/app_windows.h"

#include <QDebug>

namespace vl::bridge {

QString safeWindowLabel(const QString& label) {
    QString out = label;
    // Works per UTF-16 unit, so a character outside the BMP, stored as two surrogates, becomes two
    // dashes: "a😀" gives "a--".
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
        if (!keep) c = QLatin1Char('-');
    }
    return out;
}

void openAppWindow(WindowFactory& windows, const QString& path, const QString& label, const QString& title) {
    WindowSpec spec;
    spec.label = safeWindowLabel(label);
    // Focus is tried with the sanitised label, so two raw labels that sanitise alike share one
    // window.
    if (windows.focus(spec.label)) return;
    spec.path = path;
    spec.title = title;
    const QString error = windows.create(spec);
    if (!error.isNull()) qWarning().noquote() << "[shell] không mở được cửa sổ" << spec.label << error;
}

} // namespace vl::bridge
