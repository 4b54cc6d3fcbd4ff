/*
 * Builds string sort keys for z order. A new top key joins the wall time and a wrapping counter in
 * fixed-width base 36, then is lifted above any page key that compares ≥ to it. Bottom keys are
 * built from the page's smallest key instead. Drawing sorts objects by (zKey, id) with QString's
 * code-unit comparison.
 */
#include "board/model/z_order.h"

#include <algorithm>

namespace vl::board {

namespace {
constexpr int kTimeDigits = 9;
constexpr int kCounterDigits = 2;
// 36 × 36, so every counter value fits in the kCounterDigits base-36 characters.
constexpr int kCounterModulo = 36 * 36;
} // namespace

int ZKeyCounter::take()
{
    const int value = next_;
    next_ = (next_ + 1) % kCounterModulo;
    return value;
}

ZKeyCounter& ZKeyCounter::processWide()
{
    // A function-local static, created on first use and shared by every caller.
    static ZKeyCounter counter;
    return counter;
}

QString toBase36(std::uint64_t value, int width)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString out;
    // The do-while makes 0 still yield "0". The padding below only lengthens, so a value needing
    // more digits than width is not truncated: 1296 at width 2 gives "100".
    do {
        out.prepend(QLatin1Char(digits[value % 36]));
        value /= 36;
    } while (value > 0);
    while (out.size() < width)
        out.prepend(QLatin1Char('0'));
    return out;
}

bool zLess(const BObject& a, const BObject& b)
{
    if (a.zKey != b.zKey)
        return a.zKey < b.zKey;
    return a.id < b.id;
}

std::vector<const BObject*> inZOrder(const std::map<QString, BObject>& objects)
{
    std::vector<const BObject*> out;
    out.reserve(objects.size());
    // Pointers into the map's nodes stay valid only while those entries exist.
    for (const auto& [id, object] : objects)
        out.push_back(&object);
    std::sort(out.begin(), out.end(), [](const BObject* a, const BObject* b) { return zLess(*a, *b); });
    return out;
}

QStringList zKeysOf(const std::map<QString, BObject>& objects)
{
    QStringList keys;
    keys.reserve(static_cast<qsizetype>(objects.size()));
    for (const auto& [id, object] : objects)
        keys.push_back(object.zKey);
    return keys;
}

QString keyOnTop(const QStringList& pageKeys, const Clock& clock, ZKeyCounter& counter)
{
    // Negative wall times are clamped to 0 before the unsigned conversion.
    const qint64 ms = std::max<qint64>(0, clock.wallMs());
    QString key = toBase36(static_cast<std::uint64_t>(ms), kTimeDigits)
        + toBase36(static_cast<std::uint64_t>(counter.take()), kCounterDigits);
    for (const QString& existing : pageKeys) {
        // Each replacement makes key longer than an existing key, and key only grows. So after the
        // loop it exceeds every page key, whatever their order.
        if (existing >= key)
            key = existing + QLatin1Char('z');
    }
    return key;
}

QStringList keysOnTop(int n, const QStringList& pageKeys, const Clock& clock, ZKeyCounter& counter)
{
    QStringList keys;
    for (int i = 0; i < n; ++i) {
        QString key = keyOnTop(pageKeys, clock, counter);
        // Every call sees the same pageKeys, so a counter wrap can give a smaller key. With the
        // counter at 1295 and then 0, the "…00" key falls under "…zz" and becomes "…zz1".
        if (!keys.isEmpty() && key <= keys.back())
            key = keys.back() + QLatin1Char('1');
        keys.push_back(key);
    }
    return keys;
}

QStringList keysBelow(int n, const QStringList& pageKeys, const Clock& clock, ZKeyCounter& counter)
{
    if (n <= 0)
        return {};
    if (pageKeys.isEmpty())
        return keysOnTop(n, pageKeys, clock, counter);
    const QString smallest = *std::min_element(pageKeys.begin(), pageKeys.end());
    qsizetype zeros = 0;
    // Every new key shares the smallest key's leading "0"s and then has "0" where that key has
    // another character.
    while (zeros < smallest.size() && smallest[zeros] == QLatin1Char('0'))
        ++zeros;
    // Leading "0"s kept, the first other character replaced by "0".
    const QString prefix = smallest.left(zeros) + QLatin1Char('0');
    int width = 1;
    std::uint64_t reach = 36;
    // Finds the fewest digits with 36^width ≥ n + 1, so indices 1..n fit: n = 1296 needs 3 digits,
    // n = 1295 needs 2.
    while (reach < static_cast<std::uint64_t>(n) + 1) {
        reach *= 36;
        ++width;
    }
    width = std::max(kCounterDigits, width);
    QStringList keys;
    for (int i = 1; i <= n; ++i)
        keys.push_back(prefix + toBase36(static_cast<std::uint64_t>(i), width));
    return keys;
}

} // namespace vl::board
