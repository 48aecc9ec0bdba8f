/*
 * Turns H.264 fmtp text into H264Parameters and back, and uses the result to answer an offer or to
 * choose a payload type to send on. Text flows through readH264Parameters, whose value feeds
 * writeH264Parameters for an answer and h264SendRank for a choice. The overloads taking an RtpMap
 * or a Media first join or collect the fmtp texts, then pass them to the text versions, so parsing
 * happens in one place. No state is kept between calls.
 */
#include "platform/rtc/h264_parameters.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace kvn::rtc {
namespace {

// The result is a view into the same characters, so it lasts only as long as the caller's text.
// Text of blanks alone ends up empty.
std::string_view withoutSpaces(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, hence the cast
               // before a plain char goes in.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// All three bytes are decoded before `out` is touched, so a bad digit leaves the defaults whole.
// "42e01f" gives 0x42, 0xe0 and 0x1f.
bool readProfileLevelId(std::string_view value, H264Parameters& out)
{
    if (value.size() != 6)
        return false;
    std::uint8_t bytes[3];
    for (int i = 0; i < 3; ++i) {
        const int high = hexDigit(value[2 * i]), low = hexDigit(value[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = std::uint8_t(high << 4 | low);
    }
    out.profileIdc = bytes[0];
    out.profileIop = bytes[1];
    out.levelIdc = bytes[2];
    out.hasProfileLevelId = true;
    return true;
}

// A payload type's fmtp texts taken as one.
std::string joinedFmtp(const Description::Media::RtpMap& map)
{
    // The ";" after each text keeps the last item of one from running into the first of the next:
    // "a=1" and "b=2" become "a=1;b=2;".
    std::string joined;
    for (const std::string& fmtp : map.fmtps)
        joined += fmtp + ';';
    return joined;
}

constexpr char kHexDigits[] = "0123456789abcdef";

void putHex(std::string& out, std::uint8_t byte)
{
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0f];
}

}  // namespace

// The same idc can mean different profiles by its flags: 42e01f has set1 and is Constrained
// Baseline, 42001f has neither flag and is Baseline.
H264Profile H264Parameters::profile() const
{
    // constraint_set0_flag and constraint_set1_flag are profile-iop's top bits.
    const bool set0 = profileIop & 0x80, set1 = profileIop & 0x40;
    switch (profileIdc) {
    case 0x42:
        return set1 ? H264Profile::ConstrainedBaseline : H264Profile::Baseline;
    case 0x4d:
        return set0 ? H264Profile::ConstrainedBaseline : H264Profile::Main;
    case 0x58:
        // Extended with set0 alone counts as Baseline; set1 without set0 leaves it Extended.
        return set0 && set1 ? H264Profile::ConstrainedBaseline : set0 ? H264Profile::Baseline : H264Profile::Extended;
    case 0x64:
        return H264Profile::High;
    default:
        return H264Profile::Other;
    }
}

std::optional<H264Parameters> readH264Parameters(std::string_view fmtp)
{
    H264Parameters out;
    bool sawProfile = false, sawMode = false, sawAsymmetry = false;
    while (!fmtp.empty()) {
        // Without a further ";" find gives npos, which the min turns into the rest of the text;
        // the second min keeps the removal within bounds for that last item.
        const size_t end = std::min(fmtp.find(';'), fmtp.size());
        const std::string_view item = withoutSpaces(fmtp.substr(0, end));
        fmtp.remove_prefix(std::min(end + 1, fmtp.size()));
        const size_t equals = item.find('=');
        // An item without "=" is skipped and does not make the whole text unreadable.
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = withoutSpaces(item.substr(0, equals));
        const std::string_view value = withoutSpaces(item.substr(equals + 1));
        // The first of a repeated name counts.
        if (sameName(name, "profile-level-id") && !std::exchange(sawProfile, true)) {
            if (!readProfileLevelId(value, out))
                return std::nullopt;
        } else if (sameName(name, "packetization-mode") && !std::exchange(sawMode, true)) {
            // A single character is required, so "01" or an empty value is refused like "3".
            if (value.size() != 1 || value[0] < '0' || value[0] > '2')
                return std::nullopt;
            out.packetizationMode = value[0] - '0';
        } else if (sameName(name, "level-asymmetry-allowed") && !std::exchange(sawAsymmetry, true)) {
            // A value other than "1" reads as not allowed; unlike the two parameters above, it
            // does not reject the text.
            out.levelAsymmetryAllowed = value == "1";
        }
    }
    return out;
}

std::optional<H264Parameters> readH264Parameters(const Description::Media::RtpMap& map)
{
    return readH264Parameters(joinedFmtp(map));
}

// Defaults are left out, so parameters read from an empty text are written as an empty text.
std::string writeH264Parameters(const H264Parameters& parameters)
{
    std::string out;
    const auto add = [&out](const std::string& item) { out += (out.empty() ? "" : ";") + item; };
    if (parameters.levelAsymmetryAllowed)
        add("level-asymmetry-allowed=1");
    if (parameters.packetizationMode != 0)
        add("packetization-mode=" + std::to_string(parameters.packetizationMode));
    if (parameters.hasProfileLevelId) {
        std::string id = "profile-level-id=";
        putHex(id, parameters.profileIdc);
        putHex(id, parameters.profileIop);
        putHex(id, parameters.levelIdc);
        add(id);
    }
    return out;
}

// The answer is rebuilt from the parsed values, which drops unknown parameters and evens out case
// and order: "profile-level-id=42E01F; packetization-mode=1" becomes
// "packetization-mode=1;profile-level-id=42e01f". An empty offer gives an empty answer, which is
// not nullopt.
std::optional<std::string> answerH264(std::string_view offered)
{
    const std::optional<H264Parameters> parameters = readH264Parameters(offered);
    if (!parameters || parameters->packetizationMode == 2)
        return std::nullopt;
    return writeH264Parameters(*parameters);
}

std::optional<std::string> answerH264(const Description::Media::RtpMap& offered)
{
    return answerH264(joinedFmtp(offered));
}

bool isH264(const Description::Media::RtpMap& map) { return sameName(map.format, "h264"); }

int h264SendRank(const H264Parameters& parameters)
{
    if (parameters.packetizationMode == 2)
        return -1;
    // The step of 10 exceeds the largest profile score of 4, so mode 1 wins whatever the profile:
    // High in mode 1 ranks 11, Constrained Baseline in mode 0 ranks 4.
    int rank = parameters.packetizationMode == 1 ? 10 : 0;
    switch (parameters.profile()) {
    case H264Profile::ConstrainedBaseline:
        return rank + 4;
    case H264Profile::Baseline:
        return rank + 3;
    case H264Profile::Main:
        return rank + 2;
    default:
        return rank + 1;
    }
}

int bestH264(const std::vector<std::pair<int, std::string>>& offered)
{
    int best = -1, bestRank = -1;
    for (const auto& [payloadType, fmtp] : offered) {
        const std::optional<H264Parameters> parameters = readH264Parameters(fmtp);
        if (!parameters)
            continue;
        // Strictly greater keeps the earlier of equals, and since bestRank starts at -1 a mode 2
        // entry cannot be chosen. An empty text ranks 3, so it loses to mode 1 with 42e01f at 14.
        if (const int rank = h264SendRank(*parameters); rank > bestRank) {
            best = payloadType;
            bestRank = rank;
        }
    }
    return best;
}

int bestH264(const Description::Media& media)
{
    std::vector<std::pair<int, std::string>> offered;
    for (const int payloadType : media.payloadTypes()) {
        const auto* map = media.rtpMap(payloadType);
        // Payload types without an rtpmap or with another codec are left out here; order is kept
        // because it decides ties.
        if (!map || !isH264(*map))
            continue;
        offered.emplace_back(payloadType, joinedFmtp(*map));
    }
    return bestH264(offered);
}

}  // namespace kvn::rtc
