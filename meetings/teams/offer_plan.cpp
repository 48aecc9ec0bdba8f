// Reading the service's offer: one slot per video line, the first six
// camera lines and every share accepted, the first line's codecs for the
// receivers, the sending camera line's H.264 for the sender, the last
// lines' extension ids.
#include "meetings/teams/offer_plan.h"

#include "meetings/teams/sdp_dialect.h"
#include "platform/rtc/h264_parameters.h"

#include <algorithm>
#include <cctype>

namespace kvn::teams {

namespace {

constexpr std::size_t kMostCameraLines = 6;
constexpr char kSharePlanLabel[] = "applicationsharing-video";

// An extension's id (1 to 255 in RTP); 0, none, past that.
int leadingId(const std::string& extension)
{
    // "3 urn:x" and "3/recvonly urn:x" both give 3, and text with no leading digit gives 0.
    // Testing the limit inside the loop also keeps a long run of digits from overflowing int.
    int id = 0;
    for (std::size_t i = 0; i < extension.size() && std::isdigit(static_cast<unsigned char>(extension[i])); ++i) {
        id = id * 10 + (extension[i] - '0');
        if (id > 255)
            return 0;
    }
    return id;
}

int highestPayload(const telemost::PayloadMap& map, const char* codec)
{
    // Stays -1 when the map has no such codec; with types 96 and 111 both named alike, 111 wins.
    int found = -1;
    for (const auto& [type, name] : map.codecs)
        if (name == codec)
            found = std::max(found, type);
    return found;
}

// The H.264 payload type to send on a line: of those it keeps, the one
// that suits our encoder.
int sendH264(const SdpSection& line)
{
    std::vector<std::pair<int, std::string>> offered;
    for (const int type : choosePayloadTypes(line))
        if (codecName(line, type) == "h264") {
            // A type without an fmtp line is still offered, with empty parameters, and bestH264
            // makes the choice.
            const auto fmtp = line.fmtp.find(type);
            offered.emplace_back(type, fmtp == line.fmtp.end() ? std::string() : fmtp->second);
        }
    return rtc::bestH264(offered);
}

}  // namespace

// Makes one pass over the sections in offer order. Some fields keep the first value found
// (address, videoMid, video codecs), others the last (audio, extension ids, data stream), so the
// order of the lines matters.
OfferPlan planOffer(const rtc::Description& offer)
{
    OfferPlan plan;
    std::size_t cameras = 0;
    for (const SdpSection& line : sectionsOf(offer)) {
        plan.labelByMid[line.mid] = line.label;
        // Lines of every kind are searched, and once an address is found the later lines are
        // skipped.
        if (plan.remoteAddress.empty())
            for (const std::string& candidate : line.candidates)
                if (const std::optional<rtc::Candidate> kept = usableCandidate(rtc::Candidate(candidate))) {
                    plan.remoteAddress = kept->address();
                    break;
                }
        if (line.media == "audio") {
            plan.audioSsrc = line.ssrc;
            plan.audioPayloads = payloadMapOf(line);
        } else if (line.media == "video") {
            VideoSlot slot;
            slot.mid = line.mid;
            slot.ssrc = line.ssrc;
            slot.rtxSsrc = line.rtxSsrc;
            slot.view.streamId = line.sourceStreamId;
            slot.view.share = line.label == kSharePlanLabel;
            // The share test short-circuits, so shares do not use up the camera count. The old
            // value is compared: cameras 0 to 5 pass and the seventh camera line is not accepted.
            if (slot.view.share || cameras++ < kMostCameraLines)
                plan.acceptedVideoMids.insert(line.mid);
            // Independent of the slots: a share ahead of the first camera does not become the
            // sending line.
            if (plan.videoMid.empty() && !slot.view.share) {
                plan.videoMid = line.mid;
                plan.h264Payload = sendH264(line);
            }
            // Must run before the push_back below, as the empty list is what marks the first video
            // line, which may be a share.
            if (plan.slots.empty())
                plan.videoPayloads = payloadMapOf(line);
            // Lines that were not accepted get a slot too, so a slot's index matches the position
            // among the video lines.
            plan.slots.push_back(std::move(slot));
            for (const std::string& extension : line.extensions) {
                // Only video lines are read for ids. A later line that names the same extension
                // overwrites the id, even with 0.
                const int id = leadingId(extension);
                if (extension.find("transport-wide-cc") != std::string::npos)
                    plan.twccId = id;
                else if (extension.find("video-layers-allocation") != std::string::npos)
                    plan.layersId = id;
                else if (extension.find("sdes:mid") != std::string::npos)
                    plan.midId = id;
                else if (extension.find("rtp-stream-id") != std::string::npos &&
                         extension.find("repaired-rtp-stream-id") == std::string::npos)
                    plan.ridId = id;
            }
        } else if (line.media == "x-data" || line.media == "application") {
            plan.dataStreamId = line.sourceStreamId;
        }
    }
    // Left until after the loop, when the last audio line has set the payload map.
    plan.opusPayload = highestPayload(plan.audioPayloads, "opus");
    return plan;
}

}  // namespace kvn::teams
