#pragma once
// Comparison of secrets (signatures, control secrets) whose time does not depend on where the
// inputs first differ.
#include <QByteArrayView>

namespace vl::devserver {

// True when `a` and `b` hold the same bytes. Runs over the longer input whatever the contents.
inline bool secureEquals(QByteArrayView a, QByteArrayView b) {
    const qsizetype n = a.size() > b.size() ? a.size() : b.size();
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        const unsigned y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
        diff |= x ^ y;
    }
    return diff == 0;
}

} // namespace vl::devserver
