/*
 * Hashes a password with HMAC-SHA-256 under a 32-byte key drawn once per process and returns hex,
 * so digests match only within one run; an empty password gives an empty string.
 */
#include "app/signin/slip_password.h"

#include "common/random.h"

#include <QMessageAuthenticationCode>

namespace vl::signin {
namespace {

constexpr int kKeyBytes = 32;

const QByteArray& processKey() {
    static const QByteArray key = SystemRandom::instance().bytes(kKeyBytes);
    return key;
}

} // namespace

QString slipPasswordDigest(const QString& password) {
    if (password.isEmpty()) return {};
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(password.toUtf8(), processKey(), QCryptographicHash::Sha256).toHex());
}

} // namespace vl::signin
