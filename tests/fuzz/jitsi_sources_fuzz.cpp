// What a Jitsi focus says of the meeting's streams, from any bytes: one
// stanza read as XML, each Jingle element in it read for its sources as
// the source map takes them. Nothing may crash; every source has an SSRC
// and an owner that is neither the bridge nor this client, and none is the
// retransmission stream of another.
#include "fuzz_check.h"
#include "meetings/jitsi/jingle_sources.h"
#include "jingle_elements.h"

#include <cstdint>
#include <set>

namespace {

using namespace kvn::jitsi;
using kvn::fuzz::check;

void readSources(const Xml& jingle)
{
    const std::vector<JingleSource> sources = readJingleSources(jingle, "me");
    std::set<std::uint32_t> ssrcs;
    for (const JingleSource& source : sources) {
        check(source.ssrc != 0 && !source.owner.empty() && source.owner != "jvb" && source.owner != "me");
        check(source.video || source.rtx == 0);
        ssrcs.insert(source.ssrc);
    }
    for (const JingleSource& source : sources)
        check(source.rtx == 0 || !ssrcs.count(source.rtx));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::fuzz::forEachJingle(data, size, readSources);
    return 0;
}
