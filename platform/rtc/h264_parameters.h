#pragma once
// H.264's format parameters (RFC 6184 section 8.1), the one reader of them:
// profile-level-id, packetization-mode and level-asymmetry-allowed read from
// an fmtp text; the answer to an offered payload type (section 8.2.2: the
// profile and the packetization mode as offered, the level no higher); and
// which offered payload type suits this side's sender, whose encoders make
// Constrained Baseline in packetization mode 1.
#include "platform/rtc/description.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvn::rtc {

// The profiles as RFC 6184's profile-level-id table tells them apart.
enum class H264Profile { ConstrainedBaseline, Baseline, Main, Extended, High, Other };

struct H264Parameters {
    // profile-level-id's three bytes; without one, Baseline at level 1 (42000a).
    std::uint8_t profileIdc = 0x42;
    std::uint8_t profileIop = 0x00;
    std::uint8_t levelIdc = 0x0a;
    bool hasProfileLevelId = false;
    int packetizationMode = 0;  // 0 when absent; 1 non-interleaved; 2 interleaved
    bool levelAsymmetryAllowed = false;

    H264Profile profile() const;
};

// The parameters of an fmtp text ("name=value" items split at ";", names in
// any case, spaces around items ignored); other parameters are passed over.
// nullopt when profile-level-id is not six hexadecimal digits or
// packetization-mode is not 0, 1 or 2.
std::optional<H264Parameters> readH264Parameters(std::string_view fmtp);
// The same of a payload type's fmtp texts taken together.
std::optional<H264Parameters> readH264Parameters(const Description::Media::RtpMap& map);

// The fmtp text, names in order: "level-asymmetry-allowed=1" when allowed,
// "packetization-mode=N" when not 0, "profile-level-id=xxxxxx" (lower case)
// when there was one; joined by ";".
std::string writeH264Parameters(const H264Parameters& parameters);

// The fmtp text an answer gives an offered H.264 payload type: the offered
// profile, level and packetization mode (this side takes any level the
// offerer sends), level-asymmetry-allowed when offered. nullopt when this
// side cannot take the payload type: unreadable, or packetization mode 2.
std::optional<std::string> answerH264(std::string_view offered);
std::optional<std::string> answerH264(const Description::Media::RtpMap& offered);
// Whether the payload type's codec is H.264 (the name in any case).
bool isH264(const Description::Media::RtpMap& map);

// How well this side's sender suits a payload type: packetization mode 1
// above mode 0, then Constrained Baseline, Baseline, Main, the rest. Higher
// is better; -1 for what it cannot send (mode 2).
int h264SendRank(const H264Parameters& parameters);
// Of (payload type, fmtp text) pairs, the payload type to send on: the
// highest rank, the earlier on a tie; unreadable ones are passed over. -1
// when none is left.
int bestH264(const std::vector<std::pair<int, std::string>>& offered);
// The same over a section's payload types whose codec is H.264.
int bestH264(const Description::Media& media);

}  // namespace kvn::rtc
