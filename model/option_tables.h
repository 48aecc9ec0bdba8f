#pragma once
// The closed sets of choices that windows, settings and functions share.
// Files store the chosen row's text, so rows and their order are part of the
// file formats. Every table is constant from before main on, except
// functionGroups, which the function catalogue extends at module init.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

using OptionTable = std::span<const std::string_view>;

// Exact, case-sensitive row lookups.
bool hasRow(OptionTable table, std::string_view row);
int rowIndex(OptionTable table, std::string_view row);  // -1 when absent

// What a choice list shows for a stored value: every row in order, plus the
// stored value as a last extra row when it is none of them (and not empty);
// `selected` is the stored value's row, the first row for an empty value.
struct OptionChoices {
    std::vector<std::string> rows;
    int selected = 0;
};
OptionChoices optionChoices(OptionTable table, std::string_view stored);

// Display and monitors.
extern const OptionTable aspectModes;
extern const OptionTable inputThumbnailSizes;
extern const OptionTable themeNames;
extern const OptionTable languages;
extern const OptionTable safeAreaModes;
extern const OptionTable scopeModes;
extern const OptionTable outputSizes;

// Inputs. The two category tables are aligned by index (0 = no category).
extern const OptionTable inputAspectModes;  // an input's own aspect: the output's three, or its source's
extern const OptionTable defaultCategoryNames;
extern const OptionTable categoryColours;
extern const OptionTable goActions;
extern const OptionTable mouseClickActions;
extern const OptionTable addInputPages;
extern const OptionTable triggerNames;

// Transitions ("Cut" is the last row).
extern const OptionTable transitionEffects;

// Audio: single mixes, then groups carried as consecutive stereo pairs.
extern const OptionTable audioSourceChoices;

// Recording.
extern const OptionTable recordingFormats;
extern const OptionTable aviCodecs;
extern const OptionTable ffmpegCodecs;
extern const OptionTable ffmpegContainers;
extern const OptionTable ffmpegVideoQualities;
extern const OptionTable ffmpegAudioQualities;
extern const std::span<const int> mp4BitratesMbps;
extern const OptionTable encoderProfiles;
extern const std::span<const int> recordingAudioBitratesKbps;
extern const OptionTable newFileMinutes;

// Shortcuts and functions.
extern const OptionTable shortcutButtonStyles;

// The Add Input pages: file extensions (lower case, no dot) and the pages'
// choices (model/input_select_rules.h reads the extensions and stream types).
extern const OptionTable audioFileExts;
extern const OptionTable imageFileExts;
extern const OptionTable videoFileExts;
extern const OptionTable captureResolutions;
extern const OptionTable capturePixelFormats;
extern const OptionTable streamTypes;
extern const OptionTable audioTrackChoices;
extern const OptionTable replayCameraNames;  // "Camera1" … "Camera16", "Master", "Follow"
// Decoders: the filter names the blocked-filter list offers.
extern const OptionTable directShowFilterNames;

// The function picker's groups: "All" and the built-in groups, then every
// group the function catalogue registered, in registration order.
const std::vector<std::string>& functionGroups();
// Appends `group` unless a row equals it. GUI thread, during module init only.
void addFunctionGroup(const std::string& group);

// How the recording window shows a stored format or codec: every "vMix"
// becomes "Kavren".
std::string ownFormatName(std::string_view text);

// The name shown for colour category `index`: the show's own name for it when
// `names` has that entry, else the default name; empty outside 0 to 6.
std::string categoryName(const std::vector<std::string>& names, int index);

}  // namespace kvn
