/*
 * Turns configured port text into the asset server port: only ASCII decimal digits after an
 * optional plus, with a value in range, are used, and anything else gives the fallback.
 */
#include "shell/startup/local_asset_port.h"

#include <optional>

namespace vl::shell {
namespace {

std::optional<quint16> parseUnsigned16(QStringView text) {
    if (text.startsWith(u'+')) text = text.sliced(1);
    if (text.isEmpty()) return std::nullopt;
    quint32 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + quint32(c.unicode() - u'0');
        // Checked after each digit, so a long run of digits stops before the 32-bit sum can wrap.
        if (value > 0xFFFF) return std::nullopt;
    }
    return quint16(value);
}

} // namespace

quint16 localAssetPort(QStringView text) {
    const std::optional<quint16> port = parseUnsigned16(text);
    if (!port || *port < kLowestAssetPort || *port > kHighestAssetPort) return kFallbackAssetPort;
    return *port;
}

} // namespace vl::shell
