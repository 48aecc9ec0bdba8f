/*
 * Decides at paint time which badges a DeckLink input's card shows and with what content. The
 * cheap tests come first: the global switches, then the input's type and its own options, and only
 * then the lookup of its record. A badge needs both its global and its per-input switch, while
 * blinking needs just one of the two. The settings mutex is released before the inputs mutex is
 * taken.
 */
#include "devices/sdi/data/tile_badges.h"
#include "devices/sdi/data/input_records.h"
#include "devices/sdi/data/sdi_clocks.h"
#include "devices/sdi/data/sdi_settings.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

// The member of `params` when it has the type of `fallback`, else `fallback`.
template <class T>
T option(const Json& params, const char* name, T fallback)
{
    const auto it = params.find(name);
    if (it == params.end())
        return fallback;
    // The branch is chosen at compile time; with any T other than bool the member is read as a
    // string.
    if constexpr (std::is_same_v<T, bool>)
        return it->is_boolean() ? it->template get<bool>() : fallback;
    else
        return it->is_string() ? it->template get<std::string>() : fallback;
}

}  // namespace

TileOptions tileOptions(const Store& store, const std::string& inputKey)
{
    TileOptions options;
    const InputState* input = store.inputByKey(inputKey);
    // Each step guards the next: the input may be unknown, it may have no params, and the params
    // may be something other than an object.
    if (!input || !input->source.params || !input->source.params->isObject())
        return options;
    const Json& params = input->source.params->get();
    options.camRec = option(params, "sdiTileCamRec", options.camRec);
    options.camRecBlink = option(params, "sdiTileCamRecBlink", options.camRecBlink);
    options.timecode = option(params, "sdiTileTimecode", options.timecode);
    options.camRecFrom = option(params, "sdiCamRecFrom", options.camRecFrom);
    return options;
}

bool tileBadges(const Store& store, const std::string& inputKey, TileBadges& out)
{
    bool showCamRec = false, showTimecode = false, blink = false;
    {
        // Copies the three flags and lets go of the lock at the end of the block, so no other lock
        // is taken under it.
        const std::lock_guard lock(settingsMutex);
        showCamRec = settings.tileCamRec;
        showTimecode = settings.tileTimecode;
        blink = settings.tileCamRecBlink;
    }
    if (!showCamRec && !showTimecode)
        return false;
    const InputState* input = store.inputByKey(inputKey);
    if (!input || input->type != "DeckLink")
        return false;
    const TileOptions options = tileOptions(store, inputKey);
    showCamRec = showCamRec && options.camRec;
    showTimecode = showTimecode && options.timecode;
    if (!showCamRec && !showTimecode)
        return false;
    const double now = steadyNowMs();
    // Held to the end of the function, because record refers into the shared map.
    const std::lock_guard lock(inputsMutex);
    const auto it = inputs.find(inputKey);
    if (it == inputs.end())
        return false;
    const InputRecord& record = it->second;
    // The empty test also protects the front() below. A fresh timecode alone is not enough: the
    // last frame has to be recent too, so the badges go when the signal stops.
    if (record.timecodes.empty() || now - record.lastTimecodeMs > kTimecodeFreshMs ||
        now - record.lastFrameMs > kCapturingMs)
        return false;
    out.camRec = showCamRec;
    out.recording = isCamRecording(record, options.camRecFrom, now);
    out.blink = blink || options.camRecBlink;
    // Written only when the badge is shown; otherwise out keeps the text it came with, so pass in
    // a fresh TileBadges.
    if (showTimecode)
        out.timecode = timecodeText(record.timecodes.front().timecode);
    return true;
}

}  // namespace kvn::sdi
