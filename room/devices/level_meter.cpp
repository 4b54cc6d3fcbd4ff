/*
 * Turns raw interleaved audio into root-mean-square levels. The constructor fixes the sample width
 * and the window length from the format. push cuts bytes into samples, carrying a sample split
 * across calls in partial_. decode scales each sample to -1..1, and addSample sums squares until a
 * window fills, then reports one level and starts over.
 */
#include "room/devices/level_meter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vl::room {

LevelMeter::LevelMeter(const QAudioFormat& format, int intervalMs) : sampleFormat_(format.sampleFormat()) {
    switch (sampleFormat_) {
    case QAudioFormat::UInt8: bytesPerSample_ = 1; break;
    case QAudioFormat::Int16: bytesPerSample_ = 2; break;
    case QAudioFormat::Int32:
    case QAudioFormat::Float: bytesPerSample_ = 4; break;
    // Any other sample format leaves zero bytes per sample, which makes isValid false and push a
    // no-op.
    default: bytesPerSample_ = 0; break;
    }
    if (format.sampleRate() > 0 && format.channelCount() > 0 && intervalMs > 0)
        windowSamples_ = std::max<qint64>(1, qint64(format.sampleRate()) * intervalMs / 1000) * format.channelCount();
}

double LevelMeter::decode(const char* p) const {
    switch (sampleFormat_) {
    // Unsigned 8-bit is centred on 128: byte 0 reads -1.0, 128 reads 0, 255 reads about 0.99.
    case QAudioFormat::UInt8: return (double(quint8(*p)) - 128.0) / 128.0;
    case QAudioFormat::Int16: {
        qint16 v;
        // memcpy reads the bytes whatever their alignment, in host byte order.
        std::memcpy(&v, p, 2);
        return v / 32768.0;
    }
    case QAudioFormat::Int32: {
        qint32 v;
        std::memcpy(&v, p, 4);
        return v / 2147483648.0;
    }
    case QAudioFormat::Float: {
        float v;
        std::memcpy(&v, p, 4);
        // A NaN or infinity counts as 0 so one broken sample cannot turn the window's sum
        // non-finite.
        return std::isfinite(v) ? double(v) : 0.0;
    }
    default: return 0.0;
    }
}

void LevelMeter::addSample(double sample, const std::function<void(double)>& onLevel) {
    sumSquares_ += sample * sample;
    if (++samples_ < windowSamples_) return;
    // Over-range input such as floats of 4.0 would give a root mean square above 1; clamp caps it.
    const double level = std::clamp(std::sqrt(sumSquares_ / double(samples_)), 0.0, 1.0);
    sumSquares_ = 0;
    samples_ = 0;
    if (onLevel) onLevel(level);
}

void LevelMeter::push(const char* data, qint64 size, const std::function<void(double)>& onLevel) {
    if (!isValid() || size <= 0) return;
    if (!partial_.isEmpty()) {
        // Takes only the bytes that complete the pending sample, or all of `size` if fewer
        // arrived; an incomplete sample waits for the next call.
        const qint64 need = std::min<qint64>(bytesPerSample_ - partial_.size(), size);
        partial_.append(data, need);
        data += need;
        size -= need;
        if (partial_.size() < bytesPerSample_) return;
        addSample(decode(partial_.constData()), onLevel);
        partial_.clear();
    }
    const qint64 whole = size / bytesPerSample_;
    for (qint64 i = 0; i < whole; ++i) addSample(decode(data + i * bytesPerSample_), onLevel);
    const qint64 rest = size - whole * bytesPerSample_;
    if (rest > 0) partial_.append(data + whole * bytesPerSample_, rest);
}

void LevelMeter::reset() {
    sumSquares_ = 0;
    samples_ = 0;
    partial_.clear();
}

} // namespace vl::room
