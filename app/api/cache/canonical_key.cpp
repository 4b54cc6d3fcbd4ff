/*
 * Writes JSON values as one canonical text: object keys sorted, strings escaped the JSON way, and
 * integral numbers written without a fraction. The cached client builds its request-sharing key
 * with stableJson, and fieldStorageKey appends a field's arguments to its name. As a result, equal
 * values always give equal text, whatever their key order.
 */
#include "app/api/cache/canonical_key.h"

#include <QJsonArray>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace vl::api::cache {

namespace {

void appendString(QString& out, const QString& text) {
    out.append(QLatin1Char('"'));
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out.append(QLatin1String("\\\"")); break;
        case '\\': out.append(QLatin1String("\\\\")); break;
        case '\n': out.append(QLatin1String("\\n")); break;
        case '\r': out.append(QLatin1String("\\r")); break;
        case '\t': out.append(QLatin1String("\\t")); break;
        case '\b': out.append(QLatin1String("\\b")); break;
        case '\f': out.append(QLatin1String("\\f")); break;
        default:
            if (c.unicode() < 0x20)
                out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                out.append(c);
        }
    }
    out.append(QLatin1Char('"'));
}

void appendNumber(QString& out, double d) {
    if (!std::isfinite(d)) {
        out.append(QLatin1String("null"));  // JSON has no text for them
    } else if (std::floor(d) == d && std::fabs(d) < 9.007199254740992e15) {
        out.append(QString::number(qint64(d)));
    } else {
        out.append(QString::number(d, 'g', QLocale::FloatingPointShortest));
    }
}

void append(QString& out, const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: out.append(QLatin1String("null")); break;
    case QJsonValue::Bool: out.append(value.toBool() ? QLatin1String("true") : QLatin1String("false")); break;
    case QJsonValue::Double: appendNumber(out, value.toDouble()); break;
    case QJsonValue::String: appendString(out, value.toString()); break;
    case QJsonValue::Array: {
        out.append(QLatin1Char('['));
        bool first = true;
        for (const QJsonValue& item : value.toArray()) {
            if (!first) out.append(QLatin1Char(','));
            first = false;
            append(out, item);
        }
        out.append(QLatin1Char(']'));
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        // Sorting makes {"b":1,"a":2} and {"a":2,"b":1} both come out as {"a":2,"b":1}.
        std::sort(keys.begin(), keys.end());
        out.append(QLatin1Char('{'));
        bool first = true;
        for (const QString& key : keys) {
            if (!first) out.append(QLatin1Char(','));
            first = false;
            appendString(out, key);
            out.append(QLatin1Char(':'));
            append(out, object.value(key));
        }
        out.append(QLatin1Char('}'));
        break;
    }
    }
}

} // namespace

QString stableJson(const QJsonValue& value) {
    QString out;
    append(out, value);
    return out;
}

QString fieldStorageKey(const QString& fieldName, const QJsonObject& arguments) {
    // "board" with {"id":"b-1"} gives board({"id":"b-1"}); with no arguments the bare name is the
    // key.
    if (arguments.isEmpty()) return fieldName;
    QString out = fieldName;
    out.append(QLatin1Char('('));
    append(out, arguments);
    out.append(QLatin1Char(')'));
    return out;
}

} // namespace vl::api::cache
