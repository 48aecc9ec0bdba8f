#pragma once
#include <mutex>

namespace kvn {

// Serialises every device enumeration and every name lookup, the lookups
// that opening a device makes included.
std::mutex& audioEnumerationMutex();

}  // namespace kvn
