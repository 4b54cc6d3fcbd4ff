#pragma once
// Pre-signed storage URLs: "/edu/storage/<key>?exp=<ms>&sha=<hex>&sig=<hex>", where sig is an
// HMAC-SHA256, under a key the server makes at each start, of the method, the path, the expiry
// and the declared SHA-256 of the content (empty when none is declared).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace vl::devserver {

inline constexpr char kStoragePrefix[] = "/edu/storage/";

// A storage key: 1 to 512 characters of ASCII letters, digits and "._-", in segments separated by
// single "/", no segment "." or "..", no leading or trailing "/".
bool isValidStorageKey(QStringView key);

// "/edu/storage/<key>" for a valid key.
QByteArray storagePath(const QString& key);
// The key of a storage path, or nullopt when the path is not one.
std::optional<QString> storageKeyOfPath(QByteArrayView path);

// A declared content hash: 64 lower-case hexadecimal digits.
bool isContentSha256(QByteArrayView hex);

// The query of a signed URL. Each of exp, sig must appear exactly once, sha at most once; nothing else.
struct SignedQuery {
    qint64 expiresAtMs = 0;
    QByteArray sha256;  // lower-case hex, or empty
    QByteArray signature;
};
std::optional<SignedQuery> parseSignedQuery(QByteArrayView query);

enum class SignatureCheck {
    Valid,
    Malformed,     // the query is not a signed query
    BadSignature,  // signed by another key, or path, expiry or hash changed
    WrongMethod,   // signed for the other method
    Expired,
};

class StorageSigner {
public:
    // `key` must not be empty.
    explicit StorageSigner(QByteArray key);
    // 32 bytes from the operating system's random source.
    static StorageSigner withFreshKey();

    // Lower-case hex of HMAC-SHA256(key, method "\n" path "\n" expiresAtMs "\n" sha256).
    QByteArray signature(QByteArrayView method, QByteArrayView path, qint64 expiresAtMs, QByteArrayView sha256) const;
    // `path` with its signed query.
    QByteArray signUrl(QByteArrayView method, QByteArrayView path, qint64 expiresAtMs, QByteArrayView sha256) const;

    // Checks a request for `path` with `query` made with `method` ("PUT" or "GET") at `nowMs`.
    // The signature is compared in constant time; the expiry is checked only for a valid signature.
    SignatureCheck check(QByteArrayView method, QByteArrayView path, const std::optional<SignedQuery>& query,
                         qint64 nowMs) const;

private:
    QByteArray key_;
};

} // namespace vl::devserver
