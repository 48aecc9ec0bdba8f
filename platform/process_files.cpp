/*
 * Reads a process's /proc link and writes short kernel files, telling failure only by an empty
 * string or false.
 */
#include "platform/process_files.h"

#include <fcntl.h>
#include <unistd.h>

namespace kvn {

std::string processExePath(std::uint32_t pid)
{
    if (pid == 0)
        return {};
    char path[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink adds no terminating zero, so the string is built from the count.
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0)
        return {};
    std::string full(path, std::size_t(n));
    const std::string deleted = " (deleted)";
    if (full.ends_with(deleted))
        full.resize(full.size() - deleted.size());
    return full;
}

bool writeKernelFile(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A partial write counts as failure and is not continued.
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

}  // namespace kvn
