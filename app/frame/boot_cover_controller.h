#pragma once
// The boot cover's controller. The QML cover reports its entry animation, the window's first
// frame and the first drawing of the root route; loading places hold the cover. When the entry
// has ended, the root route is drawn and nobody holds it, the cover waits two frames (so the
// boot screen of a route that follows at once can still take a hold), plays its exit and is
// removed. A boot screen shown for BOOT_SLOW_MS turns slow and drops the cover at once.
#include "app/frame/boot_cover.h"
#include "common/clock.h"
#include "common/timer.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vl::frame {

class BootCover : public QObject {
    Q_OBJECT
    // The router may be drawn (under the cover).
    Q_PROPERTY(bool mounted READ mounted NOTIFY mountedChanged)
    // "covering", "exiting" (play the exit animation) or "gone" (remove the cover).
    Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged)
    // A boot screen has been shown for BOOT_SLOW_MS: it adds the slow text and "Thử lại".
    Q_PROPERTY(bool slow READ slow NOTIFY slowChanged)
public:
    // Runs `onFrame` once after the next frame has been drawn.
    using FrameHook = std::function<void(std::function<void()> onFrame)>;

    BootCover(TimerFactory& timers, const Clock& clock, FrameHook nextFrame, QObject* parent = nullptr);
    ~BootCover() override;

    enum class Phase { Covering, WaitingFrames, Exiting, Gone };
    Phase phase() const { return phase_; }
    QString phaseName() const;
    bool mounted() const { return mounted_; }
    bool slow() const { return slow_; }

    // The cover's entry animation has started and ends in `remainingMs`; a negative value means
    // its end cannot be read (the entry then ends BOOT_ASSEMBLY_MS after the first frame).
    Q_INVOKABLE void entryStarted(qint64 remainingMs);
    // The entry animation has finished.
    Q_INVOKABLE void entryEnded();
    // The window drew its first frame.
    Q_INVOKABLE void firstFrame();
    // The window is hidden: nothing to wait for in the entry.
    Q_INVOKABLE void pageHidden();
    // There is no cover at all: mount at once, nothing to release.
    Q_INVOKABLE void noCover();
    // The root route has drawn its first child route.
    Q_INVOKABLE void rootDrawn();
    // The length of the exit animation; negative when it cannot be read.
    Q_INVOKABLE void setExitDuration(qint64 ms);

    // A loading place holds the cover, for at most BOOT_HOLD_MAX_MS. Returns the hold's id.
    Q_INVOKABLE int hold();
    Q_INVOKABLE void release(int id);

    // A boot screen appears: it holds the cover and starts its slow clock. Returns its id.
    Q_INVOKABLE int bootScreenShown();
    Q_INVOKABLE void bootScreenHidden(int id);

    int holds() const { return static_cast<int>(activeHolds_.size()); }

signals:
    void mountedChanged();
    void phaseChanged();
    void slowChanged();

private:
    CoverConditions conditions() const;
    void setMounted();
    void setPhase(Phase phase);
    void setSlow(bool slow);
    void markEntryEnded();
    void maybeRelease();
    void afterFrames(quint64 generation, int framesLeft);
    void startExit();
    void drop();
    void armAssembly();

    TimerFactory& timers_;
    const Clock& clock_;
    FrameHook nextFrame_;

    Phase phase_ = Phase::Covering;
    bool mounted_ = false;
    bool slow_ = false;
    bool entryEnded_ = false;
    bool rootDrawn_ = false;
    bool entryUnknown_ = false;
    std::optional<qint64> firstFrameAt_;
    std::optional<qint64> exitMs_;
    quint64 frameGeneration_ = 0;

    int nextId_ = 1;
    std::map<int, std::unique_ptr<Timer>> holdTimers_;  // kept for the cover's life (a handful)
    QSet<int> activeHolds_;
    QSet<int> bootScreens_;

    std::unique_ptr<Timer> mountTimer_;
    std::unique_ptr<Timer> entryTimer_;
    std::unique_ptr<Timer> removalTimer_;
    std::unique_ptr<Timer> slowTimer_;
};

} // namespace vl::frame
