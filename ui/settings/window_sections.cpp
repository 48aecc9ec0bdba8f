/*
 * Prepares the settings for the window's pages and merges the user's edits back into the stored
 * settings. The merge works on JSON: three snapshots (opened, edited, stored) are compared section
 * by section, layChange carries over just the differences, and the result is parsed and copied
 * back. windowSectionKeys and copyWindowSections must name the same sections, or an edit is either
 * not noticed or not stored.
 */
#include "ui/settings/window_sections.h"

#include "model/app_settings.h"

#include <nlohmann/json.hpp>

namespace kvn {

namespace {

void padFullscreens(DisplaySettings& display)
{
    // Only a list that starts empty gets display "1"; later rows get "None". An empty list becomes
    // "1", "None", "None", "None", while a list of one gains three "None" rows.
    while (display.fullscreen.size() < 4) {
        FullscreenSettings added;
        added.display = display.fullscreen.empty() ? "1" : "None";
        display.fullscreen.push_back(added);
    }
    for (FullscreenSettings& screen : display.fullscreen) {
        // Flags already there are kept, added ones are on, and a longer list is cut to 16.
        screen.overlays.resize(16, true);
        if (screen.source.empty())
            screen.source = "Output";
    }
}

void padExternals(ExternalSettings& external)
{
    while (external.outputs.size() < 4)
        external.outputs.push_back(ExternalOutput{});
}

void padArduino(TallySettings& tally)
{
    // The number comes from the current length: after seven rows the next ones are 8, 9 and 10,
    // with both pins 0. Existing rows are not renumbered.
    while (tally.arduino.size() < 10)
        tally.arduino.push_back({int(tally.arduino.size()) + 1, 0, 0});
}

// Lays the change from `before` to `after` over `target`: objects member by
// member, arrays of one length in all three element by element; anything
// else is taken whole from `after`.
void layChange(Json& target, const Json& before, const Json& after)
{
    // An unedited part leaves the target alone, which is what preserves values others wrote
    // meanwhile.
    if (before == after)
        return;
    if (after.is_object() && before.is_object() && target.is_object()) {
        for (auto it = after.begin(); it != after.end(); ++it) {
            const auto old = before.find(it.key());
            const auto now = target.find(it.key());
            if (old == before.end() || now == target.end())
                target[it.key()] = it.value();
            else
                layChange(*now, *old, it.value());
        }
        // A member that the edit removed is removed from the target too.
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!after.contains(it.key()))
                target.erase(it.key());
        return;
    }
    if (after.is_array() && before.is_array() && target.is_array() && after.size() == before.size() &&
        target.size() == after.size()) {
        for (std::size_t i = 0; i < after.size(); ++i)
            layChange(target[i], before[i], after[i]);
        return;
    }
    // Lists of different lengths also end here: their elements can no longer be paired by
    // position.
    target = after;
}

}  // namespace

const std::vector<std::string>& windowSectionKeys()
{
    static const std::vector<std::string> keys = {"display", "outputs",  "options", "performance", "decoders",
                                                  "recording", "external", "audio", "audioOutputs", "web",
                                                  "tally",   "alerts",   "ffmpegPath", "showAdvanced"};
    return keys;
}

void copyWindowSections(AppSettings& to, const AppSettings& from)
{
    to.display = from.display;
    to.outputs = from.outputs;
    to.options = from.options;
    to.performance = from.performance;
    to.decoders = from.decoders;
    to.recording = from.recording;
    to.external = from.external;
    to.audio = from.audio;
    to.audioOutputs = from.audioOutputs;
    to.web = from.web;
    to.tally = from.tally;
    to.alerts = from.alerts;
    to.ffmpegPath = from.ffmpegPath;
    to.showAdvanced = from.showAdvanced;
}

void normaliseSettings(AppSettings& settings, const std::string& documentsFolder)
{
    settings.normalize(documentsFolder);
    padFullscreens(settings.display);
    padExternals(settings.external);
    padArduino(settings.tally);
}

void applyWindowChanges(AppSettings& stored, const AppSettings& opened, const AppSettings& edited)
{
    Json before, after, target;
    to_json(before, opened);
    to_json(after, edited);
    to_json(target, stored);
    bool changed = false;
    for (const std::string& key : windowSectionKeys()) {
        if (before.value(key, Json()) == after.value(key, Json()))
            continue;
        changed = true;
        if (!target.contains(key) || !before.contains(key))
            target[key] = after[key];
        else
            layChange(target[key], before[key], after[key]);
    }
    if (!changed)
        return;
    // Parsed into a copy, so `stored` is changed only after parsing has finished, and then only in
    // the window's sections.
    AppSettings merged = stored;
    from_json(target, merged);
    copyWindowSections(stored, merged);
}

const StreamingProfile* selectedStreamingProfile(const StreamingSettings& streaming)
{
    const int index = streaming.selectedProfile;
    if (index < 0 || index >= int(streaming.profiles.size()))
        return nullptr;
    return &streaming.profiles[std::size_t(index)];
}

}  // namespace kvn
