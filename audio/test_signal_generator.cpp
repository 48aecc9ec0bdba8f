/*
 * Fills stereo blocks with test sounds sample by sample, and scales buffers by a gain. The
 * caller's state carries the tone's phase, the sample clock and the noise registers across calls,
 * so the next block continues where the last one ended. The clock advances under every signal
 * number; the phase stands still only during signal 3.
 */
#include "audio/test_signal_generator.h"

#include "audio/audio_format.h"
#include "audio/pink_noise.h"

#include <numbers>
#include <cmath>

namespace kvn {
namespace {

// This is the sine's peak; its RMS lies about 3 dB lower.
constexpr double kToneLevel = 0.12589;  // -18 dBFS
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kToneStep = kTwoPi * 1000.0 / kSampleRate;
constexpr std::uint64_t kBeepFrames = 4800;  // 100 ms of every second

struct SignalName {
    int signal;
    const char* name;
};
constexpr SignalName kSignalNames[] = {
    {1, "1 kHz tone"}, {2, "1 kHz left / right"}, {3, "Pink noise"}, {4, "Beep each second"}};

float pinkNoise(TestSignalState& s)
{
    // A xorshift step maps zero to zero, so the state must never start at 0 or the noise would
    // stay constant.
    std::uint32_t x = s.noiseState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s.noiseState = x;
    const float white = float(double(x) / 4294967295.0 * 2.0 - 1.0);
    return pinkFilterStep(s.pinkState, white) * 0.11f * 0.5f;
}

float tone(TestSignalState& s)
{
    const float value = float(std::sin(s.phase) * kToneLevel);
    s.phase += kToneStep;
    // Wrapping keeps the phase small, so adding the step loses no precision in long runs.
    if (s.phase > kTwoPi)
        s.phase -= kTwoPi;
    return value;
}

}  // namespace

void generateTestSignal(int signal, TestSignalState& state, float* left, float* right, int frames)
{
    for (int i = 0; i < frames; ++i) {
        float l = 0.0f, r = 0.0f;
        if (signal == 3) {
            l = r = pinkNoise(state);
        } else {
            const float s = tone(state);
            const bool oddSecond = (state.sampleCount / kSampleRate) % 2 == 1;
            switch (signal) {
            case 1: l = r = s; break;
            case 2: (oddSecond ? r : l) = s; break;
            case 4: l = r = state.sampleCount % kSampleRate < kBeepFrames ? s : 0.0f; break;
            default: break;
            }
        }
        left[i] = l;
        right[i] = r;
        ++state.sampleCount;
    }
}

std::string testSignalName(int signal)
{
    for (const SignalName& entry : kSignalNames)
        if (entry.signal == signal)
            return entry.name;
    return "Off";
}

void applyGainRamp(float* buffer, int frames, float from, float to)
{
    // From 0 to 1 over 4 frames the factors are 0, 0.25, 0.5 and 0.75; `to` itself is left to the
    // next block's first sample.
    if (from != to) {
        for (int i = 0; i < frames; ++i)
            buffer[i] *= from + (to - from) * float(i) / float(frames);
    } else if (to != 1.0f) {
        for (int i = 0; i < frames; ++i)
            buffer[i] *= to;
    }
}

}  // namespace kvn
