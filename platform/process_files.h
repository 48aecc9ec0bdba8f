#pragma once
// What /proc tells about another process, and the kernel's files written.
#include <cstdint>
#include <string>

namespace kvn {

// The full path of the process's executable (without the " (deleted)" mark
// of a replaced file); empty when it cannot be read.
std::string processExePath(std::uint32_t pid);

// A short text written whole, in one write, into a file of the kernel's
// (/proc, a cgroup's); false when it could not be. Only system calls: a
// forked child may call it.
bool writeKernelFile(const std::string& path, const std::string& text);

}  // namespace kvn
