#pragma once
// The scan cache: the data folder's "vst3-cache.json", {"version": 1,
// "modules": [records]}, so that an unchanged module is not scanned again.
// Any thread: a caller that must not wait on the disk (the GUI thread)
// reads and writes it from its scan worker.
#include "audio/vst/scan_records.h"

#include <QByteArray>
#include <vector>

namespace kvn::vst {

// Empty when the file is missing or not a JSON object with a "modules"
// array; entries of the wrong shape are left out ("version" is not read).
std::vector<ModuleRecord> loadScanCache();
// The same from the file's bytes (a file over 16 MiB is not read).
std::vector<ModuleRecord> readScanCache(const QByteArray& text);

// Written through a temporary file committed over the old one; when it
// cannot be written nothing changes and nothing is reported.
void saveScanCache(const std::vector<ModuleRecord>& records);

// A cached record stands for a module while its path is the module's path
// and its mtime the module's moduleMtime now.
const ModuleRecord* cachedRecord(const std::vector<ModuleRecord>& cache, const std::string& path,
                                 std::int64_t mtime);

}  // namespace kvn::vst
