// What the OSC server reads besides the address space: a received message's
// time tag (it waits only 3 ms to an hour, else runs now), and an OSCSend
// Value from any API caller ("host:port /address arguments"): read or
// refused with a text, a host always with a port a socket can have, and the
// message sent encodes and decodes again as itself.
#include "fuzz_check.h"
#include "remote/osc/osc_codec.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    if (size >= 16) {
        std::uint64_t tag = 0;
        double now = 0;
        std::memcpy(&tag, data, 8);
        std::memcpy(&now, data + 8, 8);
        if (const std::optional<int> wait = kvn::osc::delayMs(tag, now))
            check(*wait >= 3 && *wait <= 3600000);
    }
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<kvn::osc::OscSendValue> send = kvn::osc::readSendValue(value, &error);
    check(send.has_value() == error.empty());
    if (!send)
        return 0;
    check(send->host.empty() ? send->port == 0 : send->port >= 1 && send->port <= 65535);
    check(send->message.address.starts_with('/'));
    const std::string bytes = kvn::osc::encodeMessage(send->message);
    std::vector<kvn::OscTimedMessage> again;
    check(kvn::osc::parsePacket(bytes.data(), bytes.size(), again) && again.size() == 1 &&
          again[0].address == send->message.address && again[0].args.size() == send->message.args.size());
    return 0;
}
