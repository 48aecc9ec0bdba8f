#include "platform/helper_cgroup.h"

#include "platform/process_files.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kvn {

namespace {

// A mount point as /proc/self/mountinfo writes it: spaces, tabs, line
// breaks and backslashes as octal escapes.
std::string unescaped(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += char(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Where the cgroup2 hierarchy is mounted, empty when it is not.
std::string cgroup2Mount()
{
    std::ifstream info("/proc/self/mountinfo");
    for (std::string line; std::getline(info, line);) {
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos || line.compare(dash + 3, 8, "cgroup2 ") != 0)
            continue;
        std::istringstream fields(line.substr(0, dash));
        std::string id, parent, device, root, point;
        if (fields >> id >> parent >> device >> root >> point)
            return unescaped(point);
    }
    return {};
}

// This process's cgroup in that hierarchy ("0::<path>").
std::string ownCgroup()
{
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);)
        if (line.rfind("0::", 0) == 0)
            return line.substr(3);
    return {};
}

struct Base {
    std::string folder;  // the program's own cgroup's folder; empty: none
    std::string why;
};

// Folders of an earlier run's helpers, left when it ended abruptly: removed
// where they are empty and their run has gone.
void removeLeftovers(const std::string& folder)
{
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    const std::string own = "kavren-" + std::to_string(::getpid()) + "-";
    while (const dirent* entry = ::readdir(listing)) {
        long long pid = 0;
        char tail = 0;
        if (std::sscanf(entry->d_name, "kavren-%lld-%*u%c", &pid, &tail) != 1 || pid <= 0 ||
            std::string(entry->d_name).rfind(own, 0) == 0)
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            ::rmdir((folder + '/' + entry->d_name).c_str());
    }
    ::closedir(listing);
}

const Base& base()
{
    static const Base found = [] {
        Base made;
        const std::string mount = cgroup2Mount();
        const std::string own = ownCgroup();
        if (mount.empty() || own.empty() || own.find(" (deleted)") != std::string::npos) {
            made.why = "this machine has no cgroup v2 hierarchy";
            return made;
        }
        made.folder = own == "/" ? mount : mount + own;
        // A helper moves from the program's cgroup into its own: both are
        // to be this user's to write (root's, or delegated to the user).
        if (::access((made.folder + "/cgroup.procs").c_str(), W_OK) != 0) {
            made.why = "the program's cgroup " + made.folder + " is not delegated to this user";
            made.folder.clear();
            return made;
        }
        removeLeftovers(made.folder);
        return made;
    }();
    return found;
}

std::atomic<unsigned> made{0};

std::string readText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The id the kernel gives the cgroup: its file handle on cgroupfs, which
// is the id itself; its folder's inode number where handles are refused.
std::uint64_t cgroupId(const std::string& path)
{
    struct {
        file_handle handle;
        unsigned char bytes[16];
    } asked{};
    asked.handle.handle_bytes = sizeof asked.bytes;
    int mountId = 0;
    if (::name_to_handle_at(AT_FDCWD, path.c_str(), &asked.handle, &mountId, 0) == 0 &&
        asked.handle.handle_bytes == sizeof(std::uint64_t)) {
        std::uint64_t id = 0;
        std::memcpy(&id, asked.handle.f_handle, sizeof id);
        return id;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_ino) : 0;
}

}  // namespace

std::optional<HelperCgroup> makeHelperCgroup(std::uint64_t mostBytes, std::string* why)
{
    const Base& program = base();
    if (program.folder.empty()) {
        *why = program.why;
        return std::nullopt;
    }
    HelperCgroup cgroup;
    cgroup.path = program.folder + "/kavren-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
    if (::mkdir(cgroup.path.c_str(), 0755) != 0) {
        *why = "no cgroup can be made below the program's own (" + program.folder + "): " + std::strerror(errno);
        return std::nullopt;
    }
    cgroup.id = cgroupId(cgroup.path);
    cgroup.folder = ::open(cgroup.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (cgroup.id == 0 || cgroup.folder < 0) {
        *why = "the cgroup made for a helper could not be opened: " + std::string(std::strerror(errno));
        removeHelperCgroup(cgroup);
        return std::nullopt;
    }
    // Its memory bounded where the program's cgroup hands its children the
    // memory controller; no swap, so that the bound is the memory it holds.
    if (mostBytes > 0 && readText(cgroup.path + "/cgroup.controllers").find("memory") != std::string::npos) {
        cgroup.memoryBounded = writeKernelFile(cgroup.path + "/memory.max", std::to_string(mostBytes));
        writeKernelFile(cgroup.path + "/memory.swap.max", "0");
    }
    return cgroup;
}

void boundHelperMemory(const HelperCgroup& cgroup, std::uint64_t mostBytes)
{
    if (cgroup.memoryBounded)
        writeKernelFile(cgroup.path + "/memory.max", std::to_string(mostBytes));
}

void removeHelperCgroup(HelperCgroup& cgroup)
{
    if (cgroup.folder >= 0)
        ::close(cgroup.folder);
    cgroup.folder = -1;
    // Its last processes leave it as they are reaped.
    for (int tries = 0; !cgroup.path.empty() && tries < 50; ++tries) {
        if (::rmdir(cgroup.path.c_str()) == 0 || errno == ENOENT)
            break;
        if (errno != EBUSY)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    cgroup.path.clear();
}

}  // namespace kvn
