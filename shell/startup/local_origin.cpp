#include "shell/startup/local_origin.h"

#include <atomic>

namespace vl::shell {
namespace {

// Port in the low 16 bits, the flag above them: one atomic word, readable from any thread.
std::atomic<quint32> g_localOrigin{0};

} // namespace

QUrl windowContentUrl(const LocalOrigin& mode, const QString& ownScheme, const QString& page) {
    QUrl url;
    if (mode.on) {
        url.setScheme(QStringLiteral("http"));
        url.setHost(QStringLiteral("localhost"));
        url.setPort(mode.port);
        url.setPath(QStringLiteral("/"));
    } else {
        url.setScheme(ownScheme);
        url.setHost(QStringLiteral("localhost"));
        url.setPath(u'/' + page);
    }
    return url;
}

LocalOrigin processLocalOrigin() {
    const quint32 word = g_localOrigin.load();
    return {(word & 0x10000u) != 0, quint16(word & 0xFFFFu)};
}

void setProcessLocalOrigin(const LocalOrigin& mode) {
    g_localOrigin.store((mode.on ? 0x10000u : 0u) | mode.port);
}

} // namespace vl::shell
