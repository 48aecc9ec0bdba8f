// Lines a Custom input's child writes on its standard output: one JSON
// object a line, its ports and controls read as the worker reads a
// "ready" answer, every control taken to its stored form and back.
#include <nlohmann/json.hpp>

#include "model/json.h"
#include "sources/custom/custom_controls.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    for (const char* line = begin; line < end;) {
        const char* next = std::find(line, end, '\n');
        const kvn::Json message = kvn::tryParseJson(std::string_view(line, std::size_t(next - line)));
        line = next + 1;
        if (message.is_discarded() || !message.is_object())
            continue;
        if (const auto it = message.find("controls"); it != message.end() && it->is_array())
            for (const kvn::Json& entry : *it)
                if (entry.is_object()) {
                    const kvn::custom::ControlDef control = kvn::custom::parseControlDef(entry, true);
                    kvn::custom::parseControlDef(kvn::custom::controlToJson(control), true);
                }
    }
    return 0;
}
