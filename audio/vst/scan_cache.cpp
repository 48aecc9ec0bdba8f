/*
 * Turns module records into a JSON file and back. Reading goes from the size-limited file through
 * the parser to one record per usable element; unusable input only shortens or empties the list,
 * so a lookup finds no match. Saving replaces the whole file, so the list passed in must be
 * complete.
 */
#include "audio/vst/scan_cache.h"

#include "model/bounded_file.h"
#include "model/folders.h"
#include "model/json.h"

#include <QFile>
#include <QSaveFile>
#include <nlohmann/json.hpp>

namespace kvn::vst {

namespace {
QString cachePath() { return dataFolder() + QStringLiteral("/vst3-cache.json"); }
// Thousands of modules take a few MiB.
constexpr std::int64_t kMostCacheBytes = std::int64_t(16) << 20;
}  // namespace

std::vector<ModuleRecord> loadScanCache()
{
    if (!QFile::exists(cachePath()))
        return {};
    const std::optional<QByteArray> bytes = tryReadBoundedFile(cachePath(), kMostCacheBytes);
    return bytes ? readScanCache(*bytes) : std::vector<ModuleRecord>{};
}

std::vector<ModuleRecord> readScanCache(const QByteArray& bytes)
{
    const nlohmann::json doc = kvn::tryParseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (doc.is_discarded() || !doc.is_object())
        return {};
    const auto modules = doc.find("modules");
    if (modules == doc.end() || !modules->is_array())
        return {};
    std::vector<ModuleRecord> records;
    for (const nlohmann::json& element : *modules)
        if (std::optional<ModuleRecord> record = recordFromJson(element))
            records.push_back(std::move(*record));
    return records;
}

void saveScanCache(const std::vector<ModuleRecord>& records)
{
    // Starts as an array so that an empty list is written as [] and not null, which
    // `readScanCache` would turn away.
    nlohmann::json modules = nlohmann::json::array();
    for (const ModuleRecord& record : records)
        modules.push_back(recordJson(record));
    const nlohmann::json doc = {{"version", 1}, {"modules", std::move(modules)}};
    const std::string text = dumpJson(doc, 1);
    QSaveFile file(cachePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    // QSaveFile remembers a failed write, and its commit then leaves the old file in place.
    file.write(text.data(), qint64(text.size()));
    file.commit();
}

// The result points into `cache`, so it lasts only while that list is unchanged. A record with
// time 200 does not match a module now at 100.
const ModuleRecord* cachedRecord(const std::vector<ModuleRecord>& cache, const std::string& path,
                                 std::int64_t mtime)
{
    for (const ModuleRecord& record : cache)
        if (record.path == path && record.mtime == mtime)
            return &record;
    return nullptr;
}

}  // namespace kvn::vst
