#pragma once
// A mixer without a sound card: rings fed by generators, configurations
// applied with fresh serials, blocks mixed one by one on the test thread and
// taps drained into planar stereo.
#include "audio/audio_engine.h"
#include "audio/audio_ring.h"
#include "audio/audio_tap.h"
#include "audio/mix_config.h"
#include "audio/strip_meters.h"
#include "test_signals.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace kvn::test {

// A ring fed with a sine (channel c at amplitude × (c + 1) when `rising`,
// else the same on every channel), or constants per channel.
struct Generator {
    std::shared_ptr<AudioRing> ring;
    double freqHz = 1000.0;
    double amplitude = 0.5;
    std::vector<float> constants;  // when not empty: channel c is constants[c]
    std::uint64_t frame = 0;

    explicit Generator(int channels = 2, std::uint64_t frames = 48000)
        : ring(std::make_shared<AudioRing>(channels, frames))
    {
    }

    void feed(int frames)
    {
        const int channels = ring->channels();
        std::vector<float> data(std::size_t(frames) * std::size_t(channels));
        for (int i = 0; i < frames; ++i, ++frame) {
            const auto s = float(amplitude * std::sin(2.0 * std::numbers::pi * freqHz * double(frame) / 48000.0));
            for (int c = 0; c < channels; ++c)
                data[std::size_t(i * channels + c)] = constants.empty() ? s : constants[std::size_t(c)];
        }
        ring->write(data.data(), std::uint64_t(frames));
    }
};

// Planar copy of everything waiting in a tap (pair 0 unless told).
inline Stereo drain(AudioTap& tap, int pair = 0)
{
    const auto frames = std::size_t(tap.ring.available());
    std::vector<float> data(frames * std::size_t(tap.channels));
    tap.ring.read(data.data(), frames);
    Stereo out = silence(frames);
    if (2 * pair + 1 >= tap.channels)
        return out;
    for (std::size_t i = 0; i < frames; ++i) {
        out.left[i] = data[i * std::size_t(tap.channels) + std::size_t(2 * pair)];
        out.right[i] = data[i * std::size_t(tap.channels) + std::size_t(2 * pair + 1)];
    }
    return out;
}

// The last `frames` frames of a signal, for steady-state measurements.
inline Stereo tail(const Stereo& s, std::size_t frames)
{
    Stereo out;
    const std::size_t from = s.frames() - std::min(frames, s.frames());
    out.left.assign(s.left.begin() + std::ptrdiff_t(from), s.left.end());
    out.right.assign(s.right.begin() + std::ptrdiff_t(from), s.right.end());
    return out;
}

inline double peakOf(const std::vector<float>& x)
{
    return peak(x, 0, x.size());
}

inline double rmsOf(const std::vector<float>& x)
{
    return x.empty() ? 0.0 : rms(x, 0, x.size());
}

struct MixRig {
    AudioEngine engine;
    MixConfig config;  // edited by the test, copied with a fresh serial by apply()
    std::vector<std::unique_ptr<Generator>> generators;  // fed 480 frames before every block

    Generator& generator(int channels = 2)
    {
        generators.push_back(std::make_unique<Generator>(channels));
        return *generators.back();
    }

    // A strip whose channel c carries values[c] in every frame.
    MixConfig::Strip& addConstant(const std::string& name, std::vector<float> values)
    {
        Generator& g = generator(int(values.size()));
        g.constants = std::move(values);
        return addStrip(name, g.ring);
    }

    MixConfig::Strip& addStrip(const std::string& name, const std::shared_ptr<AudioRing>& ring)
    {
        MixConfig::Strip strip;
        strip.name = name;
        strip.ring = ring;
        strip.meters = engine.meters(name);
        config.strips.push_back(strip);
        return config.strips.back();
    }

    MixConfig::Strip& strip(const std::string& name)
    {
        for (MixConfig::Strip& s : config.strips)
            if (s.name == name)
                return s;
        return config.strips.front();
    }

    // Hands the configuration over as the production engine does.
    void apply()
    {
        config.serial = nextMixSerial();
        engine.setConfig(std::make_shared<MixConfig>(config));
    }

    void run(int blocks)
    {
        for (int b = 0; b < blocks; ++b) {
            for (const auto& g : generators)
                g->feed(480);
            engine.mixOnce();
        }
    }
};

}  // namespace kvn::test
