#pragma once
// The fixed streaming vocabularies: named encoder qualities of streams and of
// the SRT output, destination kinds, platform buttons with their help texts,
// default server addresses and the simple bandwidth levels.
#include "model/option_tables.h"

#include <span>
#include <string>
#include <string_view>

namespace kvn {

// One named encoder setting; a stream's "quality" stores the name.
struct StreamingQualityPreset {
    std::string_view name;
    std::string_view codec;  // "H264" or "HEVC"
    int width;
    int height;  // portrait when width < height
    int videoKbps;
    int audioKbps;
    std::string_view profile;  // "Baseline", "Main" or "High"
};
using QualityPresetTable = std::span<const StreamingQualityPreset>;

// The stream quality choices (29 rows).
extern const QualityPresetTable streamingProfiles;
// The "Quality" choices of an output's SRT settings (13 rows).
extern const QualityPresetTable outputQualityPresets;
// The first row named exactly `name`, or null.
const StreamingQualityPreset* findQualityPreset(QualityPresetTable table, std::string_view name);

// The stored texts of a stream's "destination" (29 rows).
extern const OptionTable streamDestinationKinds;

// A quick-choice button of the streaming window.
struct StreamPlatform {
    std::string_view label;
    std::string_view kind;
    std::string_view serverHint;  // may be empty
    std::string_view keyHint;     // may be empty
};
extern const std::span<const StreamPlatform> streamPlatforms;

// A simple quality choice of the streaming window.
struct BandwidthLevel {
    std::string_view level;
    std::string_view quality;          // landscape row of streamingProfiles
    std::string_view verticalQuality;  // 9:16 row; empty when none
    std::string_view connection;       // shown after "For "
};
extern const std::span<const BandwidthLevel> bandwidthLevels;

// The fixed ingest address of a destination kind; empty for kinds without one.
std::string defaultServerUrl(std::string_view kind);

// Whole Mbit/s of upload a stream of these rates needs (1.5 times, rounded up).
int requiredUploadMbps(int videoKbps, int audioKbps);

// The streaming window's help line for a destination kind (empty without a
// platform button of that kind) and its server field's placeholder.
std::string streamHelpLine(std::string_view kind);
std::string serverPlaceholder(std::string_view kind);

// The first level whose quality or vertical quality is `quality`, or null.
const BandwidthLevel* bandwidthLevelOf(std::string_view quality);
// The quality a stream of quality `current` takes when it is switched to
// vertical (or landscape); empty when it keeps `current`.
std::string_view orientedQuality(std::string_view current, bool vertical);

}  // namespace kvn
