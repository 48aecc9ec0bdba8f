// Our own shortcut files as a user brings them: the shortcuts of an array,
// or of an object's "shortcuts", each read as the import reads it, written
// back and read again, which must give the same shortcut.
#include "model/control_settings.h"
#include "model/json.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kvn::Json root =
        kvn::tryParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (root.is_discarded())
        return 0;
    const kvn::Json* list = root.is_array() ? &root : nullptr;
    if (root.is_object())
        if (const auto it = root.find("shortcuts"); it != root.end() && it->is_array())
            list = &*it;
    if (!list)
        return 0;
    for (const kvn::Json& entry : *list) {
        kvn::Shortcut shortcut;
        try {
            kvn::from_json(entry, shortcut);
        } catch (const std::exception&) {
            continue;  // an entry of the wrong shape is skipped
        }
        kvn::Json written;
        kvn::to_json(written, shortcut);
        kvn::Shortcut again;
        kvn::from_json(written, again);
        if (!(again == shortcut))
            std::abort();
    }
    return 0;
}
