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
#include <utility>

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
void addRamped(float* sum, const float* source, float from, float to)
{
    for (int i = 0; i < kBlockFrames; ++i)
        sum[i] += source[i] * (from + (to - from) * float(i) / float(kBlockFrames));
}

// The ring's block into the strip's channels: every channel of the ring is
// read, at most 64 go on. Returns the channel count that goes on.
int readStrip(const MixConfig::Strip& strip, AudioEngine::StripState& s)
{
    const int ringChannels = strip.ring ? strip.ring->channels() : 2;
    if (!strip.ring)
        std::fill_n(s.readBuffer.begin(), 2 * kBlockFrames, 0.0f);
    else if (strip.live)
        readLiveBlock(*strip.ring, s.buffering, s.readBuffer.data());
    else
        readPlainBlock(*strip.ring, s.readBuffer.data());
    const int channels = std::min(ringChannels, kMaxStripChannels);
    spreadChannels(s, ringChannels, channels);
    return channels;
}

// Input delay, noise suppression, plug-ins, equaliser, gate, compressor and
// automatic gain on the main pair (metered), then the extra pairs.
void runChain(AudioEngine::StripState& s, const MixConfig::Strip& strip, std::int64_t serial)
{
    const InputAudio& a = strip.audio;
    StripMeters* meters = strip.meters.get();
    float* left = s.left.data();
    float* right = s.right.data();
    if (s.delays)
        s.delays->lines[0].process(left, right, kBlockFrames);
    if (meters)
        updatePeaks(meters->inputPeak, left, right, kBlockFrames);
    s.denoiser.process(left, right, kBlockFrames, std::clamp(a.denoise, 0.0, 100.0) / 100.0,
                       std::clamp(a.dereverb, 0.0, 100.0) / 100.0);
    const bool scopes = meters && meters->scopesEnabled.load(std::memory_order_relaxed);
    if (scopes)
        meters->preScope.push(left, right, kBlockFrames);
    runPlugins(strip.plugins, left, right);
    s.eq.process(left, right, kBlockFrames);
    s.gate.process(left, right, kBlockFrames, meters ? &meters->gateGain : nullptr);
    s.compressor.process(left, right, kBlockFrames, meters ? &meters->compressor : nullptr);
    if (a.agc)
        s.agc.process(left, right, kBlockFrames);
    if (scopes)
        meters->postScope.push(left, right, kBlockFrames);
    processPairs(s, a, serial);
}

struct ChannelGains {
    float left, right;
};

// Input gain, pad, channel trims and channel mixer, computed in double and
// applied as float: the extra channels take theirs here, left and right
// theirs with the channel mode. Channel meters read the levels before.
ChannelGains applyGains(AudioEngine::StripState& s, const InputAudio& a, StripMeters* meters)
{
    const double g0 = dbGain(std::clamp(std::isfinite(a.gainDb) ? a.gainDb : 0.0, -60.0, 24.0)) * (a.pad20 ? 0.1 : 1.0);
    if (meters) {
        meters->updateChannelPeak(0, s.left.data(), kBlockFrames);
        meters->updateChannelPeak(1, s.right.data(), kBlockFrames);
        for (int c = 2; c < std::min(s.extraCount + 2, StripMeters::kMeteredChannels); ++c)
            meters->updateChannelPeak(c, s.extraChannels[std::size_t(c - 2)].data(), kBlockFrames);
    }
    for (int j = 0; j < s.extraCount; ++j)
        scaleBy(s.extraChannels[std::size_t(j)].data(), float(g0 * channelMixerGain(a.channelMixer, std::size_t(j + 2))));
    return {float(g0 * dbGain(a.gainChannel1) * channelMixerGain(a.channelMixer, 0)),
            float(g0 * dbGain(a.gainChannel2) * channelMixerGain(a.channelMixer, 1))};
}

// The fader with ducking, and the balance as a factor per side.
struct Fader {
    float volume, left, right;
};

Fader faderOf(const InputAudio& a, const MixControls* controls, const std::string& name)
{
    auto volume = float(faderGain(a.volume));
    if (controls)
        if (const auto duck = controls->ducks.find(name); duck != controls->ducks.end())
            volume *= duck->second;
    const double balance = std::clamp(a.balance, -1.0, 1.0);
    return {volume, float(balance > 0.0 ? 1.0 - balance : 1.0), float(balance < 0.0 ? 1.0 + balance : 1.0)};
}

float rampAt(float from, float to, std::size_t i)
{
    return from + (to - from) * float(i) / float(kBlockFrames);
}

// The post-fader pair, fader and balance ramped from the last block's.
void postFader(AudioEngine::StripState& s, const Fader& f)
{
    for (std::size_t i = 0; i < kBlockFrames; ++i) {
        const float volume = rampAt(s.prevVolume, f.volume, i);
        s.postLeft[i] = rampAt(s.prevBalanceL, f.left, i) * volume * s.left[i];
        s.postRight[i] = rampAt(s.prevBalanceR, f.right, i) * volume * s.right[i];
    }
}

// A matrix pair through the fader ramp and the (unramped) balance.
void matrixThroughFader(const AudioEngine::StripState& s, std::size_t pair, const Fader& f, AudioBlock& left,
                        AudioBlock& right)
{
    for (std::size_t i = 0; i < kBlockFrames; ++i) {
        const float volume = rampAt(s.prevVolume, f.volume, i);
        left[i] = s.matrixOut[2 * pair][i] * volume * f.left;
        right[i] = s.matrixOut[2 * pair + 1][i] * volume * f.right;
    }
}

}  // namespace

// Mix thread: strip `index` of the plan, from its ring into the buses, the
// headphones mix and the listen bus.
void AudioEngine::mixStrip(const MixConfig& config, std::size_t index, PreparedMix& plan)
{
    Impl& d = *impl_;
    const MixConfig::Strip& strip = config.strips[index];
    const InputAudio& a = strip.audio;
    StripState& s = *plan.strips[index].state;
    const MixControls* controls = d.heldControls.get();

    if (s.loadedSerial != config.serial) {
        if (s.delays != plan.strips[index].delays)
            s.delays = plan.strips[index].delays;  // the plan keeps the old set alive
        loadChain(s.eq, s.gate, s.compressor, a);
        s.loadedSerial = config.serial;
    }
    const int channels = readStrip(strip, s);
    runChain(s, strip, config.serial);
    const ChannelGains gains = applyGains(s, a, strip.meters.get());

    // Channel listen: one input channel on both sides of the listen bus.
    if (controls && controls->listenChannel >= 0 && controls->listenName == strip.name
        && controls->listenChannel < std::max(channels, 2)) {
        const int L = controls->listenChannel;
        const float* source = L >= 2 ? s.extraChannels[std::size_t(L - 2)].data() : L == 0 ? s.left.data() : s.right.data();
        const float gain = L >= 2 ? 1.0f : L == 0 ? gains.left : gains.right;
        for (std::size_t i = 0; i < kBlockFrames; ++i) {
            d.listenLeft[i] += source[i] * gain;
            d.listenRight[i] += source[i] * gain;
        }
        d.listenActive = true;
    }

    applyChannelMode(s, a, gains.left, gains.right);
    s.matrixActive = a.matrix.size() > 1;
    if (s.matrixActive)
        runMatrix(s, a.matrix, channels);

    const Fader fader = faderOf(a, controls, strip.name);
    const bool preFaderListen = a.solo && (a.soloPfl || config.soloIsPfl);
    if (preFaderListen) {
        addInto(d.listenLeft.data(), s.left.data());
        addInto(d.listenRight.data(), s.right.data());
        d.listenActive = true;
    }
    postFader(s, fader);  // mute acts through the sends only
    if (strip.meters)
        updatePeaks(strip.meters->outputPeak, s.postLeft.data(), s.postRight.data(), kBlockFrames);
    if (a.solo && !preFaderListen) {
        addInto(d.listenLeft.data(), s.postLeft.data());
        addInto(d.listenRight.data(), s.postRight.data());
        d.listenActive = true;
    }

    const auto h = float(a.headphones ? faderGain(a.headphonesVolume) : 0.0);
    if (!a.headphones || h < 0.999f)
        d.headphonesCustom = true;

    // Sends to the master and the used buses, ramped from the last block's;
    // the master's send also feeds the headphones mix.
    const float m = a.muted ? 0.0f : 1.0f;
    for (int k = 0; k < MixConfig::kBuses; ++k) {
        const AudioBusId id = kMixBuses[std::size_t(k)];
        const bool routed = a.buses.to(id) && (k == 0 || config.buses[std::size_t(k)].used);
        float send = 0.0f;
        if (routed) {
            const auto level = a.busVolume.find(id.letterText());  // short: no allocation
            send = level == a.busVolume.end() ? m : m * float(faderGain(level->second));
        }
        const float prev = std::exchange(s.prevSend[std::size_t(k)], send);
        s.send[std::size_t(k)] = send;
        if (prev == 0.0f && send == 0.0f)
            continue;

        const float* srcLeft = s.postLeft.data();
        const float* srcRight = s.postRight.data();
        if (s.matrixActive) {
            matrixThroughFader(s, k == 0 ? 0 : std::size_t(k + 1), fader, d.scratchLeft, d.scratchRight);
            srcLeft = d.scratchLeft.data();
            srcRight = d.scratchRight.data();
        }
        BusState& bus = d.buses[std::size_t(k)];
        addRamped(bus.rawLeft.data(), srcLeft, prev, send);
        addRamped(bus.rawRight.data(), srcRight, prev, send);
        if (k == 0) {
            addRamped(d.headphonesMixLeft.data(), srcLeft, s.prevHeadphones * prev, h * send);
            addRamped(d.headphonesMixRight.data(), srcRight, s.prevHeadphones * prev, h * send);
        }
    }

    s.prevVolume = s.volume = fader.volume;
    s.prevBalanceL = fader.left;
    s.prevBalanceR = fader.right;
    s.prevHeadphones = s.headphones = h;
}

}  // namespace kvn
