/*
 * Keeps objects by key in memory and tracks the sum of their body sizes, so a put that would pass
 * the bound is refused.
 */
#include "devserver/storage/object_store.h"

namespace vl::devserver {

bool ObjectStore::put(const QString& key, StoredObject object) {
    const auto existing = objects_.constFind(key);
    // A replaced body's bytes are taken off first. With 90 of 100 used, replacing a 60-byte object
    // by a 70-byte one gives 100 and is accepted.
    const qint64 replaced = existing == objects_.constEnd() ? 0 : existing->body.size();
    const qint64 total = totalBytes_ - replaced + object.body.size();
    if (total > maxTotalBytes_) return false;
    totalBytes_ = total;
    objects_.insert(key, std::move(object));
    return true;
}

const StoredObject* ObjectStore::get(const QString& key) const {
    const auto it = objects_.constFind(key);
    return it == objects_.constEnd() ? nullptr : &*it;
}

void ObjectStore::clear() {
    objects_.clear();
    totalBytes_ = 0;
}

} // namespace vl::devserver
