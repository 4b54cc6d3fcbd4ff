/*
 * Builds the school API's cache-identity table and turns key-field values into text. Unlisted
 * types fall back to a default policy keyed by id.
 */
#include "app/api/cache/cache_policy.h"

#include <cmath>

namespace vl::api::cache {

CachePolicy CachePolicy::schoolApi() {
    CachePolicy p;
    p.set(QStringLiteral("School"), {QStringLiteral("code"), {}, {}});
    p.set(QStringLiteral("MyDay"), {QStringLiteral("date"), {}, {}});
    // An empty keyField means Lesson objects stay embedded in their parent.
    p.set(QStringLiteral("Lesson"), {QString(), {}, {}});
    p.set(QStringLiteral("RoomPerson"),
          {QStringLiteral("id"), {QStringLiteral("fullName"), QStringLiteral("givenName")}, {}});
    p.set(QStringLiteral("Board"), {QStringLiteral("id"), {}, {QStringLiteral("pages")}});
    p.set(QStringLiteral("BreakoutGroup"), {QStringLiteral("id"), {}, {QStringLiteral("members")}});
    p.set(QStringLiteral("GroupActivity"), {QStringLiteral("id"), {}, {QStringLiteral("unassigned")}});
    return p;
}

const TypePolicy& CachePolicy::of(const QString& typeName) const {
    const auto it = types_.constFind(typeName);
    // Unknown type names share the single default_ policy.
    return it == types_.constEnd() ? default_ : it.value();
}

std::optional<QString> keyText(const QCborValue& value) {
    if (value.isString()) {
        QString text = value.toString();
        if (text.isEmpty()) return std::nullopt;
        return text;
    }
    if (value.isInteger()) return QString::number(value.toInteger());
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Doubles are accepted only when finite, whole and within ±2^53, where they are exactly
        // representable: 3.0 gives "3", while 2.5 or NaN give no key.
        if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9007199254740992.0) return std::nullopt;
        return QString::number(qint64(d));
    }
    return std::nullopt;
}

} // namespace vl::api::cache
