/*
 * Makes every store call count itself and then block on one condition variable until release(),
 * after which it forwards to an in-memory store. waitForCalls() lets a test wait until a worker is
 * really inside a call.
 */
#include "shell/commands/testing/stuck_secret_store.h"

#include <chrono>

namespace vl::shell::testing {

StuckSecretStore::~StuckSecretStore() { release(); }

void StuckSecretStore::enter() {
    std::unique_lock lock(mutex_);
    // The call is counted on entry, before blocking, so waitForCalls() sees a call that is still
    // stuck.
    ++calls_;
    // Wakes waitForCalls() to re-check the count; the same variable also carries release().
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
}

SecretOutcome StuckSecretStore::get(const QString& name) {
    enter();
    // enter() has let go of `mutex_` by now; memory_ has its own lock.
    return memory_.get(name);
}

SecretOutcome StuckSecretStore::set(const QString& name, const QString& value) {
    enter();
    return memory_.set(name, value);
}

SecretOutcome StuckSecretStore::remove(const QString& name) {
    enter();
    return memory_.remove(name);
}

void StuckSecretStore::release() {
    std::lock_guard lock(mutex_);
    // Stays true: every later call passes straight through.
    released_ = true;
    changed_.notify_all();
}

bool StuckSecretStore::waitForCalls(int count, int timeoutMs) {
    std::unique_lock lock(mutex_);
    // Answers false if `count` is not reached within `timeoutMs`.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return calls_ >= count; });
}

int StuckSecretStore::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

} // namespace vl::shell::testing
