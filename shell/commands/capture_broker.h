#pragma once
// The display-capture decision: which picker a screen share opens.
//
// share_surface leaves a surface choice that stays valid for 10 s and is consumed by the first
// capture request that looks at it, valid or not. A request with no valid choice waits; another
// request denies the waiting one; a request still waiting after 1.5 s gets the screen picker, and
// a choice that arrives before that wins. Requests from anything but the application's own origin
// are denied. Every request is answered exactly once. UI thread only.
#include "common/clock.h"
#include "common/timer.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace vl::shell {

enum class SurfaceKind { Screen, Window };
enum class CaptureDecision { Deny, ScreenPicker, WindowPicker };

QString invalidSurfaceText();  // "kiểu chia sẻ không hợp lệ"
// "screen" or "window", exactly; anything else is refused.
std::optional<SurfaceKind> surfaceFromText(const QString& text);
CaptureDecision pickerFor(SurfaceKind kind);

class CaptureBroker {
public:
    using Decide = std::function<void(CaptureDecision)>;
    using OriginCheck = std::function<bool(const QUrl& origin)>;

    static constexpr qint64 kChoiceValidMs = 10'000;
    static constexpr qint64 kScreenPickerAfterMs = 1'500;

    CaptureBroker(const Clock& clock, TimerFactory& timers, OriginCheck isOwnOrigin);
    // A request still waiting is denied.
    ~CaptureBroker();
    CaptureBroker(const CaptureBroker&) = delete;
    CaptureBroker& operator=(const CaptureBroker&) = delete;

    // Records the choice (replacing an earlier one) and answers a waiting request with it.
    void chooseSurface(SurfaceKind kind);
    // Answers `decide` now (foreign origin, or a valid choice) or later (see above).
    void request(const QUrl& origin, Decide decide);

    bool hasWaitingRequest() const { return waiting_.has_value(); }

private:
    struct Choice {
        SurfaceKind kind;
        qint64 atMs;
    };
    struct Waiting {
        quint64 number;
        Decide decide;
    };

    std::optional<SurfaceKind> takeValidChoice();
    void answerWaiting(CaptureDecision decision);
    void onPickerTimer();

    const Clock& clock_;
    OriginCheck isOwnOrigin_;
    std::unique_ptr<Timer> pickerTimer_;
    std::optional<Choice> choice_;
    std::optional<Waiting> waiting_;
    quint64 lastNumber_ = 0;
    quint64 timerFor_ = 0;
};

} // namespace vl::shell
