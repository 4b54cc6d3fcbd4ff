#pragma once
// The microphone meter's arithmetic: raw audio in, one level per window out. The level is the
// root mean square of the window's samples (all channels), each sample scaled to -1..1, so a full
// scale sine reads about 0.71 and silence 0.
#include "room/devices/device_constants.h"

#include <QAudioFormat>
#include <QByteArray>
#include <functional>

namespace vl::room {

class LevelMeter {
public:
    // A format the meter cannot read (unknown sample format, no channels or no rate) gives no levels.
    explicit LevelMeter(const QAudioFormat& format, int intervalMs = kMicLevelIntervalMs);

    bool isValid() const { return bytesPerSample_ > 0 && windowSamples_ > 0; }
    // Adds raw audio in the meter's format; `onLevel` gets one level per complete window. A sample
    // split between two calls is joined.
    void push(const char* data, qint64 size, const std::function<void(double level)>& onLevel);
    // Forgets the window in progress.
    void reset();

private:
    void addSample(double sample, const std::function<void(double)>& onLevel);
    double decode(const char* sample) const;

    QAudioFormat::SampleFormat sampleFormat_;
    int bytesPerSample_ = 0;
    qint64 windowSamples_ = 0;
    double sumSquares_ = 0;
    qint64 samples_ = 0;
    QByteArray partial_;
};

} // namespace vl::room
