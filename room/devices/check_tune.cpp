/*
 * Synthesises the speaker-check tune as floating-point samples and converts them to the raw PCM
 * layout an audio output asks for. Rendering sums one enveloped triangle wave per note into a
 * zeroed buffer. Encoding clamps each sample, converts it to the format's sample type and repeats
 * it for every channel.
 */
#include "room/devices/check_tune.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vl::room {
namespace {

// The envelope of one note, `t` seconds after it starts.
double noteGain(double t) {
    if (t < 0 || t >= kTuneNoteLengthS) return 0;
    // The rise is linear: 15 ms in, the gain is half the peak, 0.125.
    if (t < kTuneAttackS) return kTunePeakGain * t / kTuneAttackS;
    // decay runs from 0 at the end of the attack to 1 at the end of the note, so the gain falls
    // geometrically from the peak to the end gain. Halfway, 0.25 times the square root of 0.004 is
    // about 0.016.
    const double decay = (t - kTuneAttackS) / (kTuneNoteLengthS - kTuneAttackS);
    return kTunePeakGain * std::pow(kTuneEndGain / kTunePeakGain, decay);
}

// A triangle wave of period 1 in phase `p` (0..1): 0 at 0, 1 at 0.25, -1 at 0.75.
double triangle(double p) {
    // Wraps any phase into 0..1, so 1.25 behaves as 0.25 and gives 1.
    p -= std::floor(p);
    if (p < 0.25) return 4 * p;
    if (p < 0.75) return 2 - 4 * p;
    return 4 * p - 4;
}

} // namespace

std::vector<float> renderCheckTune(int sampleRate) {
    if (sampleRate <= 0) return {};
    const auto total = std::size_t(std::llround(kTuneLengthS * sampleRate));
    std::vector<float> out(total, 0.0f);
    for (std::size_t n = 0; n < kTuneNotesHz.size(); ++n) {
        const double start = kTuneFirstNoteS + double(n) * kTuneNoteSpacingS;
        // Rounding the start up keeps t non-negative at each note's first sample, and min keeps a
        // note from running past the buffer.
        const auto first = std::size_t(std::ceil(start * sampleRate));
        const auto last = std::min(total, std::size_t(std::ceil((start + kTuneNoteLengthS) * sampleRate)));
        for (std::size_t i = first; i < last; ++i) {
            const double t = double(i) / sampleRate - start;
            // Adding lets notes share the buffer; because the spacing is longer than a note, none
            // overlap here.
            out[i] += float(noteGain(t) * triangle(kTuneNotesHz[n] * t));
        }
    }
    return out;
}

QByteArray encodePcm(const std::vector<float>& samples, const QAudioFormat& format) {
    const int channels = format.channelCount();
    const int bytes = format.bytesPerSample();
    if (channels <= 0 || bytes <= 0) return {};
    const auto fmt = format.sampleFormat();
    if (fmt != QAudioFormat::UInt8 && fmt != QAudioFormat::Int16 && fmt != QAudioFormat::Int32 &&
        fmt != QAudioFormat::Float)
        return {};
    QByteArray out(qsizetype(samples.size()) * channels * bytes, Qt::Uninitialized);
    char* p = out.data();
    for (float s : samples) {
        const double v = std::clamp(double(s), -1.0, 1.0);
        char sample[4];
        switch (fmt) {
        // Unsigned 8-bit samples are centred at 128: -1 gives 1, 0 gives 128, and 1 gives 255.
        case QAudioFormat::UInt8: sample[0] = char(quint8(std::lround(128 + v * 127))); break;
        case QAudioFormat::Int16: {
            // Samples are scaled by 32767, so 0.5 rounds to 16384 and -1 gives -32767, never
            // -32768.
            const auto x = qint16(std::lround(v * 32767));
            std::memcpy(sample, &x, 2);
            break;
        }
        case QAudioFormat::Int32: {
            const auto x = qint32(std::llround(v * 2147483647.0));
            std::memcpy(sample, &x, 4);
            break;
        }
        default: {
            const auto x = float(v);
            std::memcpy(sample, &x, 4);
            break;
        }
        }
        // The first bytesPerSample bytes of the value, in host byte order, are copied to each
        // channel in turn.
        for (int c = 0; c < channels; ++c, p += bytes) std::memcpy(p, sample, bytes);
    }
    return out;
}

} // namespace vl::room
