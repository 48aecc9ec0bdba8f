/*
 * Builds the settings of a first start and repairs settings that were loaded. Both paths draw on
 * the same small default builders, so a gap filled by normalize gets what a new machine would
 * have. The repair fills short lists, limits numbers to their ranges and converts values of older
 * versions; where a value alone cannot tell old from new, a revision number or a cleared flag
 * keeps the conversion from running twice.
 */
#include "model/default_settings.h"

#include "model/option_tables.h"
#include "model/streaming_presets.h"

#include <algorithm>

namespace kvn {

namespace {

std::vector<FullscreenSettings> defaultFullscreens()
{
    // The first screen keeps the display its record starts with; the other three show nothing
    // until one is chosen.
    std::vector<FullscreenSettings> list(4);
    for (size_t i = 1; i < list.size(); ++i)
        list[i].display = "None";
    return list;
}

// (tally, preview pin, active pin): numbers 1 to 6 on pins 2n and 2n + 1.
constexpr ArduinoTally kArduinoTable[] = {{1, 2, 3},   {2, 4, 5},   {3, 6, 7}, {4, 8, 9}, {5, 10, 11},
                                          {6, 12, 13}, {7, 0, 0},   {8, 0, 0}, {9, 0, 0}, {10, 0, 0}};

StreamingProfile defaultProfile()
{
    StreamingProfile profile;
    fillDestinations(profile.destinations);
    return profile;
}

// Each step of the repair, in the order normalize runs them.

void fillFullscreens(DisplaySettings& display)
{
    // A list with fewer than two screens is replaced as a whole, its one entry included. A list of
    // two or three keeps its entries and gets screens with display "None" up to four.
    const std::vector<FullscreenSettings> defaults = defaultFullscreens();
    if (display.fullscreen.size() < 2)
        display.fullscreen = defaults;
    while (display.fullscreen.size() < 4)
        display.fullscreen.push_back(defaults[1]);
}

void fixOutputSlots(OutputsSettings& outputs)
{
    // Exactly eight slots: further ones are cut, missing ones are added at their defaults.
    outputs.slots.resize(8);
    // Overlay flags already stored are kept; only the ones added to reach 16 are switched on.
    for (OutputSlot& slot : outputs.slots)
        slot.overlays.resize(16, true);
}

void fillMultiViews(OutputsSettings& outputs)
{
    const MultiViewConfig layout = defaultMultiView();
    while (outputs.multiView.size() < 2)
        outputs.multiView.push_back(layout);
    // A view with fewer than eight slots loses them all to the default layout's: seven stored
    // slots are replaced, not completed by an eighth. Its other members stay.
    for (MultiViewConfig& config : outputs.multiView)
        if (config.slots.size() < 8)
            config.slots = layout.slots;
}

// "Blend" of older versions becomes "Motion Adaptive", once.
void migrateDeinterlacing(DecoderSettings& decoders)
{
    if (decoders.deintRev > 0)
        return;
    for (std::string* mode : {&decoders.deintCamera, &decoders.deintVideo})
        if (*mode == "Blend")
            *mode = "Motion Adaptive";
    // Set even when no mode was changed, so that a "Blend" chosen after this stays as it is.
    decoders.deintRev = 1;
}

// The limited-range flag of older versions becomes video levels.
void migrateFullscreenLevels(DisplaySettings& display)
{
    for (FullscreenSettings& screen : display.fullscreen) {
        if (!screen.limitedRange)
            continue;
        // Only the untouched full range is converted, 0 and 255 becoming 16 and 235. Levels set by
        // hand, such as 10 and 240, stay.
        if (screen.blackLevel <= 0 && screen.whiteLevel > 254) {
            screen.blackLevel = 16;
            screen.whiteLevel = 235;
        }
        // Cleared in both cases; a later run then leaves the levels alone, even if they were put
        // back to 0 and 255.
        screen.limitedRange = false;
    }
}

void fillRecording(RecordingSettings& recording, const std::string& storage)
{
    if (recording.folder.empty())
        recording.folder = storage;
    // Asked anew at each turn: an empty list gets an enabled recorder and then a disabled one,
    // while a list of one gets only the disabled one.
    while (recording.recorders.size() < 2)
        recording.recorders.push_back(recorderSettings(recording.recorders.empty()));
}

// Before revision 1, "Master" (and empty) meant "follow Output n".
void fixExternal(ExternalSettings& external)
{
    // Stands before the revision check because the list must have four entries whatever the
    // revision is.
    external.outputs.resize(4);
    if (external.audioRev > 0)
        return;
    for (ExternalOutput& out : external.outputs)
        if (out.audioChannels.empty() || out.audioChannels == "Master")
            out.audioChannels = "Output";
    // From here on "Master" is a choice of its own and must not be rewritten at the next load.
    external.audioRev = 1;
}

// Pins are those of the board (0 to 69); a file's other numbers drive none
// beyond it.
void fillTally(TallySettings& tally)
{
    if (tally.arduino.empty())
        tally.arduino = defaultArduinoTable();
    // Runs over the default table as well as a stored one. A pin of -3 becomes 0, which is none,
    // and 75 becomes 69.
    for (ArduinoTally& row : tally.arduino) {
        row.preview = std::clamp(row.preview, 0, kArduinoPinCount - 1);
        row.active = std::clamp(row.active, 0, kArduinoPinCount - 1);
    }
}

// A port outside 1 to 65535 from a file would have the system pick one (0)
// or fail the listen: the nearest valid port instead.
void fixPorts(WebSettings& web)
{
    for (int* port : {&web.port, &web.tcpPort, &web.callPort})
        *port = std::clamp(*port, 1, 65535);
}

void fillStreaming(StreamingSettings& streaming)
{
    if (streaming.profiles.empty())
        streaming.profiles = {defaultProfile()};
    // Every profile passes here, also one that defaultProfile has just filled, so fillDestinations
    // has to accept a list that is already complete.
    for (StreamingProfile& profile : streaming.profiles)
        fillDestinations(profile.destinations);
}

void fixLanguage(OptionsSettings& options)
{
    // The text must equal a row of the table. The lower-case Russian name is mapped to its row;
    // any other unknown text, also an empty one, falls back to English.
    if (hasRow(languages, options.language))
        return;
    options.language = options.language == "русский" ? "Русский" : "English";
}

}  // namespace

std::string storageFolder(const std::string& documentsFolder) { return documentsFolder + "/KavrenStorage"; }

// Members not set here keep the defaults of their own records.
AppSettings defaultSettings(const std::string& documentsFolder)
{
    const std::string storage = storageFolder(documentsFolder);
    AppSettings s;
    s.display.fullscreen = defaultFullscreens();
    s.outputs.multiView = {defaultMultiView(), defaultMultiView()};
    s.recording.folder = storage;
    s.recording.recorders = {recorderSettings(true), recorderSettings(false)};
    s.external.outputs = std::vector<ExternalOutput>(4);
    s.external.outputs[0].videoStreaming = true;
    s.audioOutputs.master.device = "default";
    s.audioOutputs.headphones.device = "default";
    s.tally.arduino = defaultArduinoTable();
    s.streaming.profiles = {defaultProfile()};
    s.multiCorder.folder = storage;
    return s;
}

void AppSettings::normalize(const std::string& documentsFolder)
{
    const std::string storage = storageFolder(documentsFolder);
    fillFullscreens(display);
    fixOutputSlots(outputs);
    fillMultiViews(outputs);
    migrateDeinterlacing(decoders);
    migrateFullscreenLevels(display);
    fillRecording(recording, storage);
    fixExternal(external);
    fillTally(tally);
    fixPorts(web);
    fillStreaming(streaming);
    // Only an empty folder is filled in; a stored one is kept without a look at whether it exists.
    if (multiCorder.folder.empty())
        multiCorder.folder = storage;
    fixLanguage(options);
}

MultiViewConfig defaultMultiView()
{
    MultiViewConfig config;
    for (int n = 1; n <= 8; ++n)
        config.slots.push_back({"Input", std::to_string(n)});
    return config;
}

RecorderSettings recorderSettings(bool enabled)
{
    RecorderSettings recorder;
    recorder.enabled = enabled;
    return recorder;
}

std::vector<ArduinoTally> defaultArduinoTable()
{
    return {std::begin(kArduinoTable), std::end(kArduinoTable)};
}

std::string qualityName(const StreamingQualitySettings& q)
{
    // All six values must match exactly; one different bit rate is enough to miss the row. The
    // spelled name then reads like "H264 1280x720 4000kbps main AAC 128kbps".
    for (const StreamingQualityPreset& row : streamingProfiles)
        if (row.codec == q.format && row.width == q.width && row.height == q.height &&
            row.videoKbps == q.videoKbps && row.audioKbps == q.audioKbps && row.profile == q.profile)
            return std::string(row.name);
    return q.format + " " + std::to_string(q.width) + "x" + std::to_string(q.height) + " " +
           std::to_string(q.videoKbps) + "kbps " + q.profile + " AAC " + std::to_string(q.audioKbps) + "kbps";
}

}  // namespace kvn
