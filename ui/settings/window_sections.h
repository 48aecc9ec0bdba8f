#pragma once
// The sections of the machine settings the Settings window owns ("display",
// "outputs", "options", "performance", "decoders", "recording", "external",
// "audio", "audioOutputs", "web", "tally", "alerts", "ffmpegPath",
// "showAdvanced"), and the shape its pages expect of them. The shortcut,
// activator and script lists, streaming, MultiCorder, the window geometry,
// recent presets, VST folders and module data ("ext") are edited elsewhere.
#include <string>
#include <vector>

namespace kvn {

struct AppSettings;
struct StreamingProfile;
struct StreamingSettings;

// The JSON keys of the window's sections, in settings.json's order.
const std::vector<std::string>& windowSectionKeys();

// Assigns every window section of `from` to `to`; the rest of `to` stays.
void copyWindowSections(AppSettings& to, const AppSettings& from);

// The load repair, then every list at the length its page shows: four
// full-screen displays (16 overlay flags each, an empty source reads
// "Output"), eight output slots, two MultiViews, four external outputs,
// ten Arduino tally rows.
void normaliseSettings(AppSettings& settings, const std::string& documentsFolder);

// What OK stores: the fields of the window's sections that `edited` changed
// since `opened`, laid over `stored`, field by field (lists of one length
// element by element). A field nobody edited in the window keeps the value
// `stored` has now, so what others wrote while the window was open (the call
// service's call id and token, say) survives.
void applyWindowChanges(AppSettings& stored, const AppSettings& opened, const AppSettings& edited);

// The profile `selectedProfile` names, or null when it names none (no
// clamping: a streaming External then keeps its own size).
const StreamingProfile* selectedStreamingProfile(const StreamingSettings& streaming);

}  // namespace kvn
