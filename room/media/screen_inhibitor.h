#pragma once
// The platform's way of keeping the screen awake: an inhibition asked for with a reason and given
// back by its cookie. On Linux desktops that is org.freedesktop.ScreenSaver over D-Bus.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace vl::room {

struct InhibitResult {
    std::optional<quint32> cookie; // set on success
    QString error;                 // why not, otherwise
};

class ScreenInhibitor {
public:
    virtual ~ScreenInhibitor() = default;
    // The answer comes back once, later or from inside the call; never after the inhibitor is gone.
    virtual void inhibit(const QString& application, const QString& reason,
                         std::function<void(const InhibitResult&)> done) = 0;
    // `done` gets an empty text on success, else the error.
    virtual void uninhibit(quint32 cookie, std::function<void(const QString& error)> done) = 0;
};

} // namespace vl::room
