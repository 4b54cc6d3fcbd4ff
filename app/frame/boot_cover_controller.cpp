/*
 * BootCover moves the cover through Covering, WaitingFrames, Exiting and Gone. Entry calls set
 * entryEnded_, rootDrawn sets rootDrawn_, and hold, release and the boot-screen calls track the
 * active holds. Once coverMayLeave holds, it waits two frames through nextFrame_ and checks again
 * before starting the exit. The removal timer then moves it to Gone. frameGeneration_ cancels
 * frame waits that a new hold or a drop has made stale. The slow timer drops the cover when boot
 * screens stay shown for BOOT_SLOW_MS.
 */
#include "app/frame/boot_cover_controller.h"

#include <QPointer>

namespace vl::frame {

// Timers are created once here and reused. Their callbacks capture this, so they must not run
// after the cover is destroyed.
BootCover::BootCover(TimerFactory& timers, const Clock& clock, FrameHook nextFrame, QObject* parent)
    : QObject(parent),
      timers_(timers),
      clock_(clock),
      nextFrame_(std::move(nextFrame)),
      mountTimer_(timers.create([this] { setMounted(); })),
      entryTimer_(timers.create([this] { markEntryEnded(); })),
      removalTimer_(timers.create([this] { setPhase(Phase::Gone); })),
      slowTimer_(timers.create([this] {
          setSlow(true);
          drop();
      })) {}

BootCover::~BootCover() = default;

// WaitingFrames is reported as "covering", so QML sees no change while frames are awaited.
QString BootCover::phaseName() const {
    switch (phase_) {
    case Phase::Covering:
    case Phase::WaitingFrames: return QStringLiteral("covering");
    case Phase::Exiting: return QStringLiteral("exiting");
    case Phase::Gone: return QStringLiteral("gone");
    }
    return QStringLiteral("covering");
}

CoverConditions BootCover::conditions() const {
    return {entryEnded_, rootDrawn_, holds()};
}

void BootCover::setMounted() {
    mountTimer_->stop();
    if (mounted_) return;
    mounted_ = true;
    emit mountedChanged();
}

void BootCover::setPhase(Phase phase) {
    if (phase_ == phase) return;
    const QString before = phaseName();
    phase_ = phase;
    // Moves between Covering and WaitingFrames emit nothing, because the reported name stays the
    // same.
    if (phaseName() != before) emit phaseChanged();
}

void BootCover::setSlow(bool slow) {
    if (slow_ == slow) return;
    slow_ = slow;
    emit slowChanged();
}

void BootCover::entryStarted(qint64 remainingMs) {
    if (entryEnded_) return;
    // A negative length means unknown: the router mounts at once, and the entry ends at first
    // frame + BOOT_ASSEMBLY_MS.
    if (remainingMs < 0) {
        entryUnknown_ = true;
        setMounted();
        armAssembly();
        return;
    }
    // Remaining 1200 ms → the mount timer runs 750 ms and the entry timer 1200 ms.
    const qint64 mountIn = mountDelayMs(remainingMs);
    if (mountIn == 0) setMounted();
    else mountTimer_->start(mountIn);
    if (remainingMs == 0) markEntryEnded();
    else entryTimer_->start(remainingMs);
}

void BootCover::armAssembly() {
    // Needs an unknown entry and a recorded first frame. Whichever of entryStarted and firstFrame
    // comes second arms it: a first frame at 10000 with now at 10300 gives 700 ms.
    if (!entryUnknown_ || entryEnded_ || !firstFrameAt_) return;
    const qint64 in = assemblyDelayMs(*firstFrameAt_, clock_.monotonicMs());
    if (in == 0) markEntryEnded();
    else entryTimer_->start(in);
}

void BootCover::entryEnded() { markEntryEnded(); }

void BootCover::markEntryEnded() {
    entryTimer_->stop();
    // The mount comes before the early return, so every entry end also mounts the router.
    setMounted();
    if (entryEnded_) return;
    entryEnded_ = true;
    maybeRelease();
}

void BootCover::firstFrame() {
    if (firstFrameAt_) return;
    firstFrameAt_ = clock_.monotonicMs();
    armAssembly();
}

void BootCover::pageHidden() { markEntryEnded(); }

void BootCover::noCover() {
    // Marks the entry ended directly, without maybeRelease, then drops straight to Gone with no
    // exit animation.
    entryEnded_ = true;
    entryTimer_->stop();
    setMounted();
    drop();
}

void BootCover::rootDrawn() {
    if (rootDrawn_) return;
    rootDrawn_ = true;
    maybeRelease();
}

void BootCover::setExitDuration(qint64 ms) {
    if (ms < 0) exitMs_.reset();
    else exitMs_ = ms;
}

int BootCover::hold() {
    const int id = nextId_++;
    // Holds taken once the exit has begun are not tracked; the returned id still works, and
    // releasing it does nothing.
    if (phase_ == Phase::Exiting || phase_ == Phase::Gone) return id;
    auto& timer = holdTimers_[id];
    // Each hold releases itself after BOOT_HOLD_MAX_MS, so a place that never releases blocks the
    // cover for at most 8 s.
    timer = timers_.create([this, id] { release(id); });
    timer->start(BOOT_HOLD_MAX_MS);
    activeHolds_.insert(id);
    if (phase_ == Phase::WaitingFrames) {
        // The following route's boot screen arrived in time: keep covering.
        ++frameGeneration_;
        setPhase(Phase::Covering);
    }
    return id;
}

void BootCover::release(int id) {
    // Unknown ids and repeated releases are ignored.
    if (!activeHolds_.remove(id)) return;
    // The timer stays allocated: it may be the one calling us.
    if (auto it = holdTimers_.find(id); it != holdTimers_.end()) it->second->stop();
    maybeRelease();
}

int BootCover::bootScreenShown() {
    const int id = hold();
    const bool first = bootScreens_.isEmpty();
    bootScreens_.insert(id);
    // Only the first of several overlapping boot screens starts the slow timer; it stops only when
    // all are hidden.
    if (first) slowTimer_->start(BOOT_SLOW_MS);
    return id;
}

void BootCover::bootScreenHidden(int id) {
    if (!bootScreens_.remove(id)) return;
    if (bootScreens_.isEmpty()) {
        slowTimer_->stop();
        setSlow(false);
    }
    // The hold is released after the slow bookkeeping, using the same id that hold() returned.
    release(id);
}

void BootCover::maybeRelease() {
    // Acts only from Covering, so a second condition met while frames are awaited does not start
    // another wait.
    if (phase_ != Phase::Covering || !coverMayLeave(conditions())) return;
    setPhase(Phase::WaitingFrames);
    afterFrames(++frameGeneration_, 2);
}

void BootCover::afterFrames(quint64 generation, int framesLeft) {
    // A callback from an older generation, or one arriving after the phase has changed, does
    // nothing.
    if (generation != frameGeneration_ || phase_ != Phase::WaitingFrames) return;
    if (framesLeft == 0) {
        if (coverMayLeave(conditions())) {
            startExit();
        } else {
            setPhase(Phase::Covering);
        }
        return;
    }
    // With no frame hook, the two frames are skipped and the final check runs at once.
    if (!nextFrame_) {
        afterFrames(generation, 0);
        return;
    }
    // The QPointer stops a frame callback that arrives after the cover was destroyed.
    QPointer<BootCover> self(this);
    nextFrame_([self, generation, framesLeft] {
        if (self) self->afterFrames(generation, framesLeft - 1);
    });
}

void BootCover::startExit() {
    setPhase(Phase::Exiting);
    removalTimer_->start(removalDelayMs(exitMs_));
}

void BootCover::drop() {
    // Invalidates any frame wait and stops a pending removal, so Gone is final.
    ++frameGeneration_;
    removalTimer_->stop();
    setPhase(Phase::Gone);
}

} // namespace vl::frame
