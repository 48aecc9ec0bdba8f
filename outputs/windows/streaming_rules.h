#pragma once
// The decisions of the Streaming Settings window as pure functions over a
// streaming profile: bringing profiles to five slots, which quality a slot
// uses and what it sends, when a slot can start, and the status texts of
// its row and of the summary line.
#include "model/outputs_status.h"
#include "model/streaming_settings.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct OutputSessionInfo;

inline constexpr int kStreamSlots = 5;

// The opening steps: one "Default" profile when there is none; the
// `selected` profile (clamped) takes the show's destinations; every
// profile gets exactly five slots, and a slot without a destination name
// becomes the default of its place. Returns the clamped index.
int normaliseProfiles(std::vector<StreamingProfile>& profiles, int selected,
                      const std::vector<StreamingDestination>& showDestinations);

// The preset server of the slot's destination; empty when it has none.
std::string presetUrl(const StreamingDestination& destination);
// Its own server, else the preset one.
std::string serverOf(const StreamingDestination& destination);
// "None" never; "LiveLAN" and "Stream 1 Multi-Bitrate" always; others with a server.
bool isStreamReady(const StreamingDestination& destination);

// Slot i (from 0) shares Stream 1's quality.
bool followsStream1(const StreamingProfile& profile, int slot);
// Its quality record (Stream 1's when it follows it): entry of `qualities`,
// else the profile quality.
StreamingQualitySettings effectiveQuality(const StreamingProfile& profile, int slot);
// The quality name the slot shows.
std::string shownQualityName(const StreamingProfile& profile, int slot);

// What the slot sends: a named preset's size and rates, a vertical crop
// of a landscape picture to its centre 9:16.
struct StreamFigures {
    int width = 0;
    int height = 0;
    int videoKbps = 0;
    int audioKbps = 0;
    bool vertical = false;
    std::string source;
};
StreamFigures streamFigures(const StreamingProfile& profile, int slot);

// kbit/s as Mbit/s: whole when a multiple of 1000, else one decimal.
QString mbpsText(int kbps);
// "0.5 seconds", "1 seconds" … "10 seconds".
const std::vector<std::string>& keyframeChoices();

// Row i's rich status text and, while on air, its tooltip (the text without
// tags); `reason` says why one that cannot connect does not.
struct RowStatus {
    QString text;
    QString tooltip;
};
RowStatus rowStatus(const StreamingProfile& profile, int slot, StreamLink link, const QString& reason,
                    const std::vector<OutputSessionInfo>& sessions, double nowMs);
// The summary line: the slots set up, those on air (connected), connecting
// and unable to connect, and the upload they need together.
QString streamsSummary(const StreamingProfile& profile, const std::vector<StreamLink>& links);

}  // namespace kvn
