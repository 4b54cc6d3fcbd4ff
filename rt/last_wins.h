#pragma once
// Last-press-wins switch (`LastWins`): a press shows the wanted value at once and sends it; presses
// during a send are kept, and when the send completes the newest wanted value is sent unless it is
// the one just sent. A failed send drops the wanted value and reports the error, so the control
// shows the server's value again.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vl::rt {

template <typename T>
struct LastWinsState {
    std::optional<T> wanted;
    std::optional<T> lastSent;
    bool busy = false;
};

template <typename T>
struct LastWinsStep {
    std::optional<T> send;
    bool changed = false;
    std::optional<QString> error;
};

template <typename T>
LastWinsStep<T> lastWinsSet(LastWinsState<T>& s, const T& value) {
    LastWinsStep<T> step;
    step.changed = s.wanted != value;
    s.wanted = value;
    if (!s.busy) {
        s.busy = true;
        s.lastSent = value;
        step.send = value;
        step.changed = true;
    }
    return step;
}

// The running send completed; `error` when it failed.
template <typename T>
LastWinsStep<T> lastWinsDone(LastWinsState<T>& s, const std::optional<QString>& error) {
    LastWinsStep<T> step;
    if (!s.busy) return step;
    step.changed = true;
    if (error) {
        s.busy = false;
        s.wanted.reset();
        s.lastSent.reset();
        step.error = error;
        return step;
    }
    if (s.wanted && s.wanted != s.lastSent) {
        s.lastSent = s.wanted;
        step.send = s.wanted;
        return step;
    }
    s.busy = false;
    s.wanted.reset();
    s.lastSent.reset();
    return step;
}

template <typename T>
class LastWins {
public:
    // Sends `value` to the server and calls `done` once: with no value on success, with an error text on failure.
    using Done = std::function<void(std::optional<QString> error)>;
    using Send = std::function<void(const T& value, Done done)>;

    explicit LastWins(Send send) : send_(std::move(send)), self_(std::make_shared<LastWins*>(this)) {}
    ~LastWins() { *self_ = nullptr; }
    LastWins(const LastWins&) = delete;
    LastWins& operator=(const LastWins&) = delete;

    void set(const T& value) { apply(lastWinsSet(state_, value)); }

    const std::optional<T>& wanted() const { return state_.wanted; }
    bool busy() const { return state_.busy; }
    // What the control shows: the wanted value while there is one, else the server's.
    T shown(const T& serverValue) const { return state_.wanted.value_or(serverValue); }

    int subscribe(std::function<void()> listener) {
        listeners_.emplace(++nextId_, std::move(listener));
        return nextId_;
    }
    void unsubscribe(int id) { listeners_.erase(id); }
    void setErrorHandler(std::function<void(const QString&)> handler) { onError_ = std::move(handler); }

private:
    void apply(const LastWinsStep<T>& step) {
        const std::shared_ptr<LastWins*> self = self_; // a listener may destroy this switch
        if (step.changed) {
            auto listeners = listeners_;
            for (auto& [id, f] : listeners) {
                f();
                if (!*self) return;
            }
        }
        if (step.error && onError_) {
            auto onError = onError_;
            onError(*step.error);
            if (!*self) return;
        }
        if (step.send) {
            const quint64 sendNo = ++sendNo_;
            std::weak_ptr<LastWins*> weak = self_;
            auto send = send_;
            send(*step.send, [weak, sendNo](std::optional<QString> error) {
                const auto alive = weak.lock();
                if (!alive || !*alive) return;
                LastWins* w = *alive;
                if (w->sendNo_ != sendNo || w->doneNo_ == sendNo) return; // late or repeated answer
                w->doneNo_ = sendNo;
                w->apply(lastWinsDone(w->state_, error));
            });
        }
    }

    Send send_;
    LastWinsState<T> state_;
    std::map<int, std::function<void()>> listeners_;
    int nextId_ = 0;
    quint64 sendNo_ = 0;
    quint64 doneNo_ = 0;
    std::function<void(const QString&)> onError_;
    std::shared_ptr<LastWins*> self_;
};

} // namespace vl::rt
