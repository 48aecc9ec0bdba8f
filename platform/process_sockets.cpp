#include "platform/process_sockets.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kvn {

namespace {

// How long a tree has to stop before its descriptors are read.
constexpr auto kMostStoppingTime = std::chrono::milliseconds(300);

// The socket inodes of the descriptors /proc lists in `folderPath`; the
// errno when it cannot be listed (0: listed).
int socketsListed(const std::string& folderPath, std::unordered_set<ino_t>& inodes)
{
    DIR* folder = ::opendir(folderPath.c_str());
    if (!folder)
        return errno != 0 ? errno : EIO;
    while (const dirent* entry = ::readdir(folder)) {
        struct stat info {};
        if (entry->d_name[0] != '.' && ::fstatat(::dirfd(folder), entry->d_name, &info, 0) == 0 &&
            S_ISSOCK(info.st_mode))
            inodes.insert(info.st_ino);
    }
    ::closedir(folder);
    return 0;
}

std::string procFile(long long pid, const char* tail) { return "/proc/" + std::to_string(pid) + tail; }

// `pid` and every process below it, by each thread's children.
std::vector<long long> processTree(long long pid)
{
    std::vector<long long> tree;
    std::vector<long long> open{pid};
    while (!open.empty() && tree.size() < 4096) {
        const long long next = open.back();
        open.pop_back();
        tree.push_back(next);
        const std::string tasks = procFile(next, "/task");
        DIR* folder = ::opendir(tasks.c_str());
        if (!folder)
            continue;
        while (const dirent* entry = ::readdir(folder)) {
            if (entry->d_name[0] == '.')
                continue;
            FILE* children = std::fopen((tasks + '/' + entry->d_name + "/children").c_str(), "re");
            if (!children)
                continue;
            for (long long child = 0; std::fscanf(children, "%lld", &child) == 1;)
                open.push_back(child);
            std::fclose(children);
        }
        ::closedir(folder);
    }
    return tree;
}

// The state letter of /proc/<pid>/task/<tid>/stat (after the name's ")").
char taskState(const std::string& statPath)
{
    std::ifstream file(statPath);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() ? text[end + 2] : 'X';
}

// The parent's id in /proc/<pid>/stat (the field after the state).
long long parentIdOf(long long pid)
{
    std::ifstream file(procFile(pid, "/stat"));
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && end + 4 < text.size() ? std::atoll(text.c_str() + end + 4) : 0;
}

// Every thread of the process stopped (or the process gone).
bool allStopped(long long pid)
{
    const std::string tasks = procFile(pid, "/task");
    DIR* folder = ::opendir(tasks.c_str());
    if (!folder)
        return true;
    bool all = true;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        const char state = taskState(tasks + '/' + entry->d_name + "/stat");
        all = all && (state == 'T' || state == 't' || state == 'Z' || state == 'X');
    }
    ::closedir(folder);
    return all;
}

// One process of a stopped tree: its pidfd, and whether it was stopped
// before (then it is left stopped).
struct StoppedProcess {
    int pidfd = -1;
    bool wasStopped = false;
};

// The descriptors of a process that is not dumpable, one by one through
// its pidfd (the table's size from its status, which anyone may read).
bool scanDescriptorsOf(long long pid, int pidfd, std::unordered_set<ino_t>& inodes)
{
    std::ifstream status(procFile(pid, "/status"));
    int size = -1;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("FDSize:", 0) == 0)
            size = std::atoi(line.c_str() + 7);
    if (size < 0)
        return true;  // gone
    for (int n = 0; n < size; ++n) {
        const int fd = int(::syscall(SYS_pidfd_getfd, pidfd, n, 0));
        if (fd < 0) {
            if (errno == EBADF)
                continue;
            return errno == ESRCH;  // gone, or refused (EPERM): not read
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode))
            inodes.insert(info.st_ino);
        ::close(fd);
    }
    return true;
}

// The tree stopped, read whole, and let go on.
bool readTreeStopped(long long root, std::unordered_set<ino_t>& inodes)
{
    std::map<long long, StoppedProcess> held;
    const auto letGo = [&held] {
        for (auto& [pid, each] : held) {
            if (!each.wasStopped)
                ::syscall(SYS_pidfd_send_signal, each.pidfd, SIGCONT, nullptr, 0);
            ::close(each.pidfd);
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + kMostStoppingTime;
    for (;;) {
        bool grew = false;
        for (const long long pid : processTree(root)) {
            if (held.count(pid))
                continue;
            const int pidfd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
            if (pidfd < 0)
                continue;  // gone
            // Still below the tree: not another process that took a gone one's id.
            if (pid != root && !held.count(parentIdOf(pid))) {
                ::close(pidfd);
                continue;
            }
            StoppedProcess each{pidfd, allStopped(pid)};
            if (::syscall(SYS_pidfd_send_signal, pidfd, SIGSTOP, nullptr, 0) != 0) {
                ::close(pidfd);
                letGo();
                return false;
            }
            held[pid] = each;
            grew = true;
        }
        bool all = !grew;
        for (const auto& [pid, each] : held)
            all = all && allStopped(pid);
        if (all)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            letGo();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    bool read = true;
    for (const auto& [pid, each] : held) {
        const int error = socketsListed(procFile(pid, "/fd"), inodes);
        if (error == EACCES || error == EPERM)
            read = scanDescriptorsOf(pid, each.pidfd, inodes) && read;
    }
    letGo();
    return read;
}

}  // namespace

bool treeSockets(long long pid, std::unordered_set<ino_t>& inodes)
{
    bool unreadable = false;
    for (const long long each : processTree(pid)) {
        const int error = socketsListed(procFile(each, "/fd"), inodes);
        unreadable = unreadable || error == EACCES || error == EPERM;
    }
    return !unreadable || readTreeStopped(pid, inodes);
}

bool thisProcessSockets(std::unordered_set<ino_t>& inodes) { return socketsListed("/proc/self/fd", inodes) == 0; }

}  // namespace kvn
