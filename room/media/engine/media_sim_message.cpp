/*
 * Turns one JSON text frame into a net or level message, or none when the frame is unusable. Both
 * kinds need a non-empty identity. A net frame also needs a numeric loss, while jitter and round
 * trip default to 0. A level frame needs its level.
 */
#include "room/media/engine/media_sim_message.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace vl::room {
namespace {

// A finite number clamped to [low, high]; none when the field is missing or not a number.
std::optional<double> number(const QJsonObject& o, const char* key, double low, double high) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A number sent as a string, such as "0.2", is rejected here, not converted.
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d)) return std::nullopt;
    return std::clamp(d, low, high);
}

} // namespace

std::optional<MediaSimMessage> parseMediaSimMessage(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const QString identity = o.value(QLatin1String("identity")).toString();
    if (identity.isEmpty()) return std::nullopt;
    const QString type = o.value(QLatin1String("type")).toString();
    if (type == QLatin1String("net")) {
        MediaSimNet m;
        m.identity = identity;
        const std::optional<double> loss = number(o, "loss", 0, 1);
        if (!loss) return std::nullopt;
        m.net.loss = *loss;
        // A missing or non-numeric delay becomes 0, while out-of-range ones clamp: jitterMs -4
        // gives 0 and 1e9 gives 60000.
        m.net.jitterMs = number(o, "jitterMs", 0, 60'000).value_or(0);
        m.net.rttMs = number(o, "rttMs", 0, 60'000).value_or(0);
        return m;
    }
    if (type == QLatin1String("level")) {
        const std::optional<double> level = number(o, "level", 0, 1);
        if (!level) return std::nullopt;
        return MediaSimLevel{identity, *level};
    }
    return std::nullopt;
}

} // namespace vl::room
