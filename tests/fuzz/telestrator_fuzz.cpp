// Telestrator requests as the web route takes them from any client: the
// body as JSON against a show with a telestrator input and a multiview.
#include "remote/telestrator_route.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::net::telestratorRequest(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
