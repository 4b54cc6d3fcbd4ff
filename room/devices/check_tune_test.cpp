/*
 * Checks the rendered tune against its stated shape by measuring it: its length, the silence
 * around the notes, the envelope peaks, and the pitch from zero crossings. It also checks
 * encodePcm's layout, scaling, clamping, and its empty result for an unset format.
 */
#include "room/devices/check_tune.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vl::room {
namespace {

constexpr int kRate = 48'000;

// Returns the largest absolute sample in [fromS, toS), clipped to the end of the buffer.
float peak(const std::vector<float>& s, double fromS, double toS) {
    float p = 0;
    for (auto i = std::size_t(fromS * kRate); i < std::min(s.size(), std::size_t(toS * kRate)); ++i)
        p = std::max(p, std::fabs(s[i]));
    return p;
}

// Upward zero crossings per second within a stretch: the note's frequency.
double frequency(const std::vector<float>& s, double fromS, double toS) {
    int crossings = 0;
    for (auto i = std::size_t(fromS * kRate) + 1; i < std::size_t(toS * kRate); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
    return crossings / (toS - fromS);
}

TEST(CheckTune, FourNotesInTwoSeconds) {
    const std::vector<float> tune = renderCheckTune(kRate);
    ASSERT_EQ(tune.size(), std::size_t(2 * kRate));
    EXPECT_EQ(peak(tune, 0, 0.05), 0.0f) << "silent before the first note";
    EXPECT_EQ(peak(tune, 1.85, 2.0), 0.0f) << "silent after the last note";
    for (int n = 0; n < 4; ++n) {
        const double start = 0.05 + n * 0.45;
        // Peak gain 0.25, reached 30 ms in.
        EXPECT_NEAR(peak(tune, start, start + 0.06), 0.25, 0.01) << n;
        // Twenty milliseconds into the 30 ms attack, the gain is about 0.167, still below 0.2.
        EXPECT_LT(peak(tune, start, start + 0.02), 0.2) << "still rising " << n;
        // Decayed to almost nothing by the note's end.
        EXPECT_LT(peak(tune, start + 0.41, start + 0.45), 0.002) << n;
        // The window skips the note's edges. One crossing more or less moves the estimate by about
        // 3.4 Hz, well inside the tolerance.
        EXPECT_NEAR(frequency(tune, start + 0.01, start + 0.3), kTuneNotesHz[std::size_t(n)], 8.0) << n;
    }
}

TEST(CheckTune, EncodedForTheOutputsFormat) {
    const std::vector<float> samples{0.0f, 0.5f, -1.0f, 2.0f};
    QAudioFormat f;
    f.setSampleRate(kRate);
    f.setChannelCount(2);
    f.setSampleFormat(QAudioFormat::Int16);
    const QByteArray pcm = encodePcm(samples, f);
    // Four samples, two channels, two bytes each.
    ASSERT_EQ(pcm.size(), 4 * 2 * 2);
    qint16 v[8];
    std::memcpy(v, pcm.constData(), sizeof v);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[2], 16384);
    EXPECT_EQ(v[3], 16384) << "every channel carries the sample";
    EXPECT_EQ(v[4], -32767);
    EXPECT_EQ(v[6], 32767) << "clamped";

    f.setChannelCount(1);
    f.setSampleFormat(QAudioFormat::Float);
    const QByteArray floats = encodePcm(samples, f);
    ASSERT_EQ(floats.size(), 16);
    float x;
    // Offset 4 is the second sample, since the output is mono.
    std::memcpy(&x, floats.constData() + 4, 4);
    EXPECT_FLOAT_EQ(x, 0.5f);

    EXPECT_TRUE(encodePcm(samples, QAudioFormat{}).isEmpty());
}

} // namespace
} // namespace vl::room
