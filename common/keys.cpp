/*
 * Formats 16 bytes as a UUID string after forcing the version nibble and the variant bits;
 * newDeviceId first overwrites bytes 0 to 5 with the clock's milliseconds.
 */
#include "common/keys.h"

#include <QUuid>

namespace vl {
namespace {

QString uuidText(QByteArray bytes, int version) {
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | (version << 4));
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80); // RFC 4122 variant 10xx
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

} // namespace

QString newKey(Random& random) { return uuidText(random.bytes(16), 4); }

QString newDeviceId(const Clock& clock, Random& random) {
    QByteArray bytes = random.bytes(16);
    const quint64 ms = quint64(clock.wallMs());
    // Big-endian: byte 0 takes bits 40 to 47 of the milliseconds and byte 5 the lowest eight, so
    // any bits above 48 are dropped.
    for (int i = 0; i < 6; ++i) bytes[i] = char((ms >> (8 * (5 - i))) & 0xFF);
    return uuidText(bytes, 7);
}

} // namespace vl
