// Preset documents as a file would bring them: read (migrated and repaired),
// saved and read again, which must give the same document.
#include "model/json.h"
#include "model/preset_document.h"
#include "model/show_secrets.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {
// The saved document without its time stamp, its secrets opened again:
// each save seals them with a fresh nonce.
kvn::Json saved(const kvn::ProductionState& show)
{
    kvn::Json doc = kvn::presetDocument(show, std::nullopt);
    doc.erase("saved");
    if (doc.contains("state"))
        kvn::openShowSecrets(doc["state"]);
    return doc;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::ReadPreset read;
    try {
        read = kvn::readPresetDocument(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;  // refused with an error: fine
    }
    const kvn::Json first = saved(read.show);
    std::string text;
    try {
        text = kvn::dumpJson(first, 1);
    } catch (const std::exception&) {
        return 0;  // a text of the file that is not UTF-8 cannot be saved; the save reports it
    }
    if (saved(kvn::readPresetDocument(text).show) != first)
        std::abort();  // a saved show must read back as itself
    return 0;
}
