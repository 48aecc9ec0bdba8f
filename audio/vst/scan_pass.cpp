/*
 * Builds the record list of one pass by walking the found modules in order and taking either a
 * cached record or a fresh scan for each. The cancel flag is read between modules and is also
 * handed to the scan itself.
 */
#include "audio/vst/scan_pass.h"

#include "audio/vst/module_search.h"
#include "audio/vst/scan_cache.h"
#include "audio/vst/scanner.h"

namespace kvn::vst {

std::optional<std::vector<ModuleRecord>> scanPass(const std::vector<std::string>& folders,
                                                  const std::vector<ModuleRecord>& cache, bool force,
                                                  const std::atomic<bool>& cancel, int timeoutMs)
{
    std::vector<ModuleRecord> records;
    for (const std::string& path : findModules(folders)) {
        if (cancel)
            return std::nullopt;
        const ModuleRecord* cached = force ? nullptr : cachedRecord(cache, path, moduleMtime(path));
        records.push_back(cached ? *cached : scanModule(path, timeoutMs, &cancel));
    }
    // A cancel during the last scan leaves a meaningless record in the list; this check keeps it
    // from being returned as a result.
    if (cancel)
        return std::nullopt;
    return records;
}

}  // namespace kvn::vst
