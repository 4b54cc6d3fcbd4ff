/*
 * Wraps libsodium's Argon2id string hashing: every entry point first starts the library once,
 * hashing and checking pass self-describing strings, and the decoy is hashed once per process from
 * random bytes.
 */
#include "devserver/domain/password_hash.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace vl::dev {
namespace {

void ensureSodium() {
    // If sodium_init fails, the exception leaves the flag unset, so the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
    });
}

} // namespace

QByteArray hashPassword(const QString& password) {
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The MIN limits keep each hash cheap; a nonzero return is reported as running out of memory.
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_MIN,
                          crypto_pwhash_MEMLIMIT_MIN) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QByteArray(out);
}

bool verifyPassword(const QByteArray& hash, const QString& password) {
    ensureSodium();
    // The verifier needs a NUL-terminated string that fits in crypto_pwhash_STRBYTES, so longer
    // input is refused before the call.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray utf8 = password.toUtf8();
    // `hash` is a QByteArray, so its data is NUL-terminated as the verifier requires.
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

const QByteArray& decoyPasswordHash() {
    static const QByteArray decoy = [] {
        ensureSodium();
        unsigned char secret[32];
        randombytes_buf(secret, sizeof secret);
        return hashPassword(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(secret), sizeof secret).toHex()));
    }();
    return decoy;
}

} // namespace vl::dev
