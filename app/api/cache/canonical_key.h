#pragma once
// Canonical texts for cache keys: equal values give equal texts, whatever the order in which an
// object's fields were written.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace vl::api::cache {

// Compact JSON with object fields sorted by name at every depth; whole numbers without a
// fraction, other numbers in their shortest exact form.
QString stableJson(const QJsonValue& value);

// The key a field is stored under: its name, followed by its arguments (variables already
// substituted) as stable JSON in parentheses when it has any: `classRoster({"sessionId":"s-1"})`.
QString fieldStorageKey(const QString& fieldName, const QJsonObject& arguments);

} // namespace vl::api::cache
