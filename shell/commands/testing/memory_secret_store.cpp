/*
 * A map-backed SecretStore in which every call takes one mutex, counts itself, and then either
 * fails with the set text or works on the map, so worker threads and the test can share it.
 */
#include "shell/commands/testing/memory_secret_store.h"

#include <QMutexLocker>

namespace vl::shell::testing {

SecretOutcome MemorySecretStore::get(const QString& name) {
    QMutexLocker lock(&mutex_);
    // Counted before the failure check, so failed calls are counted too.
    ++calls_;
    // The check is isNull, not isEmpty: an empty but non-null text still fails every call.
    if (!failure_.isNull()) return SecretOutcome::failed(failure_);
    const auto it = entries_.constFind(name);
    // A missing name is answered notFound, not failed.
    return it == entries_.constEnd() ? SecretOutcome::notFound() : SecretOutcome::ok(*it);
}

SecretOutcome MemorySecretStore::set(const QString& name, const QString& value) {
    QMutexLocker lock(&mutex_);
    ++calls_;
    if (!failure_.isNull()) return SecretOutcome::failed(failure_);
    entries_.insert(name, value);
    return SecretOutcome::ok();
}

SecretOutcome MemorySecretStore::remove(const QString& name) {
    QMutexLocker lock(&mutex_);
    ++calls_;
    if (!failure_.isNull()) return SecretOutcome::failed(failure_);
    // QHash::remove answers how many entries it removed, so removing an absent name is notFound.
    return entries_.remove(name) ? SecretOutcome::ok() : SecretOutcome::notFound();
}

void MemorySecretStore::failWith(const QString& errorText) {
    QMutexLocker lock(&mutex_);
    failure_ = errorText;
}

QHash<QString, QString> MemorySecretStore::entries() const {
    QMutexLocker lock(&mutex_);
    // Answers a copy taken under the lock, so the caller reads it without holding the mutex.
    return entries_;
}

int MemorySecretStore::calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
}

} // namespace vl::shell::testing
