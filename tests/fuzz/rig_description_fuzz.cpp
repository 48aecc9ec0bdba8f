// The fake camera rig, permission and Null audio commands of test scripts,
// from any bytes (the first byte chooses the command): every answer is
// "ok" or an error text, and every format a rig then holds gives a picture
// size the camera source can make a picture of.
#include "fuzz_check.h"
#include "platform/camera_rig.h"
#include "sources/capture/rig_description.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string answer;
    switch (data[0] % 3) {
    case 0:
        answer = kvn::runRigCommand(text);
        break;
    case 1:
        answer = kvn::runPermissionCommand(text);
        break;
    default:
        answer = kvn::runNullAudioCommand(text);
        break;
    }
    check(answer == "ok" || answer.starts_with("error: "));
    for (const kvn::RigDevice& device : kvn::rig::devices()) {
        check(device.plugged);
        for (const kvn::RigFormat& format : device.formats) {
            const std::uint64_t bytes = kvn::rig::pictureBytes(format.subtype, format.width, format.height);
            if (bytes <= (8u << 20))
                check(kvn::rig::solidPicture(format, device.colour).size() <= bytes);
        }
    }
    return 0;
}
