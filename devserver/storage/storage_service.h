#pragma once
// Pre-signed storage: the school API hands out signed URLs (uploadTarget, downloadUrl); the PUT
// and GET routes under /edu/storage/ check them and keep the objects in memory. The routes never
// take credentials: a request carrying Authorization, Cookie, X-Velinora-Device or X-Request-ID
// is refused, as real pre-signed storage would refuse unsigned headers.
#include "common/clock.h"
#include "common/http/http_request.h"
#include "common/http/http_response.h"
#include "devserver/storage/object_store.h"
#include "devserver/storage/storage_signature.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace vl::devserver {

struct StorageOptions {
    qint64 maxObjectBytes = 64LL * 1024 * 1024;
    qint64 maxTotalBytes = 1024LL * 1024 * 1024;
    qint64 uploadTtlMs = 15 * 60'000;
    qint64 downloadTtlMs = 5 * 60'000;
};

struct UploadTarget {
    QString putUrl;
    QStringList putHeaders;  // "Name: value" lines to send with the PUT, exactly
    qint64 expiresAtMs = 0;
};

struct SignedUrl {
    QString url;
    qint64 expiresAtMs = 0;
};

// Header that carries the declared SHA-256 (lower-case hex) of an upload.
inline constexpr char kChecksumHeader[] = "X-Checksum-SHA256";

class StorageService {
public:
    explicit StorageService(const Clock& clock, StorageOptions options = {});
    StorageService(const Clock& clock, StorageSigner signer, StorageOptions options = {});

    // Prefix of the URLs handed out ("http://127.0.0.1:58081"); relative URLs without one.
    void setPublicOrigin(const QString& origin) { origin_ = origin; }

    // A PUT URL for `key`, valid for uploadTtlMs. `sha256` (lower-case hex, may be empty) is signed
    // into the URL; `contentType` and `size` (when above 0) are what the PUT must carry. Nullopt for
    // an invalid key, hash or content type, or a size over the object bound.
    std::optional<UploadTarget> uploadTarget(const QString& key, const QString& contentType, const QString& sha256,
                                             qint64 size);
    // A GET URL for `key`, valid for `ttlMs` (downloadTtlMs by default). Nullopt for an invalid key.
    std::optional<SignedUrl> downloadUrl(const QString& key, std::optional<qint64> ttlMs = std::nullopt) const;

    // The object at `key`, once uploaded.
    const StoredObject* object(const QString& key) const { return objects_.get(key); }

    // Route handlers for PUT and GET (HEAD) under kStoragePrefix.
    HttpResponse handlePut(const HttpRequest& request);
    HttpResponse handleGet(const HttpRequest& request) const;

    // Forgets every object and upload, and signs with a new key from now on (older URLs stop working).
    void reset();

    const StorageOptions& options() const { return options_; }

private:
    struct Expected {
        QByteArray contentType;
        qint64 size = 0;  // 0: any
    };

    QString absolute(const QByteArray& pathAndQuery) const;

    const Clock& clock_;
    StorageOptions options_;
    StorageSigner signer_;
    ObjectStore objects_;
    QHash<QString, Expected> expected_;
    QString origin_;
};

// The refusal body of the storage routes: {"error":{"status":…,"code":…,"message":…}}.
HttpResponse storageError(int status, const QByteArray& code, const QByteArray& message);

} // namespace vl::devserver
