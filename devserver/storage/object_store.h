#pragma once
// The objects behind pre-signed storage URLs, in memory, with a bound on the bytes kept.
#include <QByteArray>
#include <QHash>
#include <QString>

namespace vl::devserver {

struct StoredObject {
    QByteArray body;
    QByteArray contentType;
    QByteArray sha256;  // lower-case hex of the body
    qint64 storedAtMs = 0;
};

class ObjectStore {
public:
    explicit ObjectStore(qint64 maxTotalBytes = 1024LL * 1024 * 1024) : maxTotalBytes_(maxTotalBytes) {}

    // Stores or replaces the object; false (and nothing changes) when it would take the store over
    // its bound.
    bool put(const QString& key, StoredObject object);
    const StoredObject* get(const QString& key) const;
    void clear();

    qint64 totalBytes() const { return totalBytes_; }
    qsizetype size() const { return objects_.size(); }

private:
    qint64 maxTotalBytes_;
    qint64 totalBytes_ = 0;
    QHash<QString, StoredObject> objects_;
};

} // namespace vl::devserver
