/*
 * Makes bearer secrets, hashes secrets for storage and checks the shape of device keys sent by
 * clients; the three functions share no state.
 */
#include "devserver/domain/secret_tokens.h"

#include <QCryptographicHash>

namespace vl::dev {

QString newSecretToken(Random& random) {
    return QString::fromLatin1(
        random.bytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray secretDigest(const QString& secret) {
    return QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256);
}

bool isWellFormedDeviceKey(const QString& key) {
    // The length is checked before the characters, so an empty key is refused without entering the
    // loop.
    if (key.size() < 16 || key.size() > 128) return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                        u == '_';
        if (!ok) return false;
    }
    return true;
}

} // namespace vl::dev
