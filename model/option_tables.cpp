/*
 * Defines the shared choice tables and the small functions that look rows up in them. The arrays
 * are private here and reach other code as constant spans, so passing a table copies no rows. Text
 * lookups go through rowIndex, on which hasRow and optionChoices build, while categoryName goes by
 * index. Only the function groups can grow: they live in a vector that is filled from a constant
 * array on first use.
 */
#include "model/option_tables.h"

#include <algorithm>

namespace kvn {

namespace {

// Row 0 is also what optionChoices selects for an empty stored value, here "Normal"; the same
// holds for the first row of the other text tables.
constexpr std::string_view kAspectModes[] = {"Normal", "Widescreen", "Anamorphic"};
// Repeats the three rows above in the same places and adds "Source" as row 3, a text that
// kAspectModes does not have.
constexpr std::string_view kInputAspectModes[] = {"Normal", "Widescreen", "Anamorphic", "Source"};
// Width by height, smallest first, all of them 4:3: 208 x 3 / 4 = 156.
constexpr std::string_view kInputThumbnailSizes[] = {"208x156", "232x174", "240x180",
                                                     "288x216", "320x240", "400x300"};
// Not sorted: "Charcoal8" is row 4, away from "Charcoal7" in row 1.
constexpr std::string_view kThemeNames[] = {"Blue", "Charcoal7", "RichMahogany", "MDE", "Charcoal8"};
// The second row is not ASCII and is compared byte by byte, so a stored value matches only in the
// same encoding as this source text.
constexpr std::string_view kLanguages[] = {"English", "Русский"};
constexpr std::string_view kSafeAreaModes[] = {
    "None",   "SMPTE/EBU", "SMPTE/EBU with 4:3", "90% / 80%", "90% / 80% with 4:3", "GRID 3",
    "GRID 4", "GRID 8 16:9", "GRID 16",          "GRID 32",   "Square 1:1",         "Vertical 9:16"};
// The "+ Preview" row comes before its plain row in the first four pairs but after it in the last,
// so whether a mode has a preview can't be told from an odd or even row.
constexpr std::string_view kScopeModes[] = {"None",
                                            "Waveform RGB + Preview",
                                            "Waveform RGB",
                                            "Waveform Y + Preview",
                                            "Waveform Y",
                                            "Parade RGB + Preview",
                                            "Parade RGB",
                                            "Vectorscope + Preview",
                                            "Vectorscope",
                                            "Vectorscope + Waveform Y",
                                            "Vectorscope + Waveform Y + Preview"};
// Sorted by width, then by height: "1920x960" stands before "1920x1080", which plain text order
// would turn round.
constexpr std::string_view kOutputSizes[] = {
    "160x120",   "320x240",   "384x216",   "384x288",   "400x300",   "640x360",   "640x480",
    "720x405",   "720x480",   "720x486",   "720x576",   "768x432",   "768x576",   "800x600",
    "854x480",   "864x486",   "1024x576",  "1024x768",  "1280x720",  "1280x1024", "1440x900",
    "1440x1200", "1680x1050", "1920x960",  "1920x1080", "1920x1200", "1920x1440", "2048x1556",
    "2276x1280", "2560x1440", "3412x1920", "3840x1920", "3840x2160", "4096x2160", "7680x4320"};

// The length of this table sets the index range of categoryName: seven rows, so 0 to 6.
constexpr std::string_view kDefaultCategoryNames[] = {"None",   "Red",  "Green", "Orange",
                                                      "Purple", "Aqua", "Blue"};
// Needs a row for each default name, in the same place: row 1 is "Red" and "#8B0000", row 5 "Aqua"
// and "#0087FF".
constexpr std::string_view kCategoryColours[] = {"#293038", "#8B0000", "#006400", "#FF8C00",
                                                 "#800080", "#0087FF", "#191970"};
// Shares texts with the mouse click actions but not their places: "Transition1" is row 3 here and
// row 11 there. Carry the text from one table to the other, not the row number.
constexpr std::string_view kGoActions[] = {"Preview",     "Cut",         "QuickPlay",
                                           "Transition1", "Transition2", "Transition3",
                                           "Transition4", "Shortcut",    "Nothing"};
constexpr std::string_view kMouseClickActions[] = {
    "Preview",  "Cut",      "QuickPlay",   "Overlay1",    "Overlay2",    "Overlay3",
    "Overlay4", "Overlay5", "Overlay6",    "Overlay7",    "Overlay8",    "Transition1",
    "Transition2", "Transition3", "Transition4", "Nothing"};
constexpr std::string_view kAddInputPages[] = {
    "Video",         "DVD",          "List",           "Camera",
    "NDI / OMT / Desktop Capture",   "Stream / SRT",   "Instant Replay",
    "Image Sequence / Stinger",      "Video Delay",    "Image",
    "Photos",        "PowerPoint",   "Colour",         "Audio",
    "Audio Input",   "Title",        "Virtual Set",    "Web Browser",
    "Video Call",    "Zoom",         "Telestrator"};
// Compare whole names: "OnZoomActiveSpeaker" is also the beginning of two longer rows.
constexpr std::string_view kTriggerNames[] = {
    "OnCompletion",         "OnTransitionIn",       "OnTransitionOut",
    "OnOverlayIn",          "OnOverlayOut",         "OnAudioMeterDB6",
    "OnAudioMeterDB12",     "OnAudioMeterDB18",     "OnCountdownCompleted",
    "OnCountdownTime",      "OnCountdownRemaining", "OnCallConnected",
    "OnCallDisconnected",   "OnZoomActiveSpeaker",  "OnZoomActiveSpeakerWhileInOutput",
    "OnZoomActiveSpeakerSelf", "OnPlaybackTime",    "OnPlaybackRemaining",
    "OnReplayEventsCompleted"};

// "Cut" is row 19 of 20; a new effect has to go before it to keep it last.
constexpr std::string_view kTransitionEffects[] = {
    "Fade",         "Zoom",          "Wipe",         "Slide",               "Fly",
    "CrossZoom",    "FlyRotate",     "Cube",         "CubeZoom",            "VerticalWipe",
    "VerticalSlide", "Merge",        "WipeReverse",  "SlideReverse",        "VerticalWipeReverse",
    "VerticalSlideReverse", "BarnDoor", "RollerDoor", "AlphaFade",          "Cut"};

// Rows 0 to 7 name one mix each; the groups begin at row 8 with "MA".
constexpr std::string_view kAudioSourceChoices[] = {
    "Master", "BusA", "BusB",     "BusC", "BusD", "BusE", "BusF", "BusG", "MA",
    "MAB",    "MABC", "MABCDEFG", "AB",   "CD",   "ABCD", "DE",   "FG",   "DEFG"};

// These are the stored texts. What the recording window shows can differ, as ownFormatName
// rewrites it, so a displayed name must not be looked up here.
constexpr std::string_view kRecordingFormats[] = {"AVI", "WMV", "WMV Streaming", "MP4", "FFMPEG", "vMix AVI"};
constexpr std::string_view kAviCodecs[] = {"DV Video Encoder", "MJPEG Encoder DMO", "vMix Video Codec",
                                           "YUV 4:2:2 Uncompressed"};
constexpr std::string_view kFfmpegCodecs[] = {"MPEG-2",        "MP4 x264 AAC", "MP4 x264 AAC Superfast",
                                              "MP4 NVENC AAC", "ProRes",       "VC-3"};
constexpr std::string_view kFfmpegContainers[] = {"Transport Stream (ts)", "Program Stream (mpg)"};
// Rises from the lowest rate, while the audio table below falls from the highest: an empty stored
// value selects "8M" here and "384k" there.
constexpr std::string_view kFfmpegVideoQualities[] = {"8M", "10M", "12M", "15M", "20M", "25M", "50M", "75M"};
constexpr std::string_view kFfmpegAudioQualities[] = {"384k", "192k", "128k", "64k"};
// Plain numbers, so rowIndex and optionChoices, which take tables of text, do not apply to it.
constexpr int kMp4BitratesMbps[] = {1, 2, 3, 4, 5, 6, 8, 12, 16, 20, 25, 28, 32, 48, 50, 75};
constexpr std::string_view kEncoderProfiles[] = {"H264Baseline", "H264Main", "H264High", "HEVCMain"};
constexpr int kRecordingAudioBitratesKbps[] = {96, 128, 160, 192, 384, 512};
// Text because of the "None" row, which a reader has to handle before it converts the value to a
// number.
constexpr std::string_view kNewFileMinutes[] = {"None", "1", "5", "10", "15", "20", "30", "60"};

constexpr std::string_view kShortcutButtonStyles[] = {"Default", "Colour", "Image", "Thumbnail"};
// The decoders' blocked list offers these names (filters of the other
// program's presets; this program decodes with FFmpeg).
constexpr std::string_view kDirectShowFilterNames[] = {
    "AC3 Parser Filter", "ACM Wrapper", "AVI Decompressor", "AVI Draw", "AVI Mux", "AVI Splitter",
    "AVI/WAV File Source", "BDA MPEG2 Transport Information Filter", "Closed Captions Analysis Filter",
    "Color Space Converter", "DV Muxer", "DV Splitter", "DV Video Decoder", "DVD Navigator",
    "Enhanced Video Renderer", "File Source (Async.)", "File Source (URL)", "File stream renderer", "File writer",
    "Infinite Pin Tee Filter", "Internal Script Command Renderer", "Line 21 Decoder", "Line 21 Decoder 2",
    "Matroska Muxer", "Microsoft DTV-DVD Audio Decoder", "Microsoft DTV-DVD Video Decoder",
    "Microsoft MPEG-2 Audio Encoder", "Microsoft MPEG-2 Video Encoder", "MJPEG Decompressor", "MPEG Audio Decoder",
    "MPEG Video Decoder", "MPEG-2 Demultiplexer", "MPEG-2 Splitter", "Null Renderer", "Overlay Mixer",
    "Overlay Mixer2", "SAMI (CC) Parser", "Sample Grabber", "Smart Tee", "Video Mixing Renderer 9",
    "Video Renderer", "WAVE Parser", "WM ASF Reader", "WM ASF Writer",
};

// Seventeen rows, so the first group added by addFunctionGroup gets row 17.
constexpr std::string_view kInitialFunctionGroups[] = {
    "All",     "General",   "Audio",  "Transition", "Output", "Title", "Input",       "Overlay", "PlayList",
    "Scripting", "Replay",  "NDI",    "OMT",        "PTZ",    "Preset", "DataSources", "Browser"};

std::vector<std::string>& functionGroupRows()
{
    // A function-local static is built on the first call, so a caller finds the initial groups in
    // place however early it runs. The language guards that construction against other threads,
    // but not the later changes to the vector.
    static std::vector<std::string> rows(std::begin(kInitialFunctionGroups), std::end(kInitialFunctionGroups));
    return rows;
}


// The Add Input pages.
constexpr std::string_view kAudioFileExts[] = {"mp3", "wav", "m4a", "aac", "flac", "ogg", "opus", "wma", "aiff"};
// Lookups are exact, so both spellings of a type are listed (jpg and jpeg, tif and tiff), and a
// caller has to lower the case and strip the dot first: ".JPG" is not found, "jpg" is.
constexpr std::string_view kImageFileExts[] = {"png", "jpg", "jpeg", "bmp", "gif", "webp", "tif", "tiff", "tga"};
// No extension stands in two of the three tables, so the order in which a reader tries them does
// not matter.
constexpr std::string_view kVideoFileExts[] = {"mp4", "mov", "m4v", "webm", "mkv", "avi",  "mpg", "mpeg",
                                               "ts",  "mts", "m2ts", "wmv", "flv", "mxf", "ogv", "3gp"};
// Not a subset of the output sizes: "960x540", "1280x960" and "1600x900" are found only here.
constexpr std::string_view kCaptureResolutions[] = {"640x360",   "640x480",   "720x480",   "720x576",
                                                    "800x600",   "960x540",   "1024x576",  "1024x768",
                                                    "1280x720",  "1280x960",  "1280x1024", "1600x900",
                                                    "1920x1080", "2560x1440", "3840x2160", "4096x2160"};
constexpr std::string_view kCapturePixelFormats[] = {"Default", "UYVY",  "YUY2",   "HDYC",  "H264",
                                                     "H264 Low Latency", "YV12", "NV12", "ARGB32",
                                                     "RGB32",   "RGB24", "I420",   "MJPG"};
constexpr std::string_view kStreamTypes[] = {"RTSP over UDP",
                                             "RTSP over TCP",
                                             "Transport Stream over UDP",
                                             "Transport Stream over TCP",
                                             "Transport Stream over TCP Pull",
                                             "VLC (RTMP,UDP,RTP,RTSP,TS)",
                                             "SRT (Caller)",
                                             "SRT (Listener)",
                                             "SRT (Rendezvous)"};
// With "All" as row 0, the row number equals the track number: "Track 3" is row 3.
constexpr std::string_view kAudioTrackChoices[] = {"All",     "Track 1", "Track 2", "Track 3", "Track 4",
                                                   "Track 5", "Track 6", "Track 7", "Track 8"};
// Camera numbers are one above their rows: "Camera1" is row 0 and "Camera16" row 15, followed by
// "Master" at 16 and "Follow" at 17.
constexpr std::string_view kReplayCameraNames[] = {
    "Camera1",  "Camera2",  "Camera3",  "Camera4",  "Camera5",  "Camera6",  "Camera7", "Camera8",  "Camera9",
    "Camera10", "Camera11", "Camera12", "Camera13", "Camera14", "Camera15", "Camera16", "Master", "Follow"};

}  // namespace

// constinit makes the build fail if a table would need code at start-up, so other files' static
// initialisers can read these. The spans point at the arrays above, which last as long as the
// program.
constinit const OptionTable aspectModes{kAspectModes};
constinit const OptionTable inputAspectModes{kInputAspectModes};
constinit const OptionTable inputThumbnailSizes{kInputThumbnailSizes};
constinit const OptionTable themeNames{kThemeNames};
constinit const OptionTable languages{kLanguages};
constinit const OptionTable safeAreaModes{kSafeAreaModes};
constinit const OptionTable scopeModes{kScopeModes};
constinit const OptionTable outputSizes{kOutputSizes};
constinit const OptionTable defaultCategoryNames{kDefaultCategoryNames};
constinit const OptionTable categoryColours{kCategoryColours};
constinit const OptionTable goActions{kGoActions};
constinit const OptionTable mouseClickActions{kMouseClickActions};
constinit const OptionTable addInputPages{kAddInputPages};
constinit const OptionTable triggerNames{kTriggerNames};
constinit const OptionTable transitionEffects{kTransitionEffects};
constinit const OptionTable audioSourceChoices{kAudioSourceChoices};
constinit const OptionTable recordingFormats{kRecordingFormats};
constinit const OptionTable aviCodecs{kAviCodecs};
constinit const OptionTable ffmpegCodecs{kFfmpegCodecs};
constinit const OptionTable ffmpegContainers{kFfmpegContainers};
constinit const OptionTable ffmpegVideoQualities{kFfmpegVideoQualities};
constinit const OptionTable ffmpegAudioQualities{kFfmpegAudioQualities};
constinit const std::span<const int> mp4BitratesMbps{kMp4BitratesMbps};
constinit const OptionTable encoderProfiles{kEncoderProfiles};
constinit const std::span<const int> recordingAudioBitratesKbps{kRecordingAudioBitratesKbps};
constinit const OptionTable newFileMinutes{kNewFileMinutes};
constinit const OptionTable shortcutButtonStyles{kShortcutButtonStyles};
constinit const OptionTable audioFileExts{kAudioFileExts};
constinit const OptionTable imageFileExts{kImageFileExts};
constinit const OptionTable videoFileExts{kVideoFileExts};
constinit const OptionTable captureResolutions{kCaptureResolutions};
constinit const OptionTable capturePixelFormats{kCapturePixelFormats};
constinit const OptionTable streamTypes{kStreamTypes};
constinit const OptionTable audioTrackChoices{kAudioTrackChoices};
constinit const OptionTable replayCameraNames{kReplayCameraNames};
constinit const OptionTable directShowFilterNames{kDirectShowFilterNames};

bool hasRow(OptionTable table, std::string_view row) { return rowIndex(table, row) >= 0; }

int rowIndex(OptionTable table, std::string_view row)
{
    // A linear search for the first equal row. In aspectModes "Anamorphic" gives 2, while
    // "anamorphic" and "Source" give -1.
    const auto it = std::find(table.begin(), table.end(), row);
    return it == table.end() ? -1 : int(it - table.begin());
}

OptionChoices optionChoices(OptionTable table, std::string_view stored)
{
    OptionChoices choices;
    choices.rows.assign(table.begin(), table.end());
    // Returns with `selected` still 0, so an unset value shows the first row and gets no blank
    // extra row.
    if (stored.empty())
        return choices;
    choices.selected = rowIndex(table, stored);
    if (choices.selected < 0) {
        // Takes the size before the row is appended, which is the index the new row will have. A
        // stored "Cinema" against the three aspect modes gives selected 3 and a fourth row
        // "Cinema", so an unknown value from a file stays visible.
        choices.selected = int(choices.rows.size());
        choices.rows.emplace_back(stored);
    }
    return choices;
}

// Gives the live vector, not a copy: a later addFunctionGroup may move its rows, so keep no
// iterator or row reference across one.
const std::vector<std::string>& functionGroups() { return functionGroupRows(); }

void addFunctionGroup(const std::string& group)
{
    auto& rows = functionGroupRows();
    // Equality is exact: adding "Audio" again changes nothing, but "audio" would become a row of
    // its own.
    if (std::find(rows.begin(), rows.end(), group) == rows.end())
        rows.push_back(group);
}

std::string ownFormatName(std::string_view text)
{
    constexpr std::string_view from = "vMix";
    std::string out;
    size_t start = 0;
    // Copies the text between matches and puts the new name in place of each match. The search
    // goes on after the match in `text`, so inserted names are not scanned again. For the last
    // recording format the match is at 0, `start` becomes 4, and the remaining " AVI" is added
    // after the loop. Text without a match comes back unchanged.
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        out.append(text.substr(start, at - start)).append("Kavren");
        start = at + from.size();
    }
    return out.append(text.substr(start));
}

std::string categoryName(const std::vector<std::string>& names, int index)
{
    // Checked against the default table, not `names`, so entries of `names` past index 6 are not
    // used, and a negative index is gone before the size_t casts below.
    if (index < 0 || index >= int(defaultCategoryNames.size()))
        return {};
    // `names` may be shorter than the table: with {"None", "Guests"}, index 1 gives "Guests" and
    // index 5 falls through to "Aqua". An entry that is present but empty is returned empty, not
    // replaced by the default.
    if (index < int(names.size()))
        return names[size_t(index)];
    return std::string(defaultCategoryNames[size_t(index)]);
}

}  // namespace kvn
