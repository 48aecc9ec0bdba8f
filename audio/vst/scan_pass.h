#pragma once
// One scan pass over the plug-in folders, the scan worker's whole job:
// every module found gets its cached record while that stands for it
// (same path, same moduleMtime), else a fresh scanModule. Scan worker
// thread; it works on its own copies.
#include "audio/vst/scan_records.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace kvn::vst {

inline constexpr int kScanTimeoutMs = 30000;

// The records in findModules order (modules no longer found drop out); none
// when `cancel` was set before the pass ended (it also ends a running scan
// child). `force` rescans every module.
std::optional<std::vector<ModuleRecord>> scanPass(const std::vector<std::string>& folders,
                                                  const std::vector<ModuleRecord>& cache, bool force,
                                                  const std::atomic<bool>& cancel,
                                                  int timeoutMs = kScanTimeoutMs);

}  // namespace kvn::vst
