#pragma once
// A quick hash for the cache's short texts: object keys, type names, memo keys. Qt's string hash
// is built to withstand chosen keys and costs several times the lookups it would serve here (the
// keys come from the school's own server). FNV-1a over the UTF-16 units, started from the
// process's Qt hash seed so that the layout still differs between runs.
#include <QHashSeed>
#include <QStringView>
#include <cstddef>

namespace vl::api::cache {

struct TextHash {
    std::size_t operator()(QStringView text) const noexcept {
        quint64 h = 0xcbf29ce484222325ull ^ quint64(QHashSeed::globalSeed());
        for (const QChar c : text) {
            h ^= c.unicode();
            h *= 0x100000001b3ull;
        }
        return std::size_t(h ^ (h >> 29));
    }
};

} // namespace vl::api::cache
