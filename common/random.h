#pragma once
// Randomness behind an interface. The system source is the operating system's cryptographic one.
#include <QByteArray>
#include <cstdint>

namespace vl {

class Random {
public:
    virtual ~Random() = default;
    // `count` bytes of randomness.
    virtual QByteArray bytes(int count) = 0;
    // A uniform value in [0, 1), built from 53 random bits.
    double uniform();
};

class SystemRandom final : public Random {
public:
    QByteArray bytes(int count) override;
    static SystemRandom& instance();
};

} // namespace vl
