// What the Teams service sends about media, from any bytes: media-control
// frames (header checks, the marker, the JSON array and the speaker
// history read from it) and offers in the service's SDP dialect (the slot
// plan and the standard form), and push bodies as gzip. Nothing may crash;
// a plan accepts only mids of its slots, at most six cameras beside the
// shares; no body inflates past its ceiling.
#include "meetings/teams/mcp_frame.h"
#include "meetings/teams/offer_plan.h"
#include "meetings/teams/push_body.h"
#include "meetings/teams/sdp_dialect.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kvn::Json messages = kvn::teams::readMcpFrame(data, size);
    if (!messages.is_discarded()) {
        if (!messages.is_array())
            std::abort();
        for (const kvn::Json& message : messages)
            (void)kvn::teams::dominantSource(message);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<kvn::rtc::Description> offer;
    try {
        offer.emplace(text, kvn::rtc::Description::Type::Offer);
    } catch (const std::invalid_argument&) {
    }
    const kvn::teams::OfferPlan plan = offer ? kvn::teams::planOffer(*offer) : kvn::teams::OfferPlan{};
    std::set<std::string> mids;
    std::size_t shares = 0;
    for (const kvn::teams::VideoSlot& slot : plan.slots) {
        mids.insert(slot.mid);
        shares += slot.view.share;
    }
    for (const std::string& mid : plan.acceptedVideoMids)
        if (!mids.count(mid))
            std::abort();
    if (plan.acceptedVideoMids.size() > 6 + shares)
        std::abort();
    if (offer) {
        const kvn::rtc::Description standard = kvn::teams::fromTeams(*offer);
        (void)kvn::rtc::Description(standard.generateSdp());  // the standard form reads back
    }
    if (kvn::teams::gunzip(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))).size() > 16 * 1024 * 1024)
        std::abort();
    return 0;
}
