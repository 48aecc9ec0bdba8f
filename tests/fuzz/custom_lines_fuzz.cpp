// Lines a Custom input's child writes on its standard output, read as the
// worker reads them: each line a message or skipped, each message by its
// kind (the greeting, "ready" with its ports and controls, "configured",
// "done" with the values it sets). Every control goes to its stored form
// and back; every value a "done" sets is coerced as its control stores it,
// or refused with a text.
#include "fuzz_check.h"
#include "model/api_error.h"
#include "sources/custom/custom_messages.h"

#include <algorithm>
#include <cstdint>
#include <map>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::custom;
    using kvn::fuzz::check;
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    std::map<std::string, ControlDef> controls;
    for (const char* line = begin; line < end;) {
        const char* next = std::find(line, end, '\n');
        const std::optional<kvn::Json> message = childMessage(std::string_view(line, std::size_t(next - line)));
        line = next + 1;
        if (!message)
            continue;
        check(message->is_object());
        const std::string kind = messageKind(*message);
        if (kind == "ready") {
            const Ready ready = readReady(*message);
            for (const PortDef& port : ready.ports)
                check(!port.name.empty() && !port.label.empty());
            for (const ControlDef& control : ready.controls) {
                check(!control.name.empty());
                parseControlDef(controlToJson(control), true);
                controls[control.name] = control;
            }
        } else if (kind == "done") {
            const Done done = readDone(*message);
            if (done.set) {
                check(done.set->is_object() && !done.set->empty());
                for (const auto& [name, value] : done.set->items())
                    if (const auto found = controls.find(name); found != controls.end()) {
                        try {
                            coerceValue(found->second, value);
                        } catch (const kvn::ApiError&) {
                        }
                    }
            }
        } else {
            (void)readGreeting(*message);
            (void)messageError(*message);
        }
    }
    return 0;
}
