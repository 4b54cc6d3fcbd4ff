/*
 * Holds the embedded files by stored path and answers lookups by raw request path. assetPathFor
 * turns a request into a stored name or rejects it, and the hash finds the entry. The Brotli
 * stream is then decompressed into a fresh buffer on each find. The hash keeps pointers into the
 * span given to the constructor, so that array must outlive the source. embedded() builds one
 * static instance over the compiled-in files.
 */
#include "shell/startup/asset_source.h"

#include <brotli/decode.h>

#include <algorithm>

namespace vl::shell {
namespace {

bool decompress(const EmbeddedFile& file, QByteArray& out) {
    // The buffer is sized to the recorded size up front. A result other than success, or a decoded
    // size that differs from the record, counts as damage.
    out.resize(qsizetype(file.originalSize));
    size_t decodedSize = file.originalSize;
    const BrotliDecoderResult result = BrotliDecoderDecompress(
        file.size, file.data, &decodedSize, reinterpret_cast<uint8_t*>(out.data()));
    return result == BROTLI_DECODER_RESULT_SUCCESS && decodedSize == file.originalSize;
}

} // namespace

AssetSource::AssetSource(std::span<const EmbeddedFile> files) {
    // If a path appears twice, insert keeps the later entry.
    for (const EmbeddedFile& f : files) files_.insert(QByteArray(f.path), &f);
}

const AssetSource& AssetSource::embedded() {
    // Built on the first call and shared for the rest of the process.
    static const AssetSource source(embeddedWebFiles());
    return source;
}

std::optional<QByteArray> AssetSource::assetPathFor(QByteArrayView requestPath) {
    // The root alias is resolved before the checks, since "/" alone would split into one empty
    // segment and be refused.
    if (requestPath == "/") return QByteArray("/index.html");
    if (!requestPath.startsWith('/')) return std::nullopt;
    for (char c : requestPath)
        if (c == '%' || c == '\\' || c == '\0' || c == ':') return std::nullopt;
    const QList<QByteArray> segments = requestPath.sliced(1).toByteArray().split('/');
    for (const QByteArray& s : segments)
        if (s.isEmpty() || s == "." || s == "..") return std::nullopt;
    return requestPath.toByteArray();
}

QByteArray AssetSource::mimeTypeFor(QByteArrayView path) {
    struct Type { const char* ext; const char* mime; };
    static constexpr Type types[] = {
        {".html", "text/html; charset=utf-8"},   {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"}, {".mjs", "text/javascript; charset=utf-8"},
        {".json", "application/json"},          {".svg", "image/svg+xml"},
        {".png", "image/png"},                  {".ico", "image/x-icon"},
        {".wasm", "application/wasm"},          {".woff2", "font/woff2"},
        {".woff", "font/woff"},                 {".ttf", "font/ttf"},
        {".bcmap", "application/octet-stream"}, {".txt", "text/plain; charset=utf-8"},
    };
    // Without a slash, lastIndexOf gives -1, so slicing from 0 keeps the whole path.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.sliced(slash + 1).toByteArray().toLower();
    for (const Type& t : types)
        if (name.endsWith(t.ext) && name.size() > qsizetype(qstrlen(t.ext))) return t.mime;
    return "application/octet-stream";
}

AssetSource::Lookup AssetSource::find(QByteArrayView requestPath) const {
    const std::optional<QByteArray> path = assetPathFor(requestPath);
    // A rejected path and an absent one both return the default Lookup, whose status is Missing.
    if (!path) return {};
    const EmbeddedFile* file = files_.value(*path);
    if (!file) return {};
    Lookup lookup;
    if (!decompress(*file, lookup.asset.body)) {
        lookup.status = Status::Damaged;
        // A damaged entry carries no partial body and no media type.
        lookup.asset.body.clear();
        return lookup;
    }
    lookup.status = Status::Found;
    lookup.asset.mimeType = mimeTypeFor(*path);
    return lookup;
}

bool AssetSource::contains(QByteArrayView requestPath) const {
    const std::optional<QByteArray> path = assetPathFor(requestPath);
    return path && files_.contains(*path);
}

QList<QByteArray> AssetSource::paths() const {
    QList<QByteArray> out = files_.keys();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace vl::shell
