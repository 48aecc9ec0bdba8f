#include "meetings/media/payload_map.h"

#include "platform/rtc/h264_parameters.h"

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

// H.264 the depacketizer takes: packetization mode 1 (single units, STAP-A, FU-A).
bool receivableH264(const rtc::Description::Media::RtpMap& map)
{
    const std::optional<rtc::H264Parameters> parameters = rtc::readH264Parameters(map);
    return parameters && parameters->packetizationMode == 1;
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
            else if (name == "h264" && receivableH264(*rtpMap))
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

bool parseRtp(const uint8_t* data, size_t length, RtpInfo& out) { return rtc::readRtp(data, length, out); }

}  // namespace kvn::telemost
