// What a Jitsi server sends, from any bytes: one stanza read as XML, every
// Jingle content in it read as records and written as the SDP offer our
// WebRTC layer then reads. Nothing may crash; a stanza that parsed must
// parse again as we write it (what we echo back is well-formed), and the
// offer's lines end only where we end them.
#include "meetings/jitsi/jingle_sdp.h"
#include "meetings/jitsi/xml.h"
#include "platform/rtc/description.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void collectContents(const kvn::jitsi::Xml& element, std::vector<kvn::jitsi::Content>& out)
{
    if (element.name == QLatin1String("content"))
        out.push_back(kvn::jitsi::parseContent(element));
    for (const kvn::jitsi::Xml& child : element.children)
        collectContents(child, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::jitsi::Xml root;
    if (!kvn::jitsi::parseXml(QByteArray(reinterpret_cast<const char*>(data), int(size)), root))
        return 0;
    kvn::jitsi::Xml again;
    if (!kvn::jitsi::parseXml(root.toString().toUtf8(), again))
        std::abort();
    std::vector<kvn::jitsi::Content> contents;
    collectContents(root, contents);
    const std::string sdp = kvn::jitsi::buildSdp(contents);
    for (std::size_t at = sdp.find_first_of("\r\n"); at != std::string::npos; at = sdp.find_first_of("\r\n", at + 2))
        if (sdp.compare(at, 2, "\r\n") != 0)
            std::abort();
    try {
        (void)kvn::rtc::Description(sdp, kvn::rtc::Description::Type::Offer);
    } catch (const std::exception&) {
    }
    return 0;
}
