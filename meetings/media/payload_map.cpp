#include "meetings/media/payload_map.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace kvn::telemost {
namespace {

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Every fmtp text in lower case, each followed by ";".
std::string parameterText(const rtc::Description::Media::RtpMap& map)
{
    std::string text;
    for (const std::string& fmtp : map.fmtps)
        text += lowered(fmtp) + ";";
    return text;
}

// The header extensions the receivers keep: the send time and the mid.
const std::vector<std::string>& keptExtensions()
{
    static const std::vector<std::string> uris{"http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time",
                                               "urn:ietf:params:rtp-hdrext:sdes:mid"};
    return uris;
}

constexpr std::string_view kDroppedAttributes[] = {"rid:", "simulcast:", "msid:", "ssrc-group:"};

}  // namespace

PayloadMap choosePayloads(rtc::Description::Media& media, bool video)
{
    PayloadMap map;
    std::map<int, int> rtxCandidates;
    for (int type : media.payloadTypes()) {
        const rtc::Description::Media::RtpMap* rtpMap = media.rtpMap(type);
        if (!rtpMap)
            continue;
        const std::string name = lowered(rtpMap->format);
        const std::string parameters = parameterText(*rtpMap);
        if (video) {
            if (name == "vp8" || name == "vp9")
                map.codecs[type] = name;
            else if (name == "h264" && parameters.size() > 19 && parameters.find("packetization-mode=1") != std::string::npos)
                map.codecs[type] = name;
            else if (name == "rtx" && parameters.size() > 3) {
                const size_t at = parameters.find("apt=");
                if (at != std::string::npos)
                    rtxCandidates[type] = std::atoi(parameters.c_str() + at + 4);
            }
        } else if (name == "opus") {
            map.codecs[type] = name;
        }
    }
    for (const auto& [type, associated] : rtxCandidates)
        if (map.codecs.count(associated))
            map.rtx[type] = associated;

    for (int type : media.payloadTypes()) {
        if (!map.codecs.count(type) && !map.rtx.count(type)) {
            media.removeRtpMap(type);
            continue;
        }
        if (rtc::Description::Media::RtpMap* rtpMap = media.rtpMap(type))
            rtpMap->removeFeedback("transport-cc");
    }
    for (int id : media.extIds()) {
        const rtc::Description::Entry::ExtMap* ext = media.extMap(id);
        const auto& kept = keptExtensions();
        if (!ext || std::find(kept.begin(), kept.end(), ext->uri) == kept.end())
            media.removeExtMap(id);
    }
    for (const std::string& attribute : std::vector<std::string>(media.attributes()))
        for (std::string_view prefix : kDroppedAttributes)
            if (attribute.compare(0, prefix.size(), prefix) == 0)
                media.removeAttribute(attribute);
    media.clearSSRCs();
    media.setDirection(rtc::Description::Direction::RecvOnly);
    return map;
}

bool parseRtp(const uint8_t* data, size_t length, RtpInfo& out)
{
    if (!data || length < 12 || (data[0] >> 6) != 2)
        return false;
    out.marker = (data[1] & 0x80) != 0;
    out.payloadType = data[1] & 0x7F;
    out.sequence = uint16_t(data[2] << 8 | data[3]);
    out.timestamp = uint32_t(data[4]) << 24 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7];
    out.ssrc = uint32_t(data[8]) << 24 | uint32_t(data[9]) << 16 | uint32_t(data[10]) << 8 | data[11];
    size_t header = 12 + 4 * size_t(data[0] & 0x0F);
    if (data[0] & 0x10) {
        if (length < header + 4)
            return false;
        const size_t words = size_t(data[header + 2]) << 8 | data[header + 3];
        header += 4 + 4 * words;
    }
    if (data[0] & 0x20) {
        const size_t padding = data[length - 1];
        if (padding > length)
            return false;
        length -= padding;
    }
    if (length < header)
        return false;
    out.payload = data + header;
    out.payloadLength = length - header;
    out.headerLength = header;
    return true;
}

}  // namespace kvn::telemost
