/*
 * Checks the path rule, the media types and the decompression of the embedded set. Table cases pin
 * down which raw request paths name a stored file. The embedded set is compared file by file with
 * the source web folder. A hand-built set with a good entry, a garbage entry and a mis-sized entry
 * drives the Damaged and Missing outcomes.
 */
#include "shell/startup/asset_source.h"

#include "common/testing/qt_printers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <vector>

using vl::shell::AssetSource;
using vl::shell::EmbeddedFile;

namespace {

QByteArray readSource(const QString& relative) {
    QFile f(QStringLiteral(VELINORA_TEST_WEB_DIR) + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<unsigned char> brotli(const QByteArray& input) {
    // The buffer starts at the encoder's worst-case bound and is cut to the bytes actually
    // written.
    size_t size = BrotliEncoderMaxCompressedSize(size_t(input.size()));
    std::vector<unsigned char> out(size);
    // Quality 5 with the default window is used, since any valid stream serves here; only decoding
    // is under test.
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, size_t(input.size()),
                          reinterpret_cast<const uint8_t*>(input.constData()), &size, out.data());
    out.resize(size);
    return out;
}

} // namespace

TEST(AssetSource, PathRule) {
    struct Case { const char* request; const char* path; }; // nullptr: names nothing
    // The table separates syntax from membership. "/etc/passwd" is a valid name that the set later
    // misses, while "/assets/../index.html" is refused even though it would resolve inside the
    // set.
    const Case cases[] = {
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/assets/icon.svg", "/assets/icon.svg"},
        {"", nullptr},
        {"index.html", nullptr},
        {"//etc/passwd", nullptr},
        {"/../etc/passwd", nullptr},
        {"/assets/../index.html", nullptr}, // no walking, even inside the set
        {"/assets/./icon.svg", nullptr},
        {"/assets/", nullptr},
        {"/%2e%2e/etc/passwd", nullptr},
        {"/assets%2Ficon.svg", nullptr},
        {"/assets%2ficon.svg", nullptr},
        {"/index%2Ehtml", nullptr},
        {"/assets\\icon.svg", nullptr},
        {"/..\\..\\etc\\passwd", nullptr},
        {"/C:/Windows/win.ini", nullptr},
        {"/etc/passwd", "/etc/passwd"}, // well-formed; the set decides that it is missing
    };
    for (const Case& c : cases) {
        const auto path = AssetSource::assetPathFor(c.request);
        if (c.path) {
            ASSERT_TRUE(path) << c.request;
            EXPECT_EQ(*path, QByteArray(c.path)) << c.request;
        } else {
            EXPECT_FALSE(path) << c.request;
        }
    }
    // The explicit length of 4 keeps the NUL byte and the byte after it inside the view, so the
    // NUL check is what rejects it.
    EXPECT_FALSE(AssetSource::assetPathFor(QByteArrayView("/a\0b", 4)));
}

TEST(AssetSource, MimeTypes) {
    struct Case { const char* path; const char* mime; };
    // Extension matching ignores case, as "app.JS" shows. A name that has no extension, or is only
    // an extension, falls back to octet-stream.
    const Case cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/assets/app.css", "text/css; charset=utf-8"},
        {"/assets/app.JS", "text/javascript; charset=utf-8"},
        {"/assets/icon.svg", "image/svg+xml"},
        {"/assets/board.wasm", "application/wasm"},
        {"/assets/font.woff2", "font/woff2"},
        {"/assets/data", "application/octet-stream"},
        {"/assets/.svg", "application/octet-stream"},
    };
    for (const Case& c : cases) EXPECT_EQ(AssetSource::mimeTypeFor(c.path), QByteArray(c.mime)) << c.path;
}

TEST(AssetSource, EmbeddedSetIsTheWebFolderDecompressed) {
    const AssetSource& source = AssetSource::embedded();
    QList<QByteArray> onDisk;
    QDirIterator it(QStringLiteral(VELINORA_TEST_WEB_DIR), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Stored paths are the files' paths relative to the web folder, starting with '/'. For
        // example, "<dir>/assets/icon.svg" becomes "/assets/icon.svg".
        onDisk << file.mid(qsizetype(qstrlen(VELINORA_TEST_WEB_DIR))).toUtf8();
    }
    std::sort(onDisk.begin(), onDisk.end());
    ASSERT_TRUE(onDisk.contains("/index.html"));
    // paths() sorts its result, so both lists compare in the same order, and any extra or missing
    // file fails here.
    EXPECT_EQ(source.paths(), onDisk);
    for (const QByteArray& path : onDisk) {
        const AssetSource::Lookup lookup = source.find(path);
        ASSERT_EQ(lookup.status, AssetSource::Status::Found) << path.toStdString();
        EXPECT_EQ(lookup.asset.body, readSource(QString::fromUtf8(path))) << path.toStdString();
        EXPECT_EQ(lookup.asset.mimeType, AssetSource::mimeTypeFor(path));
    }
    // The root alias yields the same bytes as the index file.
    EXPECT_EQ(source.find("/").asset.body, readSource(QStringLiteral("/index.html")));
}

TEST(AssetSource, DamagedAndMissingEntries) {
    const QByteArray text = "<!doctype html><p>ok</p>";
    const std::vector<unsigned char> good = brotli(text);
    const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37, 0x42};
    // The wrong-size entry records one byte more than its stream decodes to, so it fails the size
    // comparison even though decoding succeeds.
    const EmbeddedFile files[] = {
        {"/good.html", good.data(), good.size(), size_t(text.size())},
        {"/garbage.html", garbage, sizeof garbage, 100},
        {"/wrong-size.html", good.data(), good.size(), size_t(text.size()) + 1},
    };
    // The local array outlives every lookup, as the pointers the source stores require.
    const AssetSource source(files);
    EXPECT_EQ(source.find("/good.html").asset.body, text);
    EXPECT_EQ(source.find("/garbage.html").status, AssetSource::Status::Damaged);
    EXPECT_EQ(source.find("/wrong-size.html").status, AssetSource::Status::Damaged);
    EXPECT_EQ(source.find("/index.html").status, AssetSource::Status::Missing);
    // A rejected path reports Missing, the same as an absent name.
    EXPECT_EQ(source.find("/../good.html").status, AssetSource::Status::Missing);
    EXPECT_TRUE(source.contains("/good.html"));
    // A trailing slash creates an empty segment, so this path names nothing.
    EXPECT_FALSE(source.contains("/good.html/"));
}
