#include "meetings/media/payload_map.h"

#include "meetings/media/codec_choice.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace kvn::telemost {
namespace {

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
    static const CodecChoice kVideo{.codecs = {"vp8", "vp9", "h264"}};
    static const CodecChoice kAudio{.codecs = {"opus"}};
    PayloadMap map;
    for (const int type : chooseCodecs(media, video ? kVideo : kAudio)) {
        if (const std::string name = codecNameOf(media, type); name == "rtx")
            map.rtx[type] = rtxAssociation(media, type);
        else
            map.codecs[type] = name;
    }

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
