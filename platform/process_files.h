#pragma once
// What /proc tells about another process.
#include <cstdint>
#include <string>

namespace kvn {

// The full path of the process's executable (without the " (deleted)" mark
// of a replaced file); empty when it cannot be read.
std::string processExePath(std::uint32_t pid);

}  // namespace kvn
