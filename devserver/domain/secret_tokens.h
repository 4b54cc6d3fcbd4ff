#pragma once
// Bearer secrets the school hands out (session tokens, sign-in tickets) and the digests it keeps.
#include "common/random.h"

#include <QByteArray>
#include <QString>

namespace vl::dev {

// 32 random bytes in base64url without padding (43 characters).
QString newSecretToken(Random& random);

// The SHA-256 of the secret's UTF-8 text: the only form in which the store keeps tokens, tickets
// and device keys.
QByteArray secretDigest(const QString& secret);

// A device key as the client sends it (`X-Velinora-Device`): 16 to 128 base64url characters.
bool isWellFormedDeviceKey(const QString& key);

} // namespace vl::dev
