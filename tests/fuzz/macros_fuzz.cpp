// Macros files and the automation route's bodies: read within the caps of
// an import, every macro object taken as the import takes it, written back
// and read again, which must give the same macro.
#include "production/automation/macros.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::automation;
    kvn::Json document;
    try {
        document = parseMacrosDocument(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;  // refused with an error: fine
    }
    const kvn::Json* list = macroArray(document);
    if (!list)
        return 0;
    for (const kvn::Json& element : *list) {
        const Macro macro = macroFromJson(element);
        if (macroFromJson(macroJson(macro)) != macro)
            std::abort();
    }
    return 0;
}
