// The camera parameter catalogue, one row per parameter in protocol order
// (there is no group 9), and the lookup by name.
#include "devices/sdi/camera_control.h"

#include <cctype>

namespace kvn::sdi {

namespace {

// Keeps the camera parameters as a constant table and turns it, on first use, into the one
// CameraParam list that callers share. Row holds only pointers and ints, so the table can be
// constexpr, while cameraParams copies each row into std::string records. findCameraParam walks
// that list in table order and passes both the query and the keys through normalised, so row order
// settles which parameter wins when two share a key. The pointers it returns lead into the shared
// list.
struct Row {
    // A search key: findCameraParam compares it after lower-casing, so renaming a row changes what
    // users can type.
    const char* name;
    int group;
    const char* groupName;
    // Unique only within its group, since numbering restarts at 0 in each; "0.1" is AutoFocus and
    // "1.1" is SensorGain.
    int parameter;
    // Selects how encodeCameraCommand writes each value, so it has to agree with the ranges given
    // in the description.
    int dataType;
    // For a void row this separates a trigger (AutoFocus, 0) from a switch (OIS, 1). Language also
    // has 0, because a string command takes its data from the text argument and not from the
    // values.
    int count;
    // Shown text that is also a search key, so rewording it changes which queries match.
    const char* label;
    // Carried along for display only; the lookup does not search it.
    const char* description;
};

// Short aliases that keep each table row on one line. The enumerators convert implicitly to int,
// the type of Row::dataType.
constexpr int V = kCameraVoid, I8 = kCameraInt8, I16 = kCameraInt16, I32 = kCameraInt32, I64 = kCameraInt64,
              STR = kCameraString, F16 = kCameraFixed16;

// clang-format off
constexpr Row kRows[] = {
    {"Focus", 0, "Lens", 0, F16, 1, "Focus", "0.0 near … 1.0 far"},
    {"AutoFocus", 0, "Lens", 1, V, 0, "Instantaneous autofocus", "trigger"},
    {"Aperture", 0, "Lens", 2, F16, 1, "Aperture (f-stop)", "aperture value AV: f-number = sqrt(2^AV), -1 … 16"},
    {"Iris", 0, "Lens", 3, F16, 1, "Aperture (normalised)", "0.0 smallest … 1.0 largest"},
    {"IrisOrdinal", 0, "Lens", 4, I16, 1, "Aperture (ordinal)", "step 0 … n"},
    {"AutoIris", 0, "Lens", 5, V, 0, "Instantaneous auto aperture", "trigger"},
    {"OIS", 0, "Lens", 6, V, 1, "Optical image stabilisation", "1 on, 0 off"},
    {"ZoomMM", 0, "Lens", 7, I16, 1, "Absolute zoom (mm)", "focal length in mm"},
    {"Zoom", 0, "Lens", 8, F16, 1, "Absolute zoom (normalised)", "0.0 wide … 1.0 tele"},
    {"ZoomSpeed", 0, "Lens", 9, F16, 1, "Continuous zoom (speed)", "-1.0 wider fast, 0 stop, +1.0 tele fast"},
    {"VideoMode", 1, "Video", 0, I8, 5, "Video mode", "frame rate, M-rate, dimensions, interlaced, colour space"},
    {"SensorGain", 1, "Video", 1, I8, 1, "Gain (ISO steps)", "1 = 100 ISO, 2 = 200, 4 = 400, 8 = 800, 16 = 1600"},
    {"WhiteBalance", 1, "Video", 2, I16, 2, "Manual white balance", "colour temperature 2500-10000 K, tint -50…50"},
    {"AutoWhiteBalance", 1, "Video", 3, V, 0, "Set auto white balance", "trigger"},
    {"RestoreWhiteBalance", 1, "Video", 4, V, 0, "Restore auto white balance", "trigger"},
    {"Exposure", 1, "Video", 5, I32, 1, "Exposure (µs)", "1 … 42000"},
    {"ExposureOrdinal", 1, "Video", 6, I16, 1, "Exposure (ordinal)", "step 0 … n"},
    {"DynamicRange", 1, "Video", 7, I8, 1, "Dynamic range mode", "0 film, 1 video"},
    {"Sharpening", 1, "Video", 8, I8, 1, "Video sharpening level", "0 off, 1 low, 2 medium, 3 high"},
    {"RecordingFormat", 1, "Video", 9, I16, 5, "Recording format", "file fps, sensor fps, width, height, flags"},
    {"AutoExposureMode", 1, "Video", 10, I8, 1, "Auto exposure mode", "0 manual, 1 iris, 2 shutter, 3 iris + shutter, 4 shutter + iris"},
    {"ShutterAngle", 1, "Video", 11, I32, 1, "Shutter angle", "degrees × 100 (100 … 36000)"},
    {"ShutterSpeed", 1, "Video", 12, I32, 1, "Shutter speed", "1/n second (24 … 2000)"},
    {"Gain", 1, "Video", 13, I8, 1, "Gain (dB)", "-128 … 127 dB"},
    {"ISO", 1, "Video", 14, I32, 1, "ISO", "ISO value"},
    {"MicLevel", 2, "Audio", 0, F16, 1, "Mic level", "0.0 … 1.0"},
    {"HeadphoneLevel", 2, "Audio", 1, F16, 1, "Headphone level", "0.0 … 1.0"},
    {"HeadphoneProgramMix", 2, "Audio", 2, F16, 1, "Headphone program mix", "0.0 … 1.0"},
    {"SpeakerLevel", 2, "Audio", 3, F16, 1, "Speaker level", "0.0 … 1.0"},
    {"AudioInputType", 2, "Audio", 4, I8, 1, "Input type", "0 internal mic, 1 line, 2 low mic, 3 high mic"},
    {"AudioInputLevels", 2, "Audio", 5, F16, 2, "Input levels", "ch0, ch1: 0.0 … 1.0"},
    {"PhantomPower", 2, "Audio", 6, V, 1, "Phantom power", "1 on, 0 off"},
    {"OverlayEnables", 3, "Output", 0, I16, 1, "Overlay enables", "bit 0 status, bit 1 frame guides"},
    {"FrameGuidesStyle", 3, "Output", 1, I8, 1, "Frame guides style", "0 HDTV, 1 4:3, 2 2.4:1, 3 2.39:1, 4 2.35:1, 5 1.85:1, 6 thirds"},
    {"FrameGuidesOpacity", 3, "Output", 2, F16, 1, "Frame guides opacity", "0.1 … 1.0"},
    {"Overlays", 3, "Output", 3, I8, 4, "Overlays", "guides style, guide opacity %, safe area %, grid flags"},
    {"Brightness", 4, "Display", 0, F16, 1, "Brightness", "0.0 … 1.0"},
    {"DisplayOverlays", 4, "Display", 1, I16, 1, "Overlay enables", "0x4 zebra, 0x8 peaking"},
    {"ZebraLevel", 4, "Display", 2, F16, 1, "Zebra level", "0.0 … 1.0"},
    {"PeakingLevel", 4, "Display", 3, F16, 1, "Peaking level", "0.0 … 1.0"},
    {"ColorBars", 4, "Display", 4, I8, 1, "Colour bars display time", "0 off, 1-30 seconds"},
    {"FocusAssist", 4, "Display", 5, I8, 2, "Focus assist", "method (0 peak, 1 lines), line colour (0 red … 4 black)"},
    {"TallyBrightness", 5, "Tally", 0, F16, 1, "Tally brightness", "0.0 … 1.0"},
    {"FrontTallyBrightness", 5, "Tally", 1, F16, 1, "Front tally brightness", "0.0 … 1.0"},
    {"RearTallyBrightness", 5, "Tally", 2, F16, 1, "Rear tally brightness", "0.0 … 1.0"},
    {"ReferenceSource", 6, "Reference", 0, I8, 1, "Source", "0 internal, 1 program, 2 external"},
    {"ReferenceOffset", 6, "Reference", 1, I32, 1, "Offset", "± pixels"},
    {"RealTimeClock", 7, "Configuration", 0, I32, 2, "Real time clock", "BCD time HHMMSSFF, BCD date YYYYMMDD"},
    {"Language", 7, "Configuration", 1, STR, 0, "System language", "two-letter ISO 639-1 code"},
    {"Timezone", 7, "Configuration", 2, I32, 1, "Timezone", "minutes from UTC"},
    {"Location", 7, "Configuration", 3, I64, 2, "Location", "BCD latitude, longitude"},
    {"Lift", 8, "Color Correction", 0, F16, 4, "Lift adjust", "red, green, blue, luma: -2 … 2"},
    {"Gamma", 8, "Color Correction", 1, F16, 4, "Gamma adjust", "red, green, blue, luma: -4 … 4"},
    {"ColorGain", 8, "Color Correction", 2, F16, 4, "Gain adjust", "red, green, blue, luma: 0 … 16"},
    {"Offset", 8, "Color Correction", 3, F16, 4, "Offset adjust", "red, green, blue, luma: -8 … 8"},
    {"Contrast", 8, "Color Correction", 4, F16, 2, "Contrast adjust", "pivot 0 … 1, adjust 0 … 2"},
    {"LumaMix", 8, "Color Correction", 5, F16, 1, "Luma mix", "0.0 … 1.0"},
    {"ColorAdjust", 8, "Color Correction", 6, F16, 2, "Colour adjust", "hue -1 … 1, saturation 0 … 2"},
    {"ColorReset", 8, "Color Correction", 7, V, 0, "Correction reset default", "trigger"},
    {"Codec", 10, "Media", 0, I8, 2, "Codec", "basic codec, variant"},
    {"Transport", 10, "Media", 1, I8, 4, "Transport mode", "mode (0 preview, 1 play, 2 record), speed, flags, medium"},
    {"PanTilt", 11, "PTZ Control", 0, F16, 2, "Pan/tilt velocity", "pan -1 … 1, tilt -1 … 1"},
    {"PTZPreset", 11, "PTZ Control", 1, I8, 2, "Memory preset", "command (0 reset, 1 store, 2 recall), slot 0 … 5"},
};
// clang-format on

// Lower-cased bytes without spaces.
std::string normalised(std::string_view text)
{
    // Only the space character is dropped; tabs, hyphens, slashes and brackets stay and must
    // match. "Zoom MM" becomes "zoommm", which equals the normalised name ZoomMM.
    std::string out;
    out.reserve(text.size());
    // The cast to unsigned char is required: std::tolower is undefined for negative values other
    // than EOF, and UTF-8 bytes such as those of "µ" in a label can be negative as char.
    for (const char c : text) {
        if (c != ' ')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

// The returned reference stays valid until static destruction at program exit, and the list is
// const, so callers may keep it or pointers into it.
const std::vector<CameraParam>& cameraParams()
{
    // A function-local static is initialised by the first caller while concurrent callers wait.
    // The lambda lets the vector be filled row by row and still end up const.
    static const std::vector<CameraParam> params = [] {
        std::vector<CameraParam> out;
        out.reserve(std::size(kRows));
        // CameraParam is filled by position and its field order differs from Row's: parameter,
        // dataType and count come before groupName. A field added to either struct means checking
        // this order again.
        for (const Row& r : kRows)
            out.push_back({r.name, r.group, r.parameter, r.dataType, r.count, r.groupName, r.label, r.description});
        return out;
    }();
    return params;
}

// A linear scan that normalises the keys again on every call, which suits a table of this size and
// needs no index kept in step with the rows.
const CameraParam* findCameraParam(std::string_view name)
{
    const std::string asked = normalised(name);
    // The first match wins. "Overlay enables" is the label of both 3.0 and 4.1, so it finds
    // OverlayEnables; DisplayOverlays is reached by its name or as "4.1".
    for (const CameraParam& p : cameraParams()) {
        // Whole strings are compared, never prefixes, so "1.1" does not match 1.13. Spaces are
        // already gone from the query, so "1. 13" finds Gain, but "01.13" finds nothing.
        if (normalised(p.name) == asked || normalised(p.label) == asked ||
            std::to_string(p.group) + "." + std::to_string(p.parameter) == asked)
            return &p;
    }
    // An empty query, or one of spaces only, also ends here, because no row has an empty name or
    // label.
    return nullptr;
}

}  // namespace kvn::sdi
