// A call's media settings from any record and any host: the bytes as JSON,
// "call" read as a Video Call input's call record is read from a preset,
// "host" as the settings a called host sends back. Whatever they hold, the
// sizes are even and within 160x90 to 3840x2160, the rates within 1 to 60
// frames a second, the bit rates within 50 to 20000 kb/s (0: none asked),
// and the return bus one of M, A to G or H.
#include "fuzz_check.h"
#include "meetings/call/media_settings.h"
#include "model/input_source.h"
#include "model/json.h"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace {

using kvn::fuzz::check;

void checkMedia(const kvn::call::MediaSpec& media, bool guestAsked)
{
    for (const int width : {media.returnWidth, media.guestWidth})
        check(width >= 160 && width <= 3840 && width % 2 == 0);
    for (const int height : {media.returnHeight, media.guestHeight})
        check(height >= 90 && height <= 2160 && height % 2 == 0);
    for (const int fps : {media.returnFps, media.guestFps})
        check(fps >= 1 && fps <= 60);
    check(media.returnKbps >= 50 && media.returnKbps <= 20000);
    check(media.guestKbps == 0 || (guestAsked && media.guestKbps >= 50 && media.guestKbps <= 20000));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int width = 0, height = 0;
    kvn::call::parseResolution(text, &width, &height, 1280, 720);
    check(width >= 160 && width <= 3840 && height >= 90 && height <= 2160 && width % 2 == 0 && height % 2 == 0);
    const char bus = kvn::call::returnBusCode(text);
    check(bus == 'M' || bus == 'H' || (bus >= 'A' && bus <= 'G'));

    const kvn::Json j = kvn::tryParseJson(text);
    if (j.is_discarded() || !j.is_object())
        return 0;
    std::optional<kvn::CallSource> call;
    if (const auto it = j.find("call"); it != j.end()) {
        try {
            call = it->get<kvn::CallSource>();
        } catch (const std::exception&) {
            return 0;  // the preset reader refuses the record
        }
    }
    checkMedia(kvn::call::mediaSpecFor(call), true);
    const auto host = j.find("host");
    const std::string hostSettings = host == j.end() ? std::string() : kvn::dumpJson(*host);
    checkMedia(kvn::call::clientMediaFor(call, hostSettings), false);
    return 0;
}
