#pragma once
// Secondary application windows (a route of the app in its own window), one per label.
#include <QSize>
#include <QString>

namespace vl::bridge {

struct WindowSpec {
    QString label;
    QString path;   // the application route shown in the window
    QString title;
    QSize size{1100, 760};
    QSize minimumSize{900, 600};
};

// Provided by the app, which owns the QML windows.
class WindowFactory {
public:
    virtual ~WindowFactory() = default;
    // Raises and focuses the open window with `label`; false when none is open.
    virtual bool focus(const QString& label) = 0;
    // Creates and shows the window. Null on success, else the error text.
    virtual QString create(const WindowSpec& spec) = 0;
};

// Every character other than ASCII letters, digits and '-' becomes '-'.
QString safeWindowLabel(const QString& label);

// Focuses the window with the safe label when it is open, else creates it (1100 × 760, at least
// 900 × 600). A window that cannot be created is only logged.
void openAppWindow(WindowFactory& windows, const QString& path, const QString& label, const QString& title);

} // namespace vl::bridge
