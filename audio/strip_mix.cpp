// One input strip of a block on the mix thread: from its ring through its
// processing chain, gains, channel mode, matrix and fader into the buses,
// the headphones mix and the listen bus.
#include "audio/audio_engine.h"

#include "audio/audio_engine_impl.h"
#include "audio/audio_ring.h"
#include "audio/mix_config.h"
#include "audio/mix_steps.h"
#include "audio/strip_meters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kvn {
namespace {

// The gain of a channel-mixer entry; a missing one is unity.
double channelMixerGain(const std::vector<double>& mixer, std::size_t channel)
{
    return channel < mixer.size() ? faderGain(mixer[channel]) : 1.0;
}

// The ring's channels into the working pair and the extra channels
// (channels from 64 on are dropped).
void spreadChannels(AudioEngine::StripState& s, int ringChannels, int channels)
{
    const float* in = s.readBuffer.data();
    const auto stride = std::size_t(ringChannels);
    const int second = channels == 1 ? 0 : 1;
    for (std::size_t i = 0; i < kBlockFrames; ++i) {
        s.left[i] = in[i * stride];
        s.right[i] = in[i * stride + std::size_t(second)];
    }
    s.extraCount = std::max(channels - 2, 0);
    for (int c = 0; c < s.extraCount; ++c)
        for (std::size_t i = 0; i < kBlockFrames; ++i)
            s.extraChannels[std::size_t(c)][i] = in[i * stride + std::size_t(c + 2)];
}

void loadChain(EqProcessor& eq, Gate& gate, Compressor& compressor, const InputAudio& audio)
{
    eq.configure(audio.eq);
    gate.settings = audio.gate;
    compressor.configure(audio.compressor);
}

// Extra channel pairs: delay, equaliser, gate and compressor, unmetered.
void processPairs(AudioEngine::StripState& s, const InputAudio& audio, std::int64_t serial)
{
    const int extras = s.extraCount;
    const int pairs = (extras + 1) / 2;
    for (int k = 0; k < pairs; ++k) {
        AudioEngine::PairState& pair = *s.pairStates[std::size_t(k)];
        float* left = s.extraChannels[std::size_t(2 * k)].data();
        float* right = pair.silence.data();
        if (2 * k + 1 < extras)
            right = s.extraChannels[std::size_t(2 * k + 1)].data();
        else
            pair.silence.fill(0.0f);  // processing may have left a tail in it
        if (pair.loadedSerial != serial) {
            loadChain(pair.eq, pair.gate, pair.compressor, audio);
            pair.loadedSerial = serial;
        }
        if (s.delays)
            s.delays->lines[std::size_t(k + 1)].process(left, right, kBlockFrames);
        pair.eq.process(left, right, kBlockFrames);
        pair.gate.process(left, right, kBlockFrames, nullptr);
        pair.compressor.process(left, right, kBlockFrames, nullptr);
    }
}

// Output r of the matrix: row r over the inputs (left, right, then the
// extra channels), zero coefficients skipped.
void runMatrix(AudioEngine::StripState& s, const std::vector<std::vector<double>>& matrix, int channels)
{
    const int inputs = std::max(channels, 2);
    auto input = [&](int j) -> const float* {
        return j == 0 ? s.left.data() : j == 1 ? s.right.data() : s.extraChannels[std::size_t(j - 2)].data();
    };
    for (int r = 0; r < kMatrixOutputs; ++r) {
        AudioBlock& out = s.matrixOut[std::size_t(r)];
        out.fill(0.0f);
        if (std::size_t(r) >= matrix.size())
            continue;
        const std::vector<double>& row = matrix[std::size_t(r)];
        const int used = std::min(int(row.size()), inputs);
        for (int j = 0; j < used; ++j) {
            const auto coefficient = float(row[std::size_t(j)]);
            if (coefficient == 0.0f)
                continue;
            const float* in = input(j);
            for (std::size_t i = 0; i < kBlockFrames; ++i)
                out[i] += coefficient * in[i];
        }
    }
    s.left = s.matrixOut[0];
    s.right = s.matrixOut[1];
}

void applyChannelMode(AudioEngine::StripState& s, const InputAudio& audio, float gL, float gR)
{
    const std::string& mode = audio.channelMode;
    if (mode == "Left") {
        scaleBy(s.left.data(), gL);
        s.right = s.left;
    } else if (mode == "Right") {
        scaleBy(s.right.data(), gR);
        s.left = s.right;
    } else if (mode == "SeparateMono") {
        const auto a = float(gL * faderGain(audio.volumeChannel1));
        const auto b = float(gR * faderGain(audio.volumeChannel2));
        for (std::size_t i = 0; i < kBlockFrames; ++i)
            s.left[i] = s.right[i] = s.left[i] * a + s.right[i] * b;
    } else {
        scaleBy(s.left.data(), gL);
        scaleBy(s.right.data(), gR);
    }
}

// Adds source × a gain ramping from `from` to `to` across the block.
void addRamped(float* to, const float* source, float from, float to_)
{
    for (int i = 0; i < kBlockFrames; ++i)
        to[i] += source[i] * (from + (to_ - from) * float(i) / float(kBlockFrames));
}

}  // namespace

// Mix thread: strip `index` of the plan (steps in the order of the chain).
void AudioEngine::mixStrip(const MixConfig& config, std::size_t index, MixPlan& plan)
{
    Impl& d = *impl_;
    const MixConfig::Strip& strip = config.strips[index];
    const InputAudio& a = strip.audio;
    StripState& s = *plan.strips[index].state;
    StripMeters* meters = strip.meters.get();

    // New settings: delay, equaliser, gate, compressor.
    if (s.loadedSerial != config.serial) {
        if (s.delays != plan.strips[index].delays)
            s.delays = plan.strips[index].delays;  // the plan keeps the old set alive
        loadChain(s.eq, s.gate, s.compressor, a);
        s.loadedSerial = config.serial;
    }

    // Read: every channel of the ring, at most 64 processed.
    const int ringChannels = strip.ring ? strip.ring->channels() : 2;
    const int channels = std::min(ringChannels, kMaxStripChannels);
    if (s.readBuffer.size() < std::size_t(ringChannels) * kBlockFrames)
        s.readBuffer.resize(std::size_t(ringChannels) * kBlockFrames);  // only a state made elsewhere than a plan
    if (!strip.ring)
        std::fill_n(s.readBuffer.begin(), 2 * kBlockFrames, 0.0f);
    else if (strip.live)
        readLiveBlock(*strip.ring, s.buffering, s.readBuffer.data());
    else
        readPlainBlock(*strip.ring, s.readBuffer.data());
    spreadChannels(s, ringChannels, channels);

    if (s.delays)
        s.delays->lines[0].process(s.left.data(), s.right.data(), kBlockFrames);
    if (meters)
        updatePeaks(meters->inputPeak, s.left.data(), s.right.data(), kBlockFrames);
    s.denoiser.process(s.left.data(), s.right.data(), kBlockFrames, std::clamp(a.denoise, 0.0, 100.0) / 100.0,
                       std::clamp(a.dereverb, 0.0, 100.0) / 100.0);
    const bool scopes = meters && meters->scopesEnabled.load(std::memory_order_relaxed);
    if (scopes)
        meters->preScope.push(s.left.data(), s.right.data(), kBlockFrames);
    runPlugins(strip.plugins, s.left.data(), s.right.data());
    s.eq.process(s.left.data(), s.right.data(), kBlockFrames);
    s.gate.process(s.left.data(), s.right.data(), kBlockFrames, meters ? &meters->gateGain : nullptr);
    s.compressor.process(s.left.data(), s.right.data(), kBlockFrames, meters ? &meters->compressor : nullptr);
    if (a.agc)
        s.agc.process(s.left.data(), s.right.data(), kBlockFrames);
    if (scopes)
        meters->postScope.push(s.left.data(), s.right.data(), kBlockFrames);
    processPairs(s, a, config.serial);

    // Gains, computed in double and applied as float.
    const double g0 = dbGain(std::clamp(std::isfinite(a.gainDb) ? a.gainDb : 0.0, -60.0, 24.0)) * (a.pad20 ? 0.1 : 1.0);
    const auto gL = float(g0 * dbGain(a.gainChannel1) * channelMixerGain(a.channelMixer, 0));
    const auto gR = float(g0 * dbGain(a.gainChannel2) * channelMixerGain(a.channelMixer, 1));

    // Channel peaks after the chain and before the gains.
    if (meters) {
        meters->updateChannelPeak(0, s.left.data(), kBlockFrames);
        meters->updateChannelPeak(1, s.right.data(), kBlockFrames);
        for (int c = 2; c < std::min(s.extraCount + 2, StripMeters::kMeteredChannels); ++c)
            meters->updateChannelPeak(c, s.extraChannels[std::size_t(c - 2)].data(), kBlockFrames);
    }
    for (int j = 0; j < s.extraCount; ++j)
        scaleBy(s.extraChannels[std::size_t(j)].data(), float(g0 * channelMixerGain(a.channelMixer, std::size_t(j + 2))));

    // Channel listen: one input channel on both sides of the listen bus.
    const MixControls* controls = d.heldControls.get();
    if (controls && controls->listenChannel >= 0 && controls->listenName == strip.name
        && controls->listenChannel < std::max(channels, 2)) {
        const int L = controls->listenChannel;
        const float* source = L >= 2 ? s.extraChannels[std::size_t(L - 2)].data() : L == 0 ? s.left.data() : s.right.data();
        const float gain = L >= 2 ? 1.0f : L == 0 ? gL : gR;
        for (std::size_t i = 0; i < kBlockFrames; ++i) {
            d.listenLeft[i] += source[i] * gain;
            d.listenRight[i] += source[i] * gain;
        }
        d.listenActive = true;
    }

    applyChannelMode(s, a, gL, gR);
    s.matrixActive = a.matrix.size() > 1;
    if (s.matrixActive)
        runMatrix(s, a.matrix, channels);

    // Fader, ducking, balance and mute.
    float v = float(faderGain(a.volume));
    if (controls)
        if (const auto duck = controls->ducks.find(strip.name); duck != controls->ducks.end())
            v *= duck->second;
    const double balance = std::clamp(a.balance, -1.0, 1.0);
    const auto bL = float(balance > 0.0 ? 1.0 - balance : 1.0);
    const auto bR = float(balance < 0.0 ? 1.0 + balance : 1.0);
    const float m = a.muted ? 0.0f : 1.0f;
    const bool preFaderListen = a.solo && (a.soloPfl || config.soloIsPfl);
    if (preFaderListen) {
        addInto(d.listenLeft.data(), s.left.data());
        addInto(d.listenRight.data(), s.right.data());
        d.listenActive = true;
    }

    // Post-fader, ramped from the last block's values; mute acts through the
    // sends only.
    for (std::size_t i = 0; i < kBlockFrames; ++i) {
        const float t = float(i) / float(kBlockFrames);
        const float volume = s.prevVolume + (v - s.prevVolume) * t;
        s.postLeft[i] = (s.prevBalanceL + (bL - s.prevBalanceL) * t) * volume * s.left[i];
        s.postRight[i] = (s.prevBalanceR + (bR - s.prevBalanceR) * t) * volume * s.right[i];
    }
    if (meters)
        updatePeaks(meters->outputPeak, s.postLeft.data(), s.postRight.data(), kBlockFrames);
    if (a.solo && !preFaderListen) {
        addInto(d.listenLeft.data(), s.postLeft.data());
        addInto(d.listenRight.data(), s.postRight.data());
        d.listenActive = true;
    }

    const auto h = float(a.headphones ? faderGain(a.headphonesVolume) : 0.0);
    if (!a.headphones || h < 0.999f)
        d.headphonesCustom = true;

    // Sends to the master and the used buses, ramped from the last block's.
    for (int k = 0; k < MixConfig::kBuses; ++k) {
        const char letter = busLetter(k);
        const bool routed = busFlag(a.buses, letter) && (k == 0 || config.buses[std::size_t(k)].used);
        float send = 0.0f;
        if (routed) {
            const auto level = a.busVolume.find(std::string(1, letter));
            send = level == a.busVolume.end() ? m : m * float(faderGain(level->second));
        }
        const float prev = s.prevSend[std::size_t(k)];
        s.prevSend[std::size_t(k)] = s.send[std::size_t(k)] = send;
        if (prev == 0.0f && send == 0.0f)
            continue;

        const float* srcLeft = s.postLeft.data();
        const float* srcRight = s.postRight.data();
        if (s.matrixActive) {
            // The matrix pair of this bus through the fader ramp and the balance.
            const std::size_t pair = k == 0 ? 0 : std::size_t(k + 1);
            AudioBlock& left = d.scratchLeft;
            AudioBlock& right = d.scratchRight;
            for (std::size_t i = 0; i < kBlockFrames; ++i) {
                const float t = float(i) / float(kBlockFrames);
                const float volume = s.prevVolume + (v - s.prevVolume) * t;
                left[i] = s.matrixOut[2 * pair][i] * volume * bL;
                right[i] = s.matrixOut[2 * pair + 1][i] * volume * bR;
            }
            srcLeft = left.data();
            srcRight = right.data();
        }
        BusState& bus = d.buses[std::size_t(k)];
        addRamped(bus.rawLeft.data(), srcLeft, prev, send);
        addRamped(bus.rawRight.data(), srcRight, prev, send);
        if (k == 0) {
            addRamped(d.headphonesMixLeft.data(), srcLeft, s.prevHeadphones * prev, h * send);
            addRamped(d.headphonesMixRight.data(), srcRight, s.prevHeadphones * prev, h * send);
        }
    }

    s.prevVolume = s.volume = v;
    s.prevBalanceL = bL;
    s.prevBalanceR = bR;
    s.prevHeadphones = s.headphones = h;
}

}  // namespace kvn
