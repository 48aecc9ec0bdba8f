// A Jitsi focus's session-initiate, from any bytes: one stanza read as
// XML, each Jingle element in it read as the session takes an offer.
// Nothing may crash; an offer taken has audio and video, its payload
// tables name only the codecs the receivers decode (retransmission types
// only of those, of the same table), and its Opus and VP8 types are ones
// the offer gave.
#include "fuzz_check.h"
#include "meetings/jitsi/focus_offer.h"
#include "jingle_elements.h"

#include <cstdint>

namespace {

using namespace kvn::jitsi;
using kvn::fuzz::check;

void checkTable(const kvn::telemost::PayloadMap& table, bool audio)
{
    for (const auto& [type, codec] : table.codecs)
        check(audio ? codec == "opus" : codec == "vp8" || codec == "vp9" || codec == "h264");
    for (const auto& [type, repeated] : table.rtx)
        check(table.codecs.count(repeated) && !table.codecs.count(type));
}

bool offered(const FocusOffer& offer, const char* name, int type)
{
    for (const Content& content : offer.contents)
        if (content.name == QLatin1String(name))
            for (const PayloadType& payload : content.payloads)
                if (payload.id == type)
                    return true;
    return false;
}

void readOffer(const Xml& jingle)
{
    const std::optional<FocusOffer> offer = readFocusOffer(jingle);
    if (!offer)
        return;
    checkTable(offer->audioPayloads, true);
    checkTable(offer->videoPayloads, false);
    check(offer->opus == -1 || offered(*offer, "audio", offer->opus));
    check(offer->vp8 == -1 || offered(*offer, "video", offer->vp8));
    check(!offer->bridgeAddress.contains(QLatin1Char(':')) && !offer->bridgeAddress.contains(QLatin1Char(' ')));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::fuzz::forEachJingle(data, size, readOffer);
    return 0;
}
