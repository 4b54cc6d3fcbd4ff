#pragma once
// KhoCapNhat: the updater state shared by every window of the process.
//
// `inRoom()` is true while any open window is inside a live class: each window keeps its own
// flag, so a second window outside a class cannot clear the flag of one that is inside. Thread-safe;
// inRoom() and installing() are plain atomic reads.
#include <QSet>
#include <QMutex>
#include <QString>
#include <atomic>

namespace vl::shell {

class KhoCapNhat {
public:
    explicit KhoCapNhat(bool enabled) : enabled_(enabled) {}

    // Whether the updater is configured in this build; without it the update commands answer
    // DISABLED.
    bool enabled() const { return enabled_; }

    void setInRoom(const QString& windowLabel, bool inRoom);
    // A closed window no longer holds the flag.
    void forgetWindow(const QString& windowLabel);
    bool inRoom() const { return inRoom_.load(); }

    // Claims the single install slot; false when an install is already running.
    bool beginInstalling() { return !installing_.exchange(true); }
    void endInstalling() { installing_.store(false); }
    bool installing() const { return installing_.load(); }

private:
    void recompute();  // with mutex_ held

    const bool enabled_;
    mutable QMutex mutex_;
    QSet<QString> windows_;  // windows inside a live class
    std::atomic<bool> inRoom_{false};
    std::atomic<bool> installing_{false};
};

} // namespace vl::shell
