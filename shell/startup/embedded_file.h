#pragma once
// One file of the embedded web assets as the build stores it: Brotli-compressed bytes and the
// size they decompress to.
#include <cstddef>
#include <span>

namespace vl::shell {

struct EmbeddedFile {
    const char* path;            // "/index.html", "/assets/…"
    const unsigned char* data;   // Brotli stream
    std::size_t size;            // bytes in `data`
    std::size_t originalSize;    // bytes after decompression
};

// The web assets compiled into this executable (generated at build time from shell/web/).
std::span<const EmbeddedFile> embeddedWebFiles();

} // namespace vl::shell
