#pragma once
// Z order: sort keys for new objects on top of, or below, everything on a page.
#include "board/model/object.h"
#include "common/clock.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace vl::board {

// The 2-character base-36 counter appended to every new key (advanced modulo 1296 per key).
class ZKeyCounter {
public:
    explicit ZKeyCounter(int start = 0) : next_(start % 1296) {}
    // The current value, then advances.
    int take();
    // The one counter of this process.
    static ZKeyCounter& processWide();

private:
    int next_;
};

// `value` in lower-case base 36, left-padded with "0" to `width` characters.
QString toBase36(std::uint64_t value, int width);

// Objects draw in ascending (zKey, id) by code-unit comparison.
bool zLess(const BObject& a, const BObject& b);
std::vector<const BObject*> inZOrder(const std::map<QString, BObject>& objects);
QStringList zKeysOf(const std::map<QString, BObject>& objects);

// A key above every key of the page: the time in ms (9 base-36 characters) and the counter; when
// an existing key is ≥ it, that key with "z" appended (checked against every key in turn).
QString keyOnTop(const QStringList& pageKeys, const Clock& clock, ZKeyCounter& counter);
// n keys on top in ascending order; a key not greater than the previous one becomes the previous
// one with "1" appended.
QStringList keysOnTop(int n, const QStringList& pageKeys, const Clock& clock, ZKeyCounter& counter);
// n ascending keys below every key of the page (an empty page uses keys on top).
QStringList keysBelow(int n, const QStringList& pageKeys, const Clock& clock, ZKeyCounter& counter);

} // namespace vl::board
