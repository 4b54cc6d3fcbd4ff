/*
 * Walks one store with a 100-byte bound through filling, a refused put, replacements and clear.
 */
#include "devserver/storage/object_store.h"

#include <gtest/gtest.h>

using vl::devserver::ObjectStore;
using vl::devserver::StoredObject;

namespace {

StoredObject object(qsizetype bytes) {
    return StoredObject{QByteArray(bytes, 'x'), "image/png", {}, 0};
}

TEST(ObjectStore, KeepsTheTotalWithinItsBound) {
    ObjectStore store(100);
    EXPECT_TRUE(store.put("a", object(60)));
    EXPECT_FALSE(store.put("b", object(41)));  // 101 in all
    EXPECT_EQ(store.get("b"), nullptr);
    // The bound is inclusive: 60 + 40 reaches exactly 100 and is accepted.
    EXPECT_TRUE(store.put("b", object(40)));
    EXPECT_EQ(store.totalBytes(), 100);
    // Replacing counts the new size instead of the old one.
    EXPECT_TRUE(store.put("a", object(10)));
    EXPECT_EQ(store.totalBytes(), 50);
    // 50 − 10 + 61 would be 101, so the put is refused and the old 10-byte body stays.
    EXPECT_FALSE(store.put("a", object(61)));
    EXPECT_EQ(store.get("a")->body.size(), 10);
    store.clear();
    EXPECT_EQ(store.totalBytes(), 0);
    EXPECT_EQ(store.get("b"), nullptr);
}

} // namespace
