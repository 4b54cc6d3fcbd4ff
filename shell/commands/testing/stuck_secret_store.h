#pragma once
// A credential store that does not answer (an unlock prompt left open, a hung credential service)
// until the test releases it; from then on it answers from memory. Thread-safe.
#include "shell/commands/secret_store.h"
#include "shell/commands/testing/memory_secret_store.h"

#include <condition_variable>
#include <mutex>

namespace vl::shell::testing {

class StuckSecretStore final : public SecretStore {
public:
    // Releases whatever is still blocked.
    ~StuckSecretStore() override;

    SecretOutcome get(const QString& name) override;
    SecretOutcome set(const QString& name, const QString& value) override;
    SecretOutcome remove(const QString& name) override;

    // Lets every blocked call and every later one through.
    void release();
    // Waits (at most `timeoutMs`) until `count` calls have reached the store.
    bool waitForCalls(int count, int timeoutMs = 10'000);
    int calls() const;
    MemorySecretStore& memory() { return memory_; }

private:
    void enter();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    int calls_ = 0;
    MemorySecretStore memory_;
};

} // namespace vl::shell::testing
