#pragma once
// The credential-store calls of ShellHost: one at a time, in the order they were asked, on a
// thread of their own, each answered by its deadline.
//
// A store call blocks until the store answers, and may never answer (an unlock prompt left open, a
// credential service that hangs). So every call is answered by whichever comes first: the store's
// own answer, or its deadline (`deadlineMs` after it was asked) with secretStoreTimeoutText(). A
// call whose deadline passed before its turn came is not run at all: its caller was told it
// failed, so a write must not happen behind its back. The thread reports into state it shares
// with the queue, so destroying the queue never waits for a call that missed its deadline.
#include "common/timer.h"
#include "shell/command_invoker.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vl::shell {

class SecretCallQueue final : public QObject {
    Q_OBJECT
public:
    // How long destruction waits at most for the calls already asked (a token written or deleted
    // just before quitting should still reach the store).
    static constexpr int kShutdownWaitMs = 2'000;

    SecretCallQueue(TimerFactory& timers, qint64 deadlineMs, QObject* parent = nullptr);
    // Lets the calls already asked run (up to kShutdownWaitMs), but returns at once while the call
    // in progress has missed its deadline. Replies still outstanding are dropped.
    ~SecretCallQueue() override;

    // On this object's thread. `work` runs on the queue's thread; `reply` arrives later on this
    // object's thread, exactly once, never inside this call.
    void run(std::function<CommandResult()> work, CommandReply reply);

    // Calls asked for and not yet answered by the store or skipped (tests).
    int outstanding() const { return int(outstanding_.size()); }

private:
    struct Shared;
    struct Outstanding {
        CommandReply reply;  // empty once answered (by the deadline)
        std::unique_ptr<Timer> deadline;
    };

    void expire(quint64 id);
    void complete(quint64 id, const std::optional<CommandResult>& result);
    static void serve(std::shared_ptr<Shared> shared);

    TimerFactory& timers_;
    qint64 deadlineMs_;
    std::shared_ptr<Shared> shared_;
    std::map<quint64, Outstanding> outstanding_;
    quint64 nextId_ = 0;
};

} // namespace vl::shell
