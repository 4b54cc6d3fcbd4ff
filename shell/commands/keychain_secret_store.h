#pragma once
// SecretStore over qtkeychain: the Keychain on macOS, the Secret Service on Linux. It never falls
// back to a plain-text file.
//
// qtkeychain queues every job of the process on one object that stays on the thread that first
// used it, so all jobs run on one keychain thread that lives until the application object is
// destroyed. Callers block until their job finishes or its deadline passes (the call then fails
// with secretStoreTimeoutText() and the job's late answer is dropped); they must not be on that
// thread.
#include "shell/commands/secret_commands.h"
#include "shell/commands/secret_store.h"

namespace vl::shell {

class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QString::fromLatin1(kSecretService),
                                 qint64 deadlineMs = kSecretCallDeadlineMs);

    SecretOutcome get(const QString& name) override;
    SecretOutcome set(const QString& name, const QString& value) override;
    SecretOutcome remove(const QString& name) override;

private:
    enum class Operation { Read, Write, Delete };
    SecretOutcome run(Operation operation, const QString& name, const QString& value);

    QString service_;
    qint64 deadlineMs_;
};

} // namespace vl::shell
