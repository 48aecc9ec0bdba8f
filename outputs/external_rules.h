#pragma once
// The External output's pure rules: picture size, rate, port, labels and
// audio source of External n+1's MPEG-TS feed.
#include "outputs/recording_profile.h"

#include <string>

namespace kvn {

struct AppSettings;
struct ExternalOutput;
struct StreamingQualitySettings;

// With `useStreaming` the streaming quality's size rounded down to even,
// else the entry's own size (1280x720 when it does not parse).
PictureSize externalPictureSize(const ExternalOutput& external, const StreamingQualitySettings& quality);
// With `useStreaming` the production's rate, else the entry's own.
RateFraction externalRate(const ExternalOutput& external, const std::string& productionRate);
// The local MPEG-TS port of External n+1.
int externalPort(int n);
// "External Output" / "External 2" … as the feed is named; the renderers use "External" for n = 0.
std::string externalFeedLabel(int n);
std::string externalRendererLabel(int n);
// The entry's `audioChannels`; "Output" or empty: Output n+1's; empty too: "Master".
std::string externalOutputSource(const AppSettings& settings, int n);

}  // namespace kvn
