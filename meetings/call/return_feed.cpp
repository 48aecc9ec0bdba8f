/*
 * Resolves which view a call sends back, and moves captured pictures from the read-backs to the
 * call sessions at each call's pace. onFrame earns credit for the frame, takes a read-back if one
 * is there and sends when the credit allows; onReadBack does the same between frames without
 * earning, reusing the last stamp. A picture without credit stays waiting for a later pass, or is
 * overwritten by a newer one. Both hold the mutex throughout, also while a picture is pushed to
 * its session.
 */
#include "meetings/call/return_feed.h"

#include "engine/engine.h"
#include "engine/return_view.h"
#include "meetings/call/session.h"
#include "model/app_settings.h"
#include "model/input_state.h"
#include "model/store.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace kvn::call {

namespace {

constexpr double kBlackEveryMs = 500.0;
constexpr double kStampPull = 0.02;
constexpr double kStampWindowPeriods = 4.0;

// At least one character must follow, so plain Output is not a slot name and goes on to the
// engine's resolver.
bool namesOutput(const std::string& name) { return name.size() >= 7 && name.starts_with("Output"); }

// The output slot number after "Output" (blanks before it allowed); 0 for none.
long outputNumber(const std::string& name)
{
    const char* text = name.c_str() + 6;
    while (*text == ' ')
        ++text;
    if (*text < '0' || *text > '9')
        return 0;
    return std::strtol(text, nullptr, 10);
}

}  // namespace

ViewKind resolveReturnView(Engine& engine, const std::string& name)
{
    std::string resolved = name;
    if (namesOutput(name)) {
        const auto& slots = engine.store().settings.outputs.slots;
        const long n = outputNumber(name);
        // Output 3 reads slots[2]; a missing or too large number falls back to plain Output.
        resolved = n <= 0 || n > static_cast<long>(slots.size()) ? "Output" : slots[std::size_t(n - 1)].source;
        if (namesOutput(resolved))
            return ViewKind{};  // one level
    }
    if (resolved == "Replay") {
        for (const InputState& input : engine.store().state.inputs)
            if (input.type == "Replay")
                return ViewKind::ofInput(input.key);
        return ViewKind{};
    }
    return kvn::resolveReturnView(engine, resolved);
}

double smoothedStampUs(double lastStampUs, double nowUs, double periodUs)
{
    if (lastStampUs < 0 || std::abs(nowUs - lastStampUs) > kStampWindowPeriods * periodUs)
        return nowUs;
    // At least one period, so the stamp moves on even when two frames come close together. With a
    // period of 40000, a last stamp of 1000000 and now at 1043000, the grid gives 1040000 and the
    // pull makes it 1040060.
    const double periods = std::max(std::round((nowUs - lastStampUs) / periodUs), 1.0);
    const double onGrid = lastStampUs + periods * periodUs;
    return onGrid + (nowUs - onGrid) * kStampPull;
}

void fillBlack(ReturnPicture& picture, int width, int height)
{
    const std::size_t luma = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    // Odd sizes round up: 5 x 3 has 15 luma bytes and 6 * 2 = 12 for chroma.
    const std::size_t chroma = std::size_t((std::max(width, 0) + 1) / 2 * 2) * std::size_t((std::max(height, 0) + 1) / 2);
    picture.pixels.resize(luma + chroma);
    std::fill(picture.pixels.begin(), picture.pixels.begin() + std::ptrdiff_t(luma), std::uint8_t(16));
    std::fill(picture.pixels.begin() + std::ptrdiff_t(luma), picture.pixels.end(), std::uint8_t(128));
    picture.width = width;
    picture.height = height;
}

std::int64_t ReturnFeed::nowUs() const
{
    if (clock_)
        return clock_();
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void ReturnFeed::replace(std::vector<ReturnEntry> wanted, double adjustment)
{
    std::lock_guard lock(mutex);
    // The states are left alone, so credit, counters and a waiting picture outlast the rebuild of
    // the list.
    entries = std::move(wanted);
    clockAdjustment = adjustment;
}

ReturnFeed::Counters ReturnFeed::forget(const std::string& inputKey)
{
    std::lock_guard lock(mutex);
    std::erase_if(entries, [&](const ReturnEntry& entry) { return entry.inputKey == inputKey; });
    Counters counters;
    if (const auto found = states.find(inputKey); found != states.end()) {
        counters = {found->second.frames, found->second.captureMisses};
        states.erase(found);
    }
    return counters;
}

void ReturnFeed::onFrame(std::int64_t, double fps)
{
    std::lock_guard lock(mutex);
    if (entries.empty()) {
        // With no last stamp, the next frame that has entries starts at the plain clock time.
        lastStampUs = -1.0;
        return;
    }
    const auto now = double(nowUs());
    const double engineFps = std::max(fps, 1.0);
    // An adjustment of 360 shortens the period by a ten-thousandth, from 40000 to 39996 at 25 fps.
    const double periodUs = (1.0 - clockAdjustment / 3600000.0) * (1000000.0 / engineFps);
    const double stamp = smoothedStampUs(lastStampUs, now, periodUs);
    lastStampUs = stamp;
    for (const ReturnEntry& entry : entries) {
        ReturnState& state = states[entry.inputKey];
        if (!entry.session)
            continue;
        if (entry.none) {
            const double nowMs = now / 1000.0;
            if (nowMs - state.lastBlackMs < kBlackEveryMs)
                continue;
            fillBlack(state.picture, entry.width, entry.height);
            state.picture.timestampUs = std::int64_t(now);
            entry.session->pushReturnPicture(state.picture);
            state.lastBlackMs = nowMs;
            continue;
        }
        ++state.frames;
        state.credit.earn(entry.fps, engineFps);
        // take must run first, for it also fetches the picture; a read-back already taken by
        // onReadBack since the last frame means no miss.
        if (!take(entry, state) && !state.arrived)
            ++state.captureMisses;
        state.arrived = false;
        send(entry, state, stamp);
    }
}

void ReturnFeed::onReadBack()
{
    std::lock_guard lock(mutex);
    for (const ReturnEntry& entry : entries) {
        // Looked up, not created: an entry onFrame has not seen yet waits for its first frame.
        const auto found = states.find(entry.inputKey);
        if (entry.none || !entry.session || found == states.end())
            continue;
        ReturnState& state = found->second;
        if (!take(entry, state))
            continue;
        state.arrived = true;
        send(entry, state, lastStampUs);  // read back for the frame just drawn
    }
}

bool ReturnFeed::take(const ReturnEntry& entry, ReturnState& state)
{
    if (!state.capture.poll(ports_, entry.captureName, entry.view, entry.width, entry.height,
                            meeting::ReturnFit::Stretch, state.picture.pixels))
        return false;
    state.waiting = true;
    return true;
}

void ReturnFeed::send(const ReturnEntry& entry, ReturnState& state, double stampUs)
{
    // waiting is tested first so that no credit is spent without a picture.
    if (!state.waiting || !state.credit.spend())
        return;
    state.waiting = false;
    state.picture.width = std::max(entry.width & ~1, 2);
    state.picture.height = std::max(entry.height & ~1, 2);
    state.picture.timestampUs = std::int64_t(stampUs);
    entry.session->pushReturnPicture(state.picture);
}

}  // namespace kvn::call
