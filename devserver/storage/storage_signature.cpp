/*
 * Defines the storage URL format and its HMAC-SHA256 signing. Keys are checked segment by segment
 * and mapped to and from paths under kStoragePrefix, and the exp, sha and sig query is parsed
 * strictly. StorageSigner signs method, path, expiry and hash with its key. On check it compares
 * in constant time and calls a mismatch a wrong method when the other of PUT and GET would match.
 * It tests expiry only once the signature holds.
 */
#include "devserver/storage/storage_signature.h"

#include "devserver/secure_compare.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace vl::devserver {
namespace {

// Keys longer than this are refused before any char is scanned.
constexpr qsizetype kMaxKeyChars = 512;

bool isKeyChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '_' ||
           u == '-';
}

bool isLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

std::optional<qint64> parseMs(QByteArrayView text) {
    // At most 15 digits keeps the value below 10^15, far inside qint64, so the multiply cannot
    // overflow. Signs, spaces and empty text are refused.
    if (text.isEmpty() || text.size() > 15) return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool isValidStorageKey(QStringView key) {
    if (key.isEmpty() || key.size() > kMaxKeyChars) return false;
    qsizetype segmentStart = 0;
    // Running i up to size() lets the end of the key close the last segment like a '/'. So "a/b/"
    // and "a//b" fail on an empty segment, and "../x" fails on "..".
    for (qsizetype i = 0; i <= key.size(); ++i) {
        if (i < key.size() && key[i] != u'/') {
            if (!isKeyChar(key[i])) return false;
            continue;
        }
        const QStringView segment = key.mid(segmentStart, i - segmentStart);
        if (segment.isEmpty() || segment == u"." || segment == u"..") return false;
        segmentStart = i + 1;
    }
    return true;
}

QByteArray storagePath(const QString& key) {
    // For a key accepted by isValidStorageKey every char is ASCII, so toLatin1 loses nothing.
    return QByteArray(kStoragePrefix) + key.toLatin1();
}

std::optional<QString> storageKeyOfPath(QByteArrayView path) {
    const QByteArrayView prefix(kStoragePrefix);
    // The reverse of storagePath: whatever follows the prefix must itself be a valid key, so a
    // path with ".." or a trailing slash is refused.
    if (!path.startsWith(prefix)) return std::nullopt;
    const QString key = QString::fromLatin1(path.sliced(prefix.size()));
    if (!isValidStorageKey(key)) return std::nullopt;
    return key;
}

bool isContentSha256(QByteArrayView hex) {
    if (hex.size() != 64) return false;
    for (char c : hex)
        if (!isLowerHex(c)) return false;
    return true;
}

std::optional<SignedQuery> parseSignedQuery(QByteArrayView query) {
    SignedQuery out;
    bool haveExp = false, haveSha = false, haveSig = false;
    // Each '&'-separated part needs a non-empty name before '=', so an empty query, "=x" or a bare
    // "exp" fails. The parts may come in any order. A repeated name falls to the final else and
    // fails, so a second exp cannot override the first.
    for (QByteArrayView part : QByteArray::fromRawData(query.data(), query.size()).split('&')) {
        const qsizetype eq = part.indexOf('=');
        if (eq <= 0) return std::nullopt;
        const QByteArrayView name = part.first(eq);
        const QByteArrayView value = part.sliced(eq + 1);
        if (name == "exp" && !haveExp) {
            const auto ms = parseMs(value);
            if (!ms) return std::nullopt;
            out.expiresAtMs = *ms;
            haveExp = true;
        } else if (name == "sha" && !haveSha) {
            if (!isContentSha256(value)) return std::nullopt;
            out.sha256 = value.toByteArray();
            haveSha = true;
        } else if (name == "sig" && !haveSig) {
            // The sig must have the exact shape signature() produces: 64 lower-case hex chars.
            if (value.size() != 64) return std::nullopt;
            for (char c : value)
                if (!isLowerHex(c)) return std::nullopt;
            out.signature = value.toByteArray();
            haveSig = true;
        } else {
            return std::nullopt;
        }
    }
    // sha is optional; exp and sig are required.
    if (!haveExp || !haveSig) return std::nullopt;
    return out;
}

StorageSigner::StorageSigner(QByteArray key) : key_(std::move(key)) {
    Q_ASSERT(!key_.isEmpty());
}

StorageSigner StorageSigner::withFreshKey() {
    QByteArray key(32, '\0');
    // 32 random bytes from the system generator, filled as eight 32-bit words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), key.size() / 4);
    return StorageSigner(key);
}

QByteArray StorageSigner::signature(QByteArrayView method, QByteArrayView path, qint64 expiresAtMs,
                                    QByteArrayView sha256) const {
    QByteArray message;
    message.reserve(method.size() + path.size() + sha256.size() + 24);
    // The fields are joined by newlines: method, path, expiry in decimal, then the hash. With no
    // hash, the message ends in the third newline, so hashed and unhashed URLs for the same path
    // sign differently.
    message.append(method).append('\n').append(path).append('\n');
    message.append(QByteArray::number(expiresAtMs)).append('\n').append(sha256);
    // toHex yields 64 lower-case chars, the only form parseSignedQuery accepts for sig.
    return QMessageAuthenticationCode::hash(message, key_, QCryptographicHash::Sha256).toHex();
}

QByteArray StorageSigner::signUrl(QByteArrayView method, QByteArrayView path, qint64 expiresAtMs,
                                  QByteArrayView sha256) const {
    QByteArray url = path.toByteArray() + "?exp=" + QByteArray::number(expiresAtMs);
    if (!sha256.isEmpty()) url += "&sha=" + sha256.toByteArray();
    // sig is appended last, after exp and the optional sha.
    url += "&sig=" + signature(method, path, expiresAtMs, sha256);
    return url;
}

SignatureCheck StorageSigner::check(QByteArrayView method, QByteArrayView path,
                                    const std::optional<SignedQuery>& query, qint64 nowMs) const {
    // A missing or unparseable query is Malformed without any HMAC work.
    if (!query) return SignatureCheck::Malformed;
    const bool valid =
        secureEquals(signature(method, path, query->expiresAtMs, query->sha256), query->signature);
    if (!valid) {
        // Only on a mismatch are the same fields signed for the other method. A match there means
        // the URL is genuine but signed for PUT instead of GET or the reverse. Any method other
        // than PUT is tried against PUT.
        const QByteArrayView other = method == "PUT" ? QByteArrayView("GET") : QByteArrayView("PUT");
        return secureEquals(signature(other, path, query->expiresAtMs, query->sha256), query->signature)
                   ? SignatureCheck::WrongMethod
                   : SignatureCheck::BadSignature;
    }
    // Expiry is judged only for a genuine signature, and at now == exp the URL has already
    // expired.
    return nowMs >= query->expiresAtMs ? SignatureCheck::Expired : SignatureCheck::Valid;
}

} // namespace vl::devserver
