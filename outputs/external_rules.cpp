/*
 * Turns the settings of External n+1 into the values its feed needs, with a fallback wherever an
 * entry is missing or empty. The functions keep no state, and n counts from 0.
 */
#include "outputs/external_rules.h"
#include "model/app_settings.h"
#include "model/output_settings.h"
#include "model/streaming_settings.h"
#include "model/video_formats.h"

namespace kvn {

PictureSize externalPictureSize(const ExternalOutput& external, const StreamingQualitySettings& quality)
{
    // Integer division drops the odd pixel: 1281 gives 640 * 2 = 1280.
    if (external.useStreaming)
        return {quality.width / 2 * 2, quality.height / 2 * 2};
    return parseSize(external.size, 1280, 720);
}

RateFraction externalRate(const ExternalOutput& external, const std::string& productionRate)
{
    return rateFraction(videoFormatRate(external.useStreaming ? productionRate : external.frameRate));
}

int externalPort(int n) { return 5000 + n; }

std::string externalFeedLabel(int n) { return n == 0 ? "External Output" : "External " + std::to_string(n + 1); }

std::string externalRendererLabel(int n) { return n == 0 ? "External" : "External " + std::to_string(n + 1); }

std::string externalOutputSource(const AppSettings& settings, int n)
{
    const auto& externals = settings.external.outputs;
    // An index outside the list reads as empty and so falls through to the Output slot: with
    // "Output" here and no slot n, the result is "Master".
    std::string source = n >= 0 && std::size_t(n) < externals.size() ? externals[std::size_t(n)].audioChannels : "";
    if (source.empty() || source == "Output") {
        const auto& slots = settings.outputs.slots;
        source = n >= 0 && std::size_t(n) < slots.size() ? slots[std::size_t(n)].audioChannels : "";
    }
    return source.empty() ? "Master" : source;
}

}  // namespace kvn
