// A test hook that watches the programme as an encoder would: a frame hook
// reads the centre of every output picture, a "Master" tap reader counts
// the sound's samples, and both note when a flash and a beep begin, in
// seconds counted the encoder's way (frames / frame rate, samples / 48000).
//   kvn.hook("avSyncStart")   starts watching (again)
//   kvn.hook("avSyncCount")   {"flashes":…,"beeps":…} noted so far, watching on
//   kvn.hook("avSyncResult")  stops and answers {"rate":…,"frames":…,"samples":…,"flashes":[…],"beeps":[…],
//                             "flashClock":[…],"beepClock":[…],"changeClock":[…]}
// The *Clock lists give the same onsets on the steady clock (seconds since
// the watch began): frames by when their frame was rendered, sound by when
// the reader took its block less the sound still waiting in the tap.
// changeClock lists the new pictures: frames whose centre differs from the
// frame before (a fade's every step; a frame drawn again the same, none).
#include "app/test_hooks.h"
#include "audio/audio_engine.h"
#include "audio/audio_ring.h"
#include "audio/audio_tap.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "harness/harness_hooks.h"
#include "render/compositor.h"
#include "render/view_kind.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <chrono>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

namespace kvn {

namespace {

constexpr int kWatchWidth = 32;
constexpr int kWatchHeight = 18;
constexpr std::int64_t kQuietBeforeBeep = 24000;  // half a second

struct AvWatch {
    std::mutex mutex;
    bool watching = false;
    bool hookAdded = false;
    // Pictures, render thread.
    std::int64_t firstFrame = -1;
    std::int64_t lastFrame = -1;
    double rate = 0;
    bool bright = false;
    int lastColour[3] = {-1, -1, -1};
    std::vector<double> changeClock;
    std::vector<double> flashes;
    std::vector<double> flashClock;
    std::map<std::int64_t, double> frameClock;  // recent frames' render times
    double began = 0;
    // Sound, the reader thread.
    std::shared_ptr<AudioTap> tap;
    std::thread reader;
    std::atomic<bool> stop{false};
    std::int64_t samples = 0;
    std::int64_t quiet = 0;
    std::vector<double> beeps;
    std::vector<double> beepClock;
};

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

AvWatch& watch()
{
    static AvWatch* instance = new AvWatch;  // the frame hook outlives every script
    return *instance;
}

void notePicture(AvWatch& w, std::int64_t frame, const std::vector<std::uint8_t>& pixels)
{
    const std::size_t at = (std::size_t(kWatchHeight / 2) * kWatchWidth + kWatchWidth / 2) * 4;
    if (pixels.size() < at + 3 || frame <= w.lastFrame)
        return;
    if (w.firstFrame < 0)
        w.firstFrame = frame;
    w.lastFrame = frame;
    const bool bright = pixels[at] + pixels[at + 1] + pixels[at + 2] > 3 * 128;
    const auto rendered = w.frameClock.find(frame);
    const double clock = rendered != w.frameClock.end() ? rendered->second - w.began : -1;
    bool changed = false;
    for (int c = 0; c < 3; ++c) {
        changed = changed || (w.lastColour[c] >= 0 && std::abs(int(pixels[at + std::size_t(c)]) - w.lastColour[c]) > 1);
        w.lastColour[c] = pixels[at + std::size_t(c)];
    }
    if (changed)
        w.changeClock.push_back(clock);
    if (bright && !w.bright) {
        w.flashes.push_back(double(frame - w.firstFrame) / w.rate);
        w.flashClock.push_back(clock);
    }
    w.bright = bright;
}

// Render thread, after every frame of `compositor`.
void onFrame(Compositor& compositor, std::int64_t frame, double frameRate)
{
    AvWatch& w = watch();
    std::lock_guard lock(w.mutex);
    if (!w.watching || !(frameRate > 0))
        return;
    w.rate = frameRate;
    w.frameClock[frame] = steadySeconds();
    while (w.frameClock.size() > 16)
        w.frameClock.erase(w.frameClock.begin());
    compositor.drainCapture(
        "avsync", ViewKind{.kind = ViewKind::Output}, kWatchWidth, kWatchHeight, CaptureFormat::Rgba,
        [&](std::vector<std::uint8_t>& pixels, int age) { notePicture(w, frame - age, pixels); }, frame);
}

void readSound(AvWatch& w)
{
    std::vector<float> block(480 * 2);
    w.tap->ring.discardWaiting();
    while (!w.stop.load()) {
        const std::uint64_t n = w.tap->ring.read(block.data(), 480);
        if (n == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        const double now = steadySeconds();
        const double waiting = double(w.tap->ring.available()) / 48000.0;
        std::lock_guard lock(w.mutex);
        for (std::uint64_t i = 0; i < n; ++i, ++w.samples) {
            const float level = std::abs(block[i * 2]);
            if (level > 0.05f && w.quiet >= kQuietBeforeBeep) {
                w.beeps.push_back(double(w.samples) / 48000.0);
                w.beepClock.push_back(now - waiting - double(n - i) / 48000.0 - w.began);
            }
            w.quiet = level > 0.01f ? 0 : w.quiet + 1;
        }
    }
}

void stopWatching(AvWatch& w, AudioEngine* audio)
{
    w.stop = true;
    if (w.reader.joinable())
        w.reader.join();
    if (w.tap && audio)
        audio->removeTap(w.tap);
    std::lock_guard lock(w.mutex);
    w.watching = false;
    w.tap.reset();
}

std::string start(Engine& engine)
{
    AvWatch& w = watch();
    Compositor* compositor = engine.devices().compositor();
    AudioEngine* audio = engine.devices().audioEngine();
    if (!compositor || !audio)
        return "no compositor or no audio engine";
    stopWatching(w, audio);
    {
        std::lock_guard lock(w.mutex);
        w.firstFrame = w.lastFrame = -1;
        w.bright = false;
        std::fill(std::begin(w.lastColour), std::end(w.lastColour), -1);
        w.changeClock.clear();
        w.flashes.clear();
        w.flashClock.clear();
        w.frameClock.clear();
        w.began = steadySeconds();
        w.beepClock.clear();
        w.samples = 0;
        w.quiet = 0;
        w.beeps.clear();
        w.watching = true;
        if (!w.hookAdded)
            compositor->addFrameHook(
                [compositor](std::int64_t frame, double rate) { onFrame(*compositor, frame, rate); });
        w.hookAdded = true;
    }
    w.tap = audio->addTap("Master", 2);
    w.stop = false;
    w.reader = std::thread([&w] { readSound(w); });
    return "ok";
}

std::string result(Engine& engine)
{
    AvWatch& w = watch();
    stopWatching(w, engine.devices().audioEngine());
    std::lock_guard lock(w.mutex);
    nlohmann::json out = {{"rate", w.rate},
                          {"frames", w.lastFrame - w.firstFrame + 1},
                          {"samples", w.samples},
                          {"flashes", w.flashes},
                          {"beeps", w.beeps},
                          {"flashClock", w.flashClock},
                          {"beepClock", w.beepClock},
                          {"changeClock", w.changeClock}};
    return out.dump();
}

std::string count()
{
    AvWatch& w = watch();
    std::lock_guard lock(w.mutex);
    return nlohmann::json{{"flashes", w.flashes.size()}, {"beeps", w.beeps.size()}}.dump();
}

}  // namespace

void harness::addAvSyncProbe(TestHookRegistry& hooks, Engine& engine)
{
    hooks.add({"avSyncStart", [&engine](const std::string&) { return start(engine); }});
    hooks.add({"avSyncCount", [](const std::string&) { return count(); }});
    hooks.add({"avSyncResult", [&engine](const std::string&) { return result(engine); }});
}

}  // namespace kvn
