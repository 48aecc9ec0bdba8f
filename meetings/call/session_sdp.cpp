#include "meetings/call/session_sdp.h"

#include "platform/rtc/h264_parameters.h"

#include <algorithm>
#include <cctype>

namespace kvn::call {

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

constexpr const char* kKeptExtensions[] = {
    "urn:ietf:params:rtp-hdrext:sdes:mid",
    "urn:ietf:params:rtp-hdrext:ssrc-audio-level",
    "urn:ietf:params:rtp-hdrext:toffset",
};
constexpr const char* kAbsSendTimeEnd = "/rtp-hdrext/abs-send-time";
constexpr const char* kDroppedAttributes[] = {"rid:", "simulcast:", "msid:", "ssrc-group:"};

bool keptExtension(const std::string& uri)
{
    if (uri.ends_with(kAbsSendTimeEnd))
        return true;
    return std::any_of(std::begin(kKeptExtensions), std::end(kKeptExtensions),
                       [&](const char* kept) { return uri == kept; });
}

// Whether the m= line starting at `at` has the port 0.
bool rejectedSection(const std::string& sdp, std::size_t at)
{
    const std::size_t space = sdp.find(' ', at);
    return space < sdp.find('\n', at) && sdp.compare(space, 3, " 0 ") == 0;
}

}  // namespace

int pickH264(const rtc::Description::Media& media) { return rtc::bestH264(media); }

int pickOpus(const rtc::Description::Media& media)
{
    for (const int payloadType : media.payloadTypes())
        if (const auto* map = media.rtpMap(payloadType); map && lower(map->format) == "opus")
            return payloadType;
    return -1;
}

void pruneMedia(rtc::Description::Media& media, int payloadType)
{
    for (const int other : media.payloadTypes())
        if (other != payloadType)
            media.removeRtpMap(other);
    if (auto* map = media.rtpMap(payloadType))
        map->removeFeedback("transport-cc");
    for (const int id : media.extIds())
        if (const auto* ext = media.extMap(id); ext && !keptExtension(ext->uri))
            media.removeExtMap(id);
    const std::vector<std::string> attributes = media.attributes();
    for (const std::string& attribute : attributes)
        if (std::any_of(std::begin(kDroppedAttributes), std::end(kDroppedAttributes),
                        [&](const char* prefix) { return attribute.starts_with(prefix); }))
            media.removeAttribute(attribute);
}

std::string addAddressCandidates(const std::string& sdp, const std::vector<std::string>& addresses, int port)
{
    // The first section not rejected: a peer reads no candidate of a port-0 one.
    std::size_t first = sdp.find("\nm=");
    while (first != std::string::npos && rejectedSection(sdp, first + 1))
        first = sdp.find("\nm=", first + 1);
    if (sdp.size() < 3 || first == std::string::npos || addresses.empty() || port <= 0)
        return sdp;
    const std::size_t next = sdp.find("\nm=", first + 1);
    const std::size_t sectionEnd = next == std::string::npos ? sdp.size() : next + 1;
    const std::size_t marker = sdp.find("a=end-of-candidates", first);
    const std::size_t insertAt = marker != std::string::npos && marker < sectionEnd ? marker : sectionEnd;
    const std::string portText = std::to_string(port);
    std::string lines;
    int n = 0;
    for (const std::string& address : addresses) {
        if (sdp.find(" " + address + " " + portText + " typ ") != std::string::npos)
            continue;
        lines += "a=candidate:kvn" + std::to_string(++n) + " 1 UDP 1694498815 " + address + " " + portText +
                 " typ srflx raddr 0.0.0.0 rport 0\r\n";
    }
    std::string out = sdp;
    // After a last section without a closing newline, the lines start on one of their own.
    if (insertAt == out.size() && !out.empty() && out.back() != '\n' && !lines.empty())
        lines = "\r\n" + lines;
    out.insert(insertAt, lines);
    return out;
}

}  // namespace kvn::call
