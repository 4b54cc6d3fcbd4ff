#pragma once
// The embedded web assets, looked up by request path and decompressed on demand. The asset server
// reads from it, and so can the application directly when it serves the assets from its own origin.
#include "shell/startup/embedded_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <optional>
#include <span>

namespace vl::shell {

struct Asset {
    QByteArray body;     // decompressed
    QByteArray mimeType;
};

class AssetSource {
public:
    explicit AssetSource(std::span<const EmbeddedFile> files);

    // The assets compiled into this executable.
    static const AssetSource& embedded();

    enum class Status { Found, Missing, Damaged };
    struct Lookup {
        Status status = Status::Missing;
        Asset asset; // when Found
    };

    // The asset for a raw (not percent-decoded) request path; see assetPathFor().
    Lookup find(QByteArrayView requestPath) const;
    bool contains(QByteArrayView requestPath) const;
    // Stored paths, sorted.
    QList<QByteArray> paths() const;

    // The stored path that a raw request path names, or nothing: "/" names "/index.html"; a path
    // with percent signs, backslashes, empty, "." or ".." segments, or not starting with '/' names
    // nothing (no decoding and no walking, only exact names).
    static std::optional<QByteArray> assetPathFor(QByteArrayView requestPath);
    // Media type by file extension; "application/octet-stream" when unknown.
    static QByteArray mimeTypeFor(QByteArrayView path);

private:
    QHash<QByteArray, const EmbeddedFile*> files_;
};

} // namespace vl::shell
