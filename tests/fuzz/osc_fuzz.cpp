// OSC datagrams as they arrive from any UDP sender: decoded, every argument
// rendered as the monitor and the dispatcher read it, re-encoded and decoded
// again, and each address matched as a pattern against itself and a table row.
#include "remote/osc/osc_codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<kvn::OscTimedMessage> messages;
    std::string error;
    kvn::osc::parsePacket(reinterpret_cast<const char*>(data), size, messages, &error);
    for (const kvn::OscTimedMessage& m : messages) {
        for (const kvn::OscArg& arg : m.args) {
            kvn::osc::argText(arg);
            kvn::osc::argPlainText(arg);
            kvn::osc::argNumber(arg, 0);
        }
        const std::string bytes = kvn::osc::encodeMessage({m.address, m.args});
        std::vector<kvn::OscTimedMessage> again;
        if (!kvn::osc::parsePacket(bytes.data(), bytes.size(), again) || again.size() != 1 ||
            again[0].args.size() != m.args.size())
            abort();
        kvn::osc::matchAddress(m.address, "/kvn/input/12/mute");
        kvn::osc::matchAddress(m.address, m.address);
        kvn::osc::parseArgs(m.address, &error);
    }
    return 0;
}
