/*
 * Holds at most one toast on screen and one waiting. push shows a new toast at once unless the one
 * showing is must-show and the new one is not; in that case the new toast waits. A single timer
 * started by showNow ends the current toast and promotes the waiting one through showWaiting.
 * clear, dismiss, clearAll and triggerAction use the same step. Increasing ids let update and
 * clear find a toast in either slot.
 */
#include "app/ui/toast_queue.h"

namespace vl::ui {

// The timer calls showWaiting, so expiry behaves like clearing the current toast.
ToastQueue::ToastQueue(TimerFactory& timers, QObject* parent)
    : QObject(parent), timer_(timers.create([this] { showWaiting(); })) {}

ToastQueue::ToastQueue(QObject* parent) : ToastQueue(QtTimerFactory::instance(), parent) {}

ToastQueue::~ToastQueue() = default;

bool ToastQueue::isMustShow(const Toast& toast) {
    // A warning kind, the warning icon, an action button or the must flag each make a toast
    // must-show.
    return toast.kind == Kind::Warn || toast.icon == QLatin1String(kWarningIcon) ||
           !toast.actionLabel.isEmpty() || toast.must;
}

int ToastQueue::lifetimeMs(const Toast& toast) {
    // An explicit duration wins, then action toasts, then long notices, so a long notice with an
    // action lasts kActionMs.
    if (toast.durationMs > 0) return toast.durationMs;
    if (!toast.actionLabel.isEmpty()) return kActionMs;
    if (toast.longNotice) return kLongMs;
    return kDefaultMs;
}

QString ToastQueue::kindName(Kind kind) {
    switch (kind) {
    case Kind::Success: return QStringLiteral("success");
    case Kind::Warn: return QStringLiteral("warn");
    case Kind::Error: return QStringLiteral("error");
    case Kind::Info: break;
    }
    return QStringLiteral("info");
}

ToastQueue::Kind ToastQueue::kindFromName(const QString& name) {
    if (name == QLatin1String("success")) return Kind::Success;
    if (name == QLatin1String("warn") || name == QLatin1String("warning")) return Kind::Warn;
    if (name == QLatin1String("error")) return Kind::Error;
    return Kind::Info;
}

QString ToastQueue::icon() const {
    if (!current_) return {};
    if (!current_->toast.icon.isEmpty()) return current_->toast.icon;
    switch (current_->toast.kind) {
    case Kind::Success: return QStringLiteral("circle-check");
    case Kind::Warn: return QLatin1String(kWarningIcon);
    case Kind::Error: return QStringLiteral("circle-alert");
    case Kind::Info: break;
    }
    return QStringLiteral("info");
}

int ToastQueue::push(Toast toast) {
    Entry entry{nextId_++, std::move(toast)};
    const int id = entry.id;
    // The replaced current toast is dropped, not queued, and the waiting slot is left as it was.
    if (!current_ || isMustShow(entry.toast) || !isMustShow(current_->toast)) {
        showNow(std::move(entry));
    } else if (!waiting_ || !isMustShow(waiting_->toast)) {
        setWaiting(std::move(entry));
    }
    return id;
}

bool ToastQueue::update(int id, Toast toast) {
    if (current_ && current_->id == id) {
        // Updating restarts the timer with the new toast's lifetime.
        showNow(Entry{id, std::move(toast)});
        return true;
    }
    if (waiting_ && waiting_->id == id) {
        setWaiting(Entry{id, std::move(toast)});
        return true;
    }
    return false;
}

bool ToastQueue::clear(int id) {
    if (current_ && current_->id == id) {
        showWaiting();
        return true;
    }
    if (waiting_ && waiting_->id == id) {
        setWaiting(std::nullopt);
        return true;
    }
    return false;
}

void ToastQueue::dismiss() {
    if (current_) clear(current_->id);
}

void ToastQueue::clearAll() {
    setWaiting(std::nullopt);
    // Clearing the waiting slot first means showWaiting ends the current toast without promoting
    // anything.
    showWaiting();
}

void ToastQueue::triggerAction() {
    if (!hasAction()) return;
    const int id = current_->id;
    // Copied out because showWaiting resets current_ and may move the waiting toast into it.
    const QString action = current_->toast.action;
    const std::function<void()> callback = current_->toast.onAction;
    if (!current_->toast.keepOnAction) showWaiting();
    // The callback runs after the toast has gone, so a toast it pushes is not cleared by this
    // call.
    if (callback) callback();
    emit actionTriggered(id, action);
}

void ToastQueue::showNow(Entry entry) {
    const int lifetime = lifetimeMs(entry.toast);
    current_ = std::move(entry);
    timer_->start(lifetime);
    emit currentChanged();
}

void ToastQueue::showWaiting() {
    timer_->stop();
    // currentChanged is emitted here only if something was showing; when a waiting toast moves up,
    // showNow emits it instead.
    const bool had = current_.has_value();
    current_.reset();
    if (waiting_) {
        Entry next = std::move(*waiting_);
        setWaiting(std::nullopt);
        showNow(std::move(next));
    } else if (had) {
        emit currentChanged();
    }
}

void ToastQueue::setWaiting(std::optional<Entry> entry) {
    const bool had = waiting_.has_value();
    waiting_ = std::move(entry);
    if (had || waiting_) emit waitingChanged();
}

ToastQueue::Toast ToastQueue::fromQml(const QString& kind, const QString& text,
                                      const QVariantMap& options) {
    Toast toast;
    toast.kind = kindFromName(kind);
    toast.text = text;
    toast.icon = options.value(QStringLiteral("icon")).toString();
    toast.action = options.value(QStringLiteral("action")).toString();
    toast.actionLabel = options.value(QStringLiteral("actionLabel")).toString();
    toast.must = options.value(QStringLiteral("must")).toBool();
    toast.longNotice = options.value(QStringLiteral("long")).toBool();
    // Negative durations become 0, which selects the lifetime from lifetimeMs's other rules.
    toast.durationMs = qMax(0, options.value(QStringLiteral("durationMs")).toInt());
    toast.keepOnAction = options.value(QStringLiteral("keepOnAction")).toBool();
    return toast;
}

int ToastQueue::show(const QString& kind, const QString& text, const QVariantMap& options) {
    return push(fromQml(kind, text, options));
}

bool ToastQueue::update(int id, const QString& kind, const QString& text,
                        const QVariantMap& options) {
    return update(id, fromQml(kind, text, options));
}

} // namespace vl::ui
