// The scan cache file ("vst3-cache.json" in the data folder, which anything
// of this user's may have written): read as the plug-in manager reads it;
// its records written as the cache writes them read back the same.
#include "audio/vst/scan_cache.h"
#include "model/json.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::vst;
    const std::vector<ModuleRecord> records =
        readScanCache(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    nlohmann::json modules = nlohmann::json::array();
    for (const ModuleRecord& record : records)
        modules.push_back(recordJson(record));
    const nlohmann::json doc = {{"version", 1}, {"modules", std::move(modules)}};
    const std::string text = kvn::dumpJson(doc, 1);
    if (readScanCache(QByteArray::fromStdString(text)) != records)
        std::abort();
    return 0;
}
