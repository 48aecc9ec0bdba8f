/*
 * Picks payload types in passes over the section: the named codecs, then the extras, then the RTX
 * types that point at something already picked. Names are compared in lower case through
 * codecNameOf(), so the lists in a CodecChoice must be lower case too. Nothing is stored between
 * calls and the description is only read.
 */
#include "meetings/media/codec_choice.h"

#include "platform/rtc/h264_parameters.h"

#include <algorithm>
#include <cctype>

namespace kvn::telemost {

namespace {

bool among(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool takesH264(const rtc::Description::Media::RtpMap& map, CodecChoice::H264 modes)
{
    if (modes == CodecChoice::H264::Any || (modes == CodecChoice::H264::ModeOneOrBare && map.fmtps.empty()))
        return true;
    const std::optional<rtc::H264Parameters> parameters = rtc::readH264Parameters(map);
    // Parameters that cannot be read count as a refusal.
    return parameters && parameters->packetizationMode == 1;
}

}  // namespace

std::string codecNameOf(const rtc::Description::Media& media, int payloadType)
{
    const rtc::Description::Media::RtpMap* map = media.rtpMap(payloadType);
    if (!map)
        return {};
    std::string name = map->format;
    // The unsigned char matters: std::tolower is undefined for negative values, which a plain char
    // may hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

int rtxAssociation(const rtc::Description::Media& media, int payloadType)
{
    const rtc::Description::Media::RtpMap* map = media.rtpMap(payloadType);
    if (!map)
        return -1;
    for (const std::string& fmtp : map->fmtps) {
        std::string lowered = fmtp;
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        const size_t at = lowered.find("apt=");
        if (at == std::string::npos)
            continue;
        int repaired = -1;
        // "apt=96" gives 9, then 96. "apt=200" passes 127 at its third digit and returns -1, a
        // check that also keeps long numbers from overflowing. Without a digit the result stays
        // -1.
        for (size_t i = at + 4; i < lowered.size() && std::isdigit(static_cast<unsigned char>(lowered[i])); ++i) {
            repaired = (repaired < 0 ? 0 : repaired) * 10 + (lowered[i] - '0');
            if (repaired > 127)
                return -1;
        }
        return repaired;
    }
    return -1;
}

std::vector<int> chooseCodecs(const rtc::Description::Media& media, const CodecChoice& choice)
{
    std::vector<int> kept;
    for (const int type : media.payloadTypes()) {
        const rtc::Description::Media::RtpMap* map = media.rtpMap(type);
        const std::string name = codecNameOf(media, type);
        if (map && among(choice.codecs, name) && (name != "h264" || takesH264(*map, choice.h264)))
            kept.push_back(type);
    }
    // Cut before the extras are added, so firstOnly limits the main codecs alone.
    if (choice.firstOnly && kept.size() > 1)
        kept.resize(1);
    for (const int type : media.payloadTypes())
        if (among(choice.extras, codecNameOf(media, type)))
            kept.push_back(type);
    // A copy, because kept grows in the loop below; RTX types are matched only against codecs and
    // extras. With 96 kept, an RTX type with "apt=96" is taken and one with "apt=98" is not.
    const std::vector<int> primaries = kept;
    for (const int type : media.payloadTypes())
        if (codecNameOf(media, type) == "rtx" &&
            std::find(primaries.begin(), primaries.end(), rtxAssociation(media, type)) != primaries.end())
            kept.push_back(type);
    return kept;
}

}  // namespace kvn::telemost
