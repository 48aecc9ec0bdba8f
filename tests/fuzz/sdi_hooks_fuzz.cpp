// The SDI test hooks' arguments, from any bytes (scripts of the test
// harness give them; the first byte chooses the hook): each is read by the
// hooks' argument readers and answered with a JSON text, an error object
// for what does not read.
#include "app/test_hooks.h"
#include "fuzz_check.h"
#include "model/json.h"

#include <cstdint>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* kHooks[] = {"sdi.timecode", "sdi.camera", "sdi.captions",
                                   "sdi.teletext", "sdi.describe", "sdi.build"};
    const kvn::TestHookEntry* hook = kvn::testHookRegistry().find(kHooks[data[0] % std::size(kHooks)]);
    kvn::fuzz::check(hook != nullptr);
    const std::string answer = hook->run(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    const kvn::Json parsed = kvn::tryParseJson(answer);
    kvn::fuzz::check(!parsed.is_discarded() && parsed.is_object());
    return 0;
}
