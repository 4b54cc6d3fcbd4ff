#pragma once
// An in-memory SecretStore for tests: thread-safe, with a switch that makes every call fail
// with a chosen store error text.
#include "shell/commands/secret_store.h"

#include <QHash>
#include <QMutex>

namespace vl::shell::testing {

class MemorySecretStore final : public SecretStore {
public:
    SecretOutcome get(const QString& name) override;
    SecretOutcome set(const QString& name, const QString& value) override;
    SecretOutcome remove(const QString& name) override;

    // Every later call fails with `errorText`; a null text heals the store.
    void failWith(const QString& errorText);
    // What is stored, without going through the rules.
    QHash<QString, QString> entries() const;
    int calls() const;

private:
    mutable QMutex mutex_;
    QHash<QString, QString> entries_;
    QString failure_;
    int calls_ = 0;
};

} // namespace vl::shell::testing
