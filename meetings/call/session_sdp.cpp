/*
 * Edits session descriptions in place and keeps no state between calls. The two pick functions
 * only read a media section and return a payload type; that number is what pruneMedia takes to
 * decide which codec survives. A pick of -1 has to be handled before pruning, because no payload
 * type equals it and the section would lose all its codecs. addAddressCandidates works on a whole
 * answer instead and leaves its codecs alone.
 */
#include "meetings/call/session_sdp.h"

#include "platform/rtc/h264_parameters.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <variant>

namespace kvn::call {

namespace {

std::string lower(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for a negative value, which a
    // plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

constexpr const char* kKeptExtensions[] = {
    "urn:ietf:params:rtp-hdrext:sdes:mid",
    "urn:ietf:params:rtp-hdrext:ssrc-audio-level",
    "urn:ietf:params:rtp-hdrext:toffset",
};
// Matched as the end of the URI, whatever stands before it; the three above must match whole.
constexpr const char* kAbsSendTimeEnd = "/rtp-hdrext/abs-send-time";
// The colon is part of each prefix: "ssrc-group:FID 1 2" goes, while "ssrc:1 cname:x" and
// "msid-semantic:" stay.
constexpr const char* kDroppedAttributes[] = {"rid:", "simulcast:", "msid:", "ssrc-group:"};

bool keptExtension(const std::string& uri)
{
    if (uri.ends_with(kAbsSendTimeEnd))
        return true;
    return std::any_of(std::begin(kKeptExtensions), std::end(kKeptExtensions),
                       [&](const char* kept) { return uri == kept; });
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
    // A list of its own, since removeAttribute changes the section while the loop runs.
    const std::vector<std::string> attributes = media.attributes();
    for (const std::string& attribute : attributes)
        if (std::any_of(std::begin(kDroppedAttributes), std::end(kDroppedAttributes),
                        [&](const char* prefix) { return attribute.starts_with(prefix); }))
            media.removeAttribute(attribute);
}

void addAddressCandidates(rtc::Description& answer, const std::vector<std::string>& addresses, int port)
{
    if (addresses.empty() || port <= 0)
        return;
    // The first section not rejected: a peer reads no candidate of a port-0 one.
    rtc::Description::Entry* first = nullptr;
    // Sections are a variant of entry types, so the generic lambda stores whichever it meets as
    // their common base.
    for (int i = 0; i < answer.mediaCount() && !first; ++i)
        std::visit(
            [&](auto* entry) {
                if (!entry->isRejected())
                    first = entry;
            },
            answer.media(i));
    if (!first)
        return;
    const std::vector<rtc::Candidate> present = answer.candidates();
    int n = 0;
    for (const std::string& address : addresses) {
        if (std::any_of(present.begin(), present.end(), [&](const rtc::Candidate& candidate) {
                return candidate.address() == address && candidate.port() == port;
            }))
            continue;
        // The try is inside the loop so that one unusable address doesn't cost the others their
        // candidates. The counter moves only for addresses not skipped above: with three given and
        // the first already present, the others become kvn1 and kvn2.
        try {
            first->addCandidate(rtc::Candidate("candidate:kvn" + std::to_string(++n) + " 1 UDP 1694498815 " + address +
                                               " " + std::to_string(port) + " typ srflx raddr 0.0.0.0 rport 0"));
        } catch (const std::invalid_argument&) {
            // not an address a candidate can name
        }
    }
}

}  // namespace kvn::call
