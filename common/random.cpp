/*
 * Builds uniform doubles from any Random's bytes and backs SystemRandom with
 * QRandomGenerator::system().
 */
#include "common/random.h"

#include <QRandomGenerator>
#include <cstring>

namespace vl {

double Random::uniform() {
    const QByteArray raw = bytes(8);
    quint64 v = 0;
    std::memcpy(&v, raw.constData(), sizeof v);
    // Keeps the top 53 of the 64 bits and scales them by 2^-53, so the largest value is
    // (2^53−1)/2^53, just below 1.
    return double(v >> 11) * (1.0 / 9007199254740992.0); // 2^53
}

QByteArray SystemRandom::bytes(int count) {
    QByteArray out(count, Qt::Uninitialized);
    // QRandomGenerator::system() reads the operating system's cryptographic source.
    int words = (count + 3) / 4;
    QList<quint32> buffer(words);
    QRandomGenerator::system()->fillRange(buffer.data(), words);
    std::memcpy(out.data(), buffer.constData(), size_t(count));
    return out;
}

SystemRandom& SystemRandom::instance() {
    static SystemRandom random;
    return random;
}

} // namespace vl
