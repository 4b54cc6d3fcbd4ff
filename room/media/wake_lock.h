#pragma once
// Keeps the screen awake while the teacher is in class. One per window: held while the class's
// media room is connected or reconnecting, asked again when the window is shown again, given back
// when the room is left. A missing service or a failing call is logged once and never stops
// anything.
#include "room/media/screen_inhibitor.h"

#include <QString>
#include <memory>
#include <optional>

namespace vl::room {

class WakeLock {
public:
    explicit WakeLock(ScreenInhibitor& inhibitor);
    ~WakeLock();
    WakeLock(const WakeLock&) = delete;
    WakeLock& operator=(const WakeLock&) = delete;

    void setHeld(bool held);
    // The window became visible again: asks again when wanted and not held (an earlier request
    // may have been refused).
    void windowShown();

    bool wanted() const { return wanted_; }
    // The platform granted the inhibition and it has not been given back.
    bool held() const { return cookie_.has_value(); }

private:
    void acquire();
    void giveBack();
    void failed(const QString& what, const QString& error);

    ScreenInhibitor& inhibitor_;
    bool wanted_ = false;
    bool asking_ = false;
    std::optional<quint32> cookie_;
    bool reported_ = false;
    std::shared_ptr<WakeLock*> self_;
};

} // namespace vl::room
