#include "shell/commands/secret_call_queue.h"

#include "shell/commands/secret_commands.h"

#include <QDebug>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace vl::shell {

struct SecretCallQueue::Shared {
    struct Job {
        quint64 id = 0;
        std::function<CommandResult()> work;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> queue;
    std::unordered_set<quint64> expired;  // answered by their deadline while queued or running
    quint64 running = 0;                  // the call in progress, 0 when none
    // Where results go; null once the queue is gone, which also ends the thread.
    SecretCallQueue* owner = nullptr;

    bool queued(quint64 id) const {
        return std::any_of(queue.begin(), queue.end(), [id](const Job& job) { return job.id == id; });
    }

    // With `mutex` held, so the owner cannot go away meanwhile; the call is dropped with the
    // owner's other events if it goes before the call runs.
    void post(quint64 id, std::optional<CommandResult> result) {
        if (!owner) return;
        SecretCallQueue* to = owner;
        QMetaObject::invokeMethod(
            to, [to, id, result = std::move(result)] { to->complete(id, result); }, Qt::QueuedConnection);
    }
};

SecretCallQueue::SecretCallQueue(TimerFactory& timers, qint64 deadlineMs, QObject* parent)
    : QObject(parent), timers_(timers), deadlineMs_(deadlineMs), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
    // The thread keeps the shared state alive; it ends after its current call once the queue is gone.
    std::thread(&SecretCallQueue::serve, shared_).detach();
}

SecretCallQueue::~SecretCallQueue() {
    std::unique_lock lock(shared_->mutex);
    const auto settled = [this] {
        if (shared_->running != 0) return shared_->expired.count(shared_->running) > 0;  // stuck: do not wait
        return shared_->queue.empty();
    };
    shared_->changed.wait_for(lock, std::chrono::milliseconds(kShutdownWaitMs), settled);
    if (!settled()) qWarning("[shell] quitting with credential-store calls still running");
    shared_->owner = nullptr;
    shared_->changed.notify_all();
}

void SecretCallQueue::run(std::function<CommandResult()> work, CommandReply reply) {
    const quint64 id = ++nextId_;
    Outstanding& call = outstanding_[id];
    call.reply = reply ? std::move(reply) : CommandReply([](const CommandResult&) {});
    call.deadline = timers_.create([this, id] { expire(id); });
    call.deadline->start(deadlineMs_);
    std::lock_guard lock(shared_->mutex);
    shared_->queue.push_back({id, std::move(work)});
    shared_->changed.notify_all();
}

void SecretCallQueue::expire(quint64 id) {
    const auto it = outstanding_.find(id);
    if (it == outstanding_.end() || !it->second.reply) return;
    {
        std::lock_guard lock(shared_->mutex);
        // Finished already: its result is on its way and answers instead.
        if (shared_->running != id && !shared_->queued(id)) return;
        shared_->expired.insert(id);
    }
    qWarning("[shell] a credential-store call did not answer within %lld ms", static_cast<long long>(deadlineMs_));
    // The entry (and this timer) stays until the thread is done with the call.
    const CommandReply reply = std::exchange(it->second.reply, CommandReply());
    reply(CommandResult::failure(secretStoreTimeoutText()));
}

void SecretCallQueue::complete(quint64 id, const std::optional<CommandResult>& result) {
    const auto it = outstanding_.find(id);
    if (it == outstanding_.end()) return;
    const CommandReply reply = std::move(it->second.reply);
    outstanding_.erase(it);
    if (reply) reply(result ? *result : CommandResult::failure(secretStoreTimeoutText()));
}

void SecretCallQueue::serve(std::shared_ptr<Shared> shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->changed.wait(lock, [&] { return !shared->owner || !shared->queue.empty(); });
        if (!shared->owner) return;
        Shared::Job job = std::move(shared->queue.front());
        shared->queue.pop_front();
        if (shared->expired.erase(job.id) > 0) {
            shared->post(job.id, std::nullopt);  // its caller was told it failed: not run
            shared->changed.notify_all();
            continue;
        }
        shared->running = job.id;
        lock.unlock();
        CommandResult result;
        try {
            result = job.work();
        } catch (...) {
            result = CommandResult::failure(QStringLiteral("credential store error"));
        }
        job.work = nullptr;  // lets go of the store outside the lock
        lock.lock();
        shared->running = 0;
        shared->expired.erase(job.id);
        shared->post(job.id, std::move(result));
        shared->changed.notify_all();
    }
}

} // namespace vl::shell
