/*
 * Tests LevelMeter with generated sines. Every supported format and channel count must read a 0.5
 * sine as 0.5/√2 ≈ 0.354. Odd-sized writes must match one whole write, over-range and NaN floats
 * must stay in 0..1, and a default format must give nothing.
 */
#include "room/devices/level_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace vl::room {
namespace {

// Sets only rate, channel count and sample format; the meter reads nothing else.
QAudioFormat format(QAudioFormat::SampleFormat sampleFormat, int channels, int rate = 8000) {
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(sampleFormat);
    return f;
}

// `frames` frames of a 400 Hz sine with peak `amplitude`, every channel alike, in `f`.
QByteArray sine(const QAudioFormat& f, int frames, double amplitude) {
    QByteArray out;
    for (int i = 0; i < frames; ++i) {
        // At 8000 Hz a 400 Hz period is 20 frames, so a 400-frame window holds whole periods and
        // its RMS is exactly amplitude/√2.
        const double v = amplitude * std::sin(2 * std::numbers::pi * 400.0 * i / f.sampleRate());
        for (int c = 0; c < f.channelCount(); ++c) {
            switch (f.sampleFormat()) {
            // Offset to 128 and scaled by 127 so the peak stays within 0..255.
            case QAudioFormat::UInt8: out.append(char(quint8(std::lround(128 + v * 127)))); break;
            case QAudioFormat::Int16: {
                const auto x = qint16(std::lround(v * 32767));
                // Appended in host byte order, the same order LevelMeter::decode reads.
                out.append(reinterpret_cast<const char*>(&x), 2);
                break;
            }
            case QAudioFormat::Int32: {
                const auto x = qint32(std::llround(v * 2147483647.0));
                out.append(reinterpret_cast<const char*>(&x), 4);
                break;
            }
            // Every other format is written as 32-bit float; the tests pass only the four formats
            // the meter reads.
            default: {
                const auto x = float(v);
                out.append(reinterpret_cast<const char*>(&x), 4);
                break;
            }
            }
        }
    }
    return out;
}

TEST(LevelMeter, ASineReadsItsRootMeanSquareInEveryFormat) {
    for (auto sf : {QAudioFormat::UInt8, QAudioFormat::Int16, QAudioFormat::Int32, QAudioFormat::Float}) {
        for (int channels : {1, 2}) {
            const QAudioFormat f = format(sf, channels);
            LevelMeter meter(f);
            std::vector<double> levels;
            // 400 frames per 50 ms window at 8 kHz; two windows of a 0.5 sine, one of silence.
            const QByteArray loud = sine(f, 800, 0.5);
            const QByteArray quiet = sine(f, 400, 0.0);
            meter.push(loud.constData(), loud.size(), [&](double l) { levels.push_back(l); });
            meter.push(quiet.constData(), quiet.size(), [&](double l) { levels.push_back(l); });
            // The 800 loud frames fill two windows and the 400 silent frames fill one. With two
            // channels a window is 800 samples but still 400 frames.
            ASSERT_EQ(levels.size(), 3u) << sf << " " << channels;
            // 0.5/√2 ≈ 0.354. The UInt8 scaling by 127, not 128, stays within the 0.01 tolerance.
            EXPECT_NEAR(levels[0], 0.5 / std::sqrt(2.0), 0.01) << sf << " " << channels;
            EXPECT_NEAR(levels[1], 0.5 / std::sqrt(2.0), 0.01);
            EXPECT_NEAR(levels[2], 0.0, 0.01);
        }
    }
}

TEST(LevelMeter, SamplesSplitAcrossWritesAreJoined) {
    const QAudioFormat f = format(QAudioFormat::Int16, 1);
    const QByteArray block = sine(f, 400, 1.0);
    LevelMeter whole(f);
    LevelMeter pieces(f);
    double a = -1, b = -1;
    int countB = 0;
    whole.push(block.constData(), block.size(), [&](double l) { a = l; });
    // Odd-sized pieces split samples between writes.
    for (qsizetype i = 0; i < block.size(); i += 7)
        pieces.push(block.constData() + i, std::min<qsizetype>(7, block.size() - i), [&](double l) {
            b = l;
            ++countB;
        });
    // 800 bytes in 7-byte pieces make exactly one 400-sample window. Every odd piece ends
    // mid-sample, so the joined level must equal the whole write's exactly.
    EXPECT_EQ(countB, 1);
    EXPECT_DOUBLE_EQ(a, b);
    // A full-scale sine reads 1/√2 ≈ 0.707.
    EXPECT_NEAR(a, 1.0 / std::sqrt(2.0), 0.01);
}

TEST(LevelMeter, FullScaleAndBrokenSamplesStayInRange) {
    const QAudioFormat f = format(QAudioFormat::Float, 1);
    std::vector<float> samples(400, 4.0f); // beyond full scale
    // The NaN decodes as 0, so the RMS is √(399·16/400) ≈ 3.995, and the clamp in addSample brings
    // it to exactly 1.0.
    samples[3] = std::nanf("");
    LevelMeter meter(f);
    double level = -1;
    meter.push(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 4), [&](double l) { level = l; });
    EXPECT_DOUBLE_EQ(level, 1.0);
}

TEST(LevelMeter, AnUnreadableFormatGivesNoLevels) {
    // A default QAudioFormat has no rate, no channels and an unknown sample format, so the meter
    // is invalid and push drops every byte.
    LevelMeter meter(QAudioFormat{});
    EXPECT_FALSE(meter.isValid());
    const QByteArray bytes(1000, '\x7f');
    int count = 0;
    meter.push(bytes.constData(), bytes.size(), [&](double) { ++count; });
    EXPECT_EQ(count, 0);
}

} // namespace
} // namespace vl::room
