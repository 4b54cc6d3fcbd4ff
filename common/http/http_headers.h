#pragma once
// An ordered list of header fields with case-insensitive name lookup.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <utility>

namespace vl {

class HttpHeaders {
public:
    using Entry = std::pair<QByteArray, QByteArray>;

    // Appends a field; names keep the case they were given.
    void add(QByteArray name, QByteArray value);
    // Replaces every field of that name with one field.
    void set(QByteArray name, QByteArray value);
    void remove(QByteArrayView name);

    bool contains(QByteArrayView name) const;
    int count(QByteArrayView name) const;
    // The first value of that name, or `fallback` when there is none.
    QByteArray value(QByteArrayView name, const QByteArray& fallback = {}) const;
    QList<QByteArray> values(QByteArrayView name) const;
    // True when a comma-separated field of that name lists `token` (compared case-insensitively),
    // as in `Connection: keep-alive, Upgrade`.
    bool hasToken(QByteArrayView name, QByteArrayView token) const;

    const QList<Entry>& entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }

private:
    QList<Entry> entries_;
};

// Case-insensitive comparison of ASCII header names and tokens.
bool httpNameEquals(QByteArrayView a, QByteArrayView b);

} // namespace vl
