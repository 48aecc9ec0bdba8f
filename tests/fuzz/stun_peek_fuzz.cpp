// Any datagram on the shared UDP port, from anyone: the STUN peek that
// picks the connection by the USERNAME's user fragment. Nothing may crash;
// a fragment found holds no ":", comes from a STUN message and is bytes
// of the datagram itself.
#include "platform/rtc/impl/stun_peek.h"
#include "platform/rtc/rtp_packets.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::rtc;
    using namespace kvn::rtc::detail;
    const std::string fragment = stunUsernameFragment(data, size);
    if (fragment.empty())
        return 0;
    const std::string_view datagram(reinterpret_cast<const char*>(data), size);
    if (fragment.find(':') != std::string::npos || classifyPacket(data, size) != PacketKind::Stun ||
        datagram.find(fragment, 24) == std::string_view::npos)
        std::abort();
    return 0;
}
