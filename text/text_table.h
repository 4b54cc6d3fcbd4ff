#pragma once
// A flat table of display texts: key -> template with `{{name}}` placeholders.
//
// Plurals are stored as `<key>_one` / `<key>_other` and chosen by the "count" parameter:
// `_one` for exactly 1, `_other` for everything else (the rule of both Vietnamese and English).
// When the chosen form is absent the plain `<key>` is used, and when that is absent too a missing
// `_one` falls back to `_other` (Vietnamese needs no separate singular, so its tables often carry
// only `_other`).
//
// A key with no text at all comes back as the key itself, is remembered in missingKeys() and is
// reported once on the console with the tag "[text]". Lookups are safe from any thread.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace vl {

class TextTable {
public:
    // `name` only labels console warnings ("room_en").
    explicit TextTable(QHash<QString, QString> entries = {}, QString name = {});
    ~TextTable();
    TextTable(TextTable&&) noexcept;
    TextTable& operator=(TextTable&&) noexcept;
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    // Reads a flat JSON object whose values are all strings. On failure returns nothing and puts
    // the reason in `error`.
    static std::optional<TextTable> fromJson(const QByteArray& json, const QString& name = {},
                                             QString* error = nullptr);

    QString t(const QString& key, const QVariantMap& params = {}) const;

    // True when the key has a plain text or any plural form.
    bool has(const QString& key) const;
    // Base keys: plural forms are folded to the key they belong to.
    QSet<QString> keys() const;
    // Every stored key and text as written in the table, plural forms included.
    const QHash<QString, QString>& entries() const { return entries_; }
    // Keys asked for that had no text, since the table was made.
    QSet<QString> missingKeys() const;

    const QString& name() const { return name_; }

    // "shareTaken_one" -> "shareTaken"; other keys are returned unchanged.
    static QString baseKey(const QString& key);

private:
    struct MissingLog;

    const QString* find(const QString& key) const;
    const QString* resolve(const QString& key, const QVariantMap& params) const;
    void recordMissing(const QString& key) const;

    QHash<QString, QString> entries_;
    QString name_;
    std::unique_ptr<MissingLog> missing_;
};

} // namespace vl
