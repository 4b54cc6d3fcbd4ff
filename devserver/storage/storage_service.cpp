/*
 * Serves the signed storage routes. uploadTarget and downloadUrl sign a path with an expiry and,
 * for uploads, the body hash, and uploadTarget remembers the declared type and size per key.
 * handlePut and handleGet then check the forbidden headers, the key in the path and the signature
 * before writing to or reading from the in-memory ObjectStore. Each refusal has the JSON shape
 * built by storageError. reset clears the objects and the declarations and swaps the signing key,
 * so URLs handed out earlier fail the signature check.
 */
#include "devserver/storage/storage_service.h"

#include <QCryptographicHash>
#include <QJsonObject>

namespace vl::devserver {
namespace {

// Headers a pre-signed request must not carry: credentials of the school API never travel to storage.
constexpr QByteArrayView kRefusedHeaders[] = {"authorization", "cookie", "x-velinora-device", "x-request-id"};

// Looks for the names in table order and reports the first one present. A request carrying several
// gets the error for the earliest one listed.
std::optional<HttpResponse> refusedHeader(const HttpRequest& request) {
    for (QByteArrayView name : kRefusedHeaders) {
        if (request.headers.contains(name)) {
            return storageError(400, "HEADER_NOT_ALLOWED",
                                "pre-signed storage takes no " + name.toByteArray() + " header");
        }
    }
    return std::nullopt;
}

// Each signer verdict maps to a 403 with its own code, and only Valid lets the request go on. The
// return after the switch is reached only for a value outside the listed cases.
std::optional<HttpResponse> signatureRefusal(SignatureCheck check) {
    switch (check) {
    case SignatureCheck::Valid:
        return std::nullopt;
    case SignatureCheck::Malformed:
        return storageError(403, "SIGNATURE_MISSING", "the URL is not a signed storage URL");
    case SignatureCheck::BadSignature:
        return storageError(403, "SIGNATURE_MISMATCH", "the URL's signature does not match");
    case SignatureCheck::WrongMethod:
        return storageError(403, "METHOD_NOT_SIGNED", "the URL was signed for another method");
    case SignatureCheck::Expired:
        return storageError(403, "URL_EXPIRED", "the URL has expired");
    }
    return storageError(403, "SIGNATURE_MISMATCH", "the URL's signature does not match");
}

// A media type as sent in Content-Type: a token "/" token, then optional parameters; no controls.
bool isContentType(const QString& text) {
    // Refuses empty text, text over 255 chars, text with no '/', and then any char outside
    // printable ASCII 0x20–0x7e. A value carrying CR or LF therefore never reaches the
    // Content-Type line of putHeaders.
    if (text.isEmpty() || text.size() > 255 || !text.contains(u'/')) return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

} // namespace

// The same status goes into the HTTP response and into the JSON body.
HttpResponse storageError(int status, const QByteArray& code, const QByteArray& message) {
    return HttpResponse::json(status, QJsonObject{{"error", QJsonObject{{"status", status},
                                                                        {"code", QString::fromLatin1(code)},
                                                                        {"message", QString::fromUtf8(message)}}}});
}

// Without a given signer, a random key made for this instance is used.
StorageService::StorageService(const Clock& clock, StorageOptions options)
    : StorageService(clock, StorageSigner::withFreshKey(), options) {}

StorageService::StorageService(const Clock& clock, StorageSigner signer, StorageOptions options)
    : clock_(clock), options_(options), signer_(std::move(signer)), objects_(options.maxTotalBytes) {}

// Plain concatenation: with no origin set, the result stays a relative path and query.
QString StorageService::absolute(const QByteArray& pathAndQuery) const {
    return origin_ + QString::fromLatin1(pathAndQuery);
}

std::optional<UploadTarget> StorageService::uploadTarget(const QString& key, const QString& contentType,
                                                         const QString& sha256, qint64 size) {
    const QByteArray sha = sha256.toLatin1();
    // Every input is checked before any state changes, so a refused call leaves no declaration
    // behind. An empty hash is allowed, but a non-empty one must be exactly 64 lower-case hex
    // chars.
    if (!isValidStorageKey(key) || (!sha.isEmpty() && !isContentSha256(sha)) || !isContentType(contentType) ||
        size < 0 || size > options_.maxObjectBytes) {
        return std::nullopt;
    }
    // Example: a wall time of 1,000,000 with the default 900,000 ms TTL gives 1,900,000, and that
    // same value is signed into the URL and returned.
    const qint64 expiresAt = clock_.wallMs() + options_.uploadTtlMs;
    // Declaring the same key again replaces the earlier type and size. handlePut holds the body to
    // this entry.
    expected_.insert(key, Expected{contentType.toLatin1(), size});
    UploadTarget target;
    // The hash is signed into the URL, so a body with any other hash fails at PUT time whatever
    // headers it carries.
    target.putUrl = absolute(signer_.signUrl("PUT", storagePath(key), expiresAt, sha));
    target.putHeaders.append(QStringLiteral("Content-Type: %1").arg(contentType));
    // The checksum header is listed only when a hash was signed.
    if (!sha.isEmpty()) target.putHeaders.append(QStringLiteral("%1: %2").arg(kChecksumHeader, sha256));
    target.expiresAtMs = expiresAt;
    return target;
}

std::optional<SignedUrl> StorageService::downloadUrl(const QString& key, std::optional<qint64> ttlMs) const {
    if (!isValidStorageKey(key)) return std::nullopt;
    // A caller's ttlMs replaces the default. The signature binds method, path and expiry only,
    // with no hash.
    const qint64 expiresAt = clock_.wallMs() + ttlMs.value_or(options_.downloadTtlMs);
    return SignedUrl{absolute(signer_.signUrl("GET", storagePath(key), expiresAt, {})), expiresAt};
}

HttpResponse StorageService::handlePut(const HttpRequest& request) {
    // Forbidden headers are checked first, so even a correctly signed URL gets 400 when one is
    // present.
    if (auto refusal = refusedHeader(request)) return *refusal;
    const auto key = storageKeyOfPath(request.path);
    if (!key) return storageError(404, "NO_SUCH_KEY", "not a storage key");
    const auto query = parseSignedQuery(request.query);
    // The signature is computed over request.path exactly as received. A missing or unparseable
    // query becomes SIGNATURE_MISSING.
    if (auto refusal = signatureRefusal(signer_.check("PUT", request.path, query, clock_.wallMs()))) return *refusal;

    const QByteArray bodySha = QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex();
    // query is always present here, since check returns Malformed for a missing one and that was
    // refused above. A signed hash must equal the body's.
    if (!query->sha256.isEmpty() && bodySha != query->sha256) {
        return storageError(403, "CONTENT_SHA256_MISMATCH", "the body's SHA-256 differs from the signed one");
    }
    if (request.headers.contains(kChecksumHeader)) {
        const QByteArray declared = request.headers.value(kChecksumHeader).trimmed();
        // The optional checksum header must equal the signed hash when there is one, and otherwise
        // the body's own hash.
        if (declared != (query->sha256.isEmpty() ? bodySha : query->sha256)) {
            return storageError(403, "CONTENT_SHA256_MISMATCH",
                                "the X-Checksum-SHA256 header differs from the signed hash or the body");
        }
    }
    const QByteArray contentType = request.headers.value("content-type").trimmed();
    // Only keys declared through uploadTarget are held to a size and a type, and a declared size
    // of 0 accepts any length. An absent Content-Type reads as empty, so it fails against any
    // declared type.
    const auto expected = expected_.constFind(*key);
    if (expected != expected_.constEnd()) {
        if (expected->size > 0 && request.body.size() != expected->size) {
            return storageError(403, "SIZE_MISMATCH", "the body's size differs from the declared one");
        }
        if (contentType != expected->contentType) {
            return storageError(403, "CONTENT_TYPE_MISMATCH", "the Content-Type differs from the declared one");
        }
    }
    // An upload with no Content-Type is stored as application/octet-stream. The timestamp is the
    // server clock's wall time.
    StoredObject object{request.body, contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType,
                        bodySha, clock_.wallMs()};
    // The store bound is applied after every other check, so a refused put stores nothing.
    if (!objects_.put(*key, std::move(object))) {
        return storageError(413, "STORE_FULL", "the storage is full");
    }
    HttpResponse response;
    response.status = 200;
    // The ETag is the quoted lower-case hex SHA-256 of the body.
    response.headers.set("ETag", '"' + bodySha + '"');
    return response;
}

HttpResponse StorageService::handleGet(const HttpRequest& request) const {
    if (auto refusal = refusedHeader(request)) return *refusal;
    const auto key = storageKeyOfPath(request.path);
    if (!key) return storageError(404, "NO_SUCH_KEY", "not a storage key");
    const auto query = parseSignedQuery(request.query);
    if (auto refusal = signatureRefusal(signer_.check("GET", request.path, query, clock_.wallMs()))) return *refusal;
    // The lookup comes only after the same gates as handlePut (headers, key, signature). So a
    // valid URL for a key with nothing stored yields 404 NO_SUCH_OBJECT rather than a signature
    // error.
    const StoredObject* object = objects_.get(*key);
    if (!object) return storageError(404, "NO_SUCH_OBJECT", "nothing is stored under this key");
    HttpResponse response;
    response.status = 200;
    // The stored type is sent back with nosniff and a CSP of default-src 'none' plus sandbox,
    // which limit what a browser may do with the body beyond its stored type.
    response.headers.set("Content-Type", object->contentType);
    response.headers.set("ETag", '"' + object->sha256 + '"');
    response.headers.set("Cache-Control", "private, max-age=60");
    response.headers.set("X-Content-Type-Options", "nosniff");
    response.headers.set("Content-Security-Policy", "default-src 'none'; sandbox");
    response.body = object->body;
    return response;
}

void StorageService::reset() {
    // Objects and declarations are emptied and a fresh key replaces the old one. Every URL signed
    // before this fails as SIGNATURE_MISMATCH, while the origin and options stay.
    objects_.clear();
    expected_.clear();
    signer_ = StorageSigner::withFreshKey();
}

} // namespace vl::devserver
