/*
 * Keeps header fields as name–value pairs in arrival order, duplicates included; every lookup
 * scans the whole list and compares names case-insensitively.
 */
#include "common/http/http_headers.h"

namespace vl {

bool httpNameEquals(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void HttpHeaders::add(QByteArray name, QByteArray value) {
    entries_.append({std::move(name), std::move(value)});
}

void HttpHeaders::set(QByteArray name, QByteArray value) {
    // Removing first means the new field goes to the end of the list.
    remove(name);
    add(std::move(name), std::move(value));
}

void HttpHeaders::remove(QByteArrayView name) {
    entries_.removeIf([&](const Entry& e) { return httpNameEquals(e.first, name); });
}

bool HttpHeaders::contains(QByteArrayView name) const {
    return count(name) > 0;
}

int HttpHeaders::count(QByteArrayView name) const {
    int n = 0;
    for (const Entry& e : entries_) {
        if (httpNameEquals(e.first, name)) ++n;
    }
    return n;
}

QByteArray HttpHeaders::value(QByteArrayView name, const QByteArray& fallback) const {
    for (const Entry& e : entries_) {
        // The first match in arrival order wins; later duplicates are reachable only through
        // values().
        if (httpNameEquals(e.first, name)) return e.second;
    }
    return fallback;
}

QList<QByteArray> HttpHeaders::values(QByteArrayView name) const {
    QList<QByteArray> out;
    for (const Entry& e : entries_) {
        if (httpNameEquals(e.first, name)) out.append(e.second);
    }
    return out;
}

bool HttpHeaders::hasToken(QByteArrayView name, QByteArrayView token) const {
    for (const Entry& e : entries_) {
        if (!httpNameEquals(e.first, name)) continue;
        // Each comma-separated part is trimmed before it is compared. Example: "keep-alive,
        // Upgrade" yields "keep-alive" and "Upgrade", so the token "upgrade" matches.
        for (const QByteArray& part : e.second.split(',')) {
            if (httpNameEquals(part.trimmed(), token)) return true;
        }
    }
    return false;
}

} // namespace vl
