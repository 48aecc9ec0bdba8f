// DCEP messages as any peer may send them on a new stream: read, and a
// DATA_CHANNEL_OPEN read back the same once written again.
#include "platform/rtc/impl/dcep.h"

#include <cstdint>
#include <cstdlib>

using namespace kvn::rtc::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto message = readDcep(data, size);
    if (!message || message->type != DcepType::Open)
        return 0;
    const auto written = writeDcepOpen(message->open);
    const auto again = readDcep(reinterpret_cast<const std::uint8_t*>(written.data()), written.size());
    if (!again || again->open.label != message->open.label || again->open.protocol != message->open.protocol ||
        again->open.type != message->open.type || again->open.unordered != message->open.unordered)
        abort();
    return 0;
}
