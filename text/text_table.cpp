/*
 * Implements TextTable. fromJson builds the key-to-template hash, and t() resolves a key to a
 * template through the plural rules in resolve() and passes it to interpolate. Any key that
 * resolves to nothing goes to recordMissing. The missing-key set is the only state that changes
 * after construction. It lives in a MissingLog behind a pointer, with its own mutex, so that const
 * lookups can update it.
 */
#include "text/text_table.h"

#include "text/interpolate.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

namespace vl {
namespace {

constexpr QLatin1String kOne("_one");
constexpr QLatin1String kOther("_other");

// Accepts anything QVariant can convert to a number, so 1, 1.0 and the string "1" all count as
// one. Counts such as 1.5, -1, or a string that is not a number take the other form.
bool countIsOne(const QVariant& count) {
    bool ok = false;
    const double value = count.toDouble(&ok);
    return ok && value == 1.0;
}

} // namespace

struct TextTable::MissingLog {
    QMutex mutex;
    QSet<QString> keys;
};

// Every constructed table gets its own MissingLog. Holding the QMutex behind a unique_ptr lets
// TextTable be moved, although a QMutex itself cannot be moved.
TextTable::TextTable(QHash<QString, QString> entries, QString name)
    : entries_(std::move(entries)), name_(std::move(name)), missing_(std::make_unique<MissingLog>()) {}

TextTable::~TextTable() = default;
TextTable::TextTable(TextTable&&) noexcept = default;
TextTable& TextTable::operator=(TextTable&&) noexcept = default;

std::optional<TextTable> TextTable::fromJson(const QByteArray& json, const QString& name,
                                             QString* error) {
    auto fail = [&](const QString& why) -> std::optional<TextTable> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("not JSON: %1 at offset %2")
                        .arg(parseError.errorString())
                        .arg(parseError.offset));
    if (!doc.isObject())
        return fail(QStringLiteral("not a JSON object"));

    const QJsonObject object = doc.object();
    QHash<QString, QString> entries;
    entries.reserve(object.size());
    // The first non-string value, including null, a number or a nested object, rejects the whole
    // table, and the error names its key.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return fail(QStringLiteral("value of \"%1\" is not a string").arg(it.key()));
        entries.insert(it.key(), it.value().toString());
    }
    return TextTable(std::move(entries), name);
}

QString TextTable::baseKey(const QString& key) {
    for (QLatin1String suffix : {kOne, kOther}) {
        // The length test keeps a bare "_one" unchanged. Only one suffix is stripped, so
        // "a_one_other" becomes "a_one".
        if (key.size() > suffix.size() && key.endsWith(suffix))
            return key.left(key.size() - suffix.size());
    }
    return key;
}

const QString* TextTable::find(const QString& key) const {
    auto it = entries_.constFind(key);
    return it == entries_.constEnd() ? nullptr : &*it;
}

const QString* TextTable::resolve(const QString& key, const QVariantMap& params) const {
    auto count = params.constFind(QStringLiteral("count"));
    // Without a count only the exact key is tried, so a key stored only as plural forms is
    // reported as missing.
    if (count == params.constEnd())
        return find(key);

    // For a count of 1 the order is _one, then the plain key, then _other. For any other count it
    // is _other, then the plain key, then nothing, so a key that has only _one is missing for a
    // count of 2.
    const bool one = countIsOne(*count);
    if (const QString* form = find(key + (one ? kOne : kOther)))
        return form;
    if (const QString* plain = find(key))
        return plain;
    return one ? find(key + kOther) : nullptr;
}

QString TextTable::t(const QString& key, const QVariantMap& params) const {
    const QString* templ = resolve(key, params);
    if (!templ) {
        // The key as requested, not a suffixed form, is what gets recorded and returned.
        recordMissing(key);
        return key;
    }
    return interpolate(*templ, params);
}

bool TextTable::has(const QString& key) const {
    return entries_.contains(key) || entries_.contains(key + kOne) || entries_.contains(key + kOther);
}

QSet<QString> TextTable::keys() const {
    QSet<QString> result;
    result.reserve(entries_.size());
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it)
        result.insert(baseKey(it.key()));
    return result;
}

QSet<QString> TextTable::missingKeys() const {
    QMutexLocker lock(&missing_->mutex);
    return missing_->keys;
}

void TextTable::recordMissing(const QString& key) const {
    {
        QMutexLocker lock(&missing_->mutex);
        // Returning early for a known key means each key is warned about only once. The warning
        // itself is written after the lock has been released.
        if (missing_->keys.contains(key))
            return;
        missing_->keys.insert(key);
    }
    const QString table = name_.isEmpty() ? QStringLiteral("table") : name_;
    qWarning().noquote() << QStringLiteral("[text] %1: no text for key \"%2\"").arg(table, key);
}

} // namespace vl
