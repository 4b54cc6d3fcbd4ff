/*
 * Decides which picker a screen share opens, from a remembered surface choice, a single waiting
 * request and a one-shot timer. request denies foreign origins, answers at once from a fresh
 * choice, or parks the caller and denies any earlier waiter; chooseSurface or the timer then
 * answers the parked caller through answerWaiting.
 */
#include "shell/commands/capture_broker.h"

#include <utility>

namespace vl::shell {

QString invalidSurfaceText() { return QStringLiteral("kiểu chia sẻ không hợp lệ"); }

std::optional<SurfaceKind> surfaceFromText(const QString& text) {
    if (text == QLatin1String("screen")) return SurfaceKind::Screen;
    if (text == QLatin1String("window")) return SurfaceKind::Window;
    return std::nullopt;
}

CaptureDecision pickerFor(SurfaceKind kind) {
    return kind == SurfaceKind::Window ? CaptureDecision::WindowPicker : CaptureDecision::ScreenPicker;
}

CaptureBroker::CaptureBroker(const Clock& clock, TimerFactory& timers, OriginCheck isOwnOrigin)
    : clock_(clock), isOwnOrigin_(std::move(isOwnOrigin)), pickerTimer_(timers.create([this] { onPickerTimer(); })) {}

CaptureBroker::~CaptureBroker() {
    pickerTimer_->stop();
    if (waiting_) answerWaiting(CaptureDecision::Deny);
}

std::optional<SurfaceKind> CaptureBroker::takeValidChoice() {
    const std::optional<Choice> choice = std::exchange(choice_, std::nullopt);
    if (!choice) return std::nullopt;
    const qint64 age = clock_.monotonicMs() - choice->atMs;
    // The choice is consumed even when stale: at 10 000 ms old it is rejected, and so is a
    // negative age.
    if (age < 0 || age >= kChoiceValidMs) return std::nullopt;
    return choice->kind;
}

void CaptureBroker::answerWaiting(CaptureDecision decision) {
    // The slot is cleared before the answer, so the callback may start a new request.
    Waiting waiting = std::move(*waiting_);
    waiting_.reset();
    pickerTimer_->stop();
    waiting.decide(decision);
}

void CaptureBroker::chooseSurface(SurfaceKind kind) {
    choice_ = Choice{kind, clock_.monotonicMs()};
    if (!waiting_) return;
    if (const auto valid = takeValidChoice()) answerWaiting(pickerFor(*valid));
}

void CaptureBroker::request(const QUrl& origin, Decide decide) {
    // An empty callback is replaced, so every path below can call decide without checking.
    if (!decide) decide = [](CaptureDecision) {};
    if (!isOwnOrigin_ || !isOwnOrigin_(origin)) {
        decide(CaptureDecision::Deny);
        return;
    }
    if (const auto valid = takeValidChoice()) {
        decide(pickerFor(*valid));
        return;
    }
    // The previous waiter is denied only after the new one is installed and the timer restarted,
    // so a callback that starts another request sees the new state.
    std::optional<Waiting> previous = std::exchange(waiting_, Waiting{++lastNumber_, std::move(decide)});
    timerFor_ = waiting_->number;
    pickerTimer_->start(kScreenPickerAfterMs);
    if (previous) previous->decide(CaptureDecision::Deny);
}

void CaptureBroker::onPickerTimer() {
    if (waiting_ && waiting_->number == timerFor_) answerWaiting(CaptureDecision::ScreenPicker);
}

} // namespace vl::shell
