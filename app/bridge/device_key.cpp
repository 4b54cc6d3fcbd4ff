/*
 * Supplies the per-machine device key through one DeviceKeyStore. get answers from memory once the
 * key is known. Otherwise it queues the reply and starts at most one secret_get. onRead either
 * takes the stored text or makes fresh random bytes and saves them with secret_set. finish then
 * clears the in-flight flag and hands the one result to every queued reply. Only a successful read
 * or write fills the cache.
 */
#include "app/bridge/device_key.h"

#include "app/bridge/session_token.h"

#include <QPointer>

namespace vl::bridge {

QString deviceKeyFromBytes(const QByteArray& bytes) {
    // The url-safe alphabet with no '=' padding turns 32 bytes into 43 characters.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

DeviceKeyStore::DeviceKeyStore(Random& random, QObject* parent) : QObject(parent), random_(random) {}

void DeviceKeyStore::get(const ShellChannel& shell, Reply<QString> reply) {
    if (!cached_.isEmpty()) {
        // Same timing as an answer from the shell: later, on this thread.
        QMetaObject::invokeMethod(
            this, [reply = std::move(reply), key = cached_] { reply(Result<QString>::success(key)); },
            Qt::QueuedConnection);
        return;
    }
    // The reply is queued before the in-flight check, so a caller arriving mid-read or mid-write
    // is answered by the same finish.
    waiting_.push_back(std::move(reply));
    if (inFlight_) return;
    inFlight_ = true;
    // If the store is destroyed before the shell answers, the QPointer is null and the answer is
    // dropped.
    QPointer<DeviceKeyStore> self(this);
    shell.call(QStringLiteral("secret_get"), {{QStringLiteral("name"), QLatin1String(kDeviceKeySecret)}},
               [self, shell](const shell::CommandResult& r) {
                   if (self) self->onRead(shell, r);
               });
}

void DeviceKeyStore::onRead(const ShellChannel& shell, const shell::CommandResult& r) {
    if (!r.ok()) return finish(Result<QString>::failure(r.error));
    // When the read gives stored text, that text becomes the key and no new one is made.
    if (const auto stored = secretText(r.value)) {
        cached_ = *stored;
        return finish(Result<QString>::success(cached_));
    }
    const QByteArray bytes = random_.bytes(kDeviceKeyBytes);
    // A short read from the random source fails the request rather than using fewer than 32 bytes.
    if (bytes.size() != kDeviceKeyBytes)
        return finish(Result<QString>::failure(QStringLiteral("no randomness for the device key")));
    const QString key = deviceKeyFromBytes(bytes);
    QPointer<DeviceKeyStore> self(this);
    shell.call(QStringLiteral("secret_set"),
               {{QStringLiteral("name"), QLatin1String(kDeviceKeySecret)}, {QStringLiteral("value"), key}},
               [self, key](const shell::CommandResult& set) {
                   if (!self) return;
                   // A key that could not be stored is not used: the next start would make another.
                   if (!set.ok()) return self->finish(Result<QString>::failure(set.error));
                   // The cache is set only after the shell confirmed the write.
                   self->cached_ = key;
                   self->finish(Result<QString>::success(key));
               });
}

void DeviceKeyStore::finish(const Result<QString>& result) {
    inFlight_ = false;
    // The queue is swapped out before the replies run. A reply that calls get again therefore
    // starts a fresh request instead of joining the list being walked.
    std::vector<Reply<QString>> waiting;
    waiting.swap(waiting_);
    for (const auto& reply : waiting) reply(result);
}

} // namespace vl::bridge
