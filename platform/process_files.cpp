#include "platform/process_files.h"

#include <unistd.h>

namespace kvn {

std::string processExePath(std::uint32_t pid)
{
    if (pid == 0)
        return {};
    char path[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0)
        return {};
    std::string full(path, std::size_t(n));
    const std::string deleted = " (deleted)";
    if (full.ends_with(deleted))
        full.resize(full.size() - deleted.size());
    return full;
}

}  // namespace kvn
