/*
 * Lets publishers and receivers in separate processes find each other through files in one shared
 * folder. writeInfo publishes a description, and the lookups read the descriptions back, leaving
 * out those whose process is gone. Socket and description share one stem, the protocol plus a hash
 * of the name, so both sides must compute the same hash. Nothing is cached: the folder and the
 * failure list are read from the environment on each call.
 */
#include "platform/netvideo_sim/netsim_dir.h"

#include "platform/runtime_dir/runtime_dir.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn::netsim {

namespace {

bool makeFolder(const std::string& path)
{
    if (path.empty())
        return false;
    // The search starts at 1 to pass over a leading slash: for "/a/b/c" the loop makes "/a" and
    // "/a/b". Failures here are ignored, because the last mkdir decides the result.
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0700);
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string hashOf(std::string_view name)
{
    // FNV-1a over the bytes. Unlike std::hash, it gives the same result in separately built
    // programs, which the shared file names depend on.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= std::uint8_t(c);
        hash *= 1099511628211ull;
    }
    // Sixteen hexadecimal digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string stem(Proto proto, std::string_view name) { return folder() + "/" + protoName(proto) + "-" + hashOf(name); }

// Signal 0 only asks whether the process exists; EPERM means it does but may not be signalled. The
// pid has to be positive because kill takes 0 and negative numbers as groups of processes.
bool alive(long pid) { return pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM); }

bool readInfo(const std::string& path, SourceEntry& entry)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        // Split at the first equals sign, so a value may contain more of them.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "name")
            entry.name = value;
        else if (key == "url")
            entry.url = value;
        else if (key == "pid")
            entry.pid = std::atol(value.c_str());
    }
    // Takes off the five characters of ".info", so the path must end with them.
    entry.socket = path.substr(0, path.size() - 5) + ".sock";
    return !entry.name.empty();
}

}  // namespace

const char* protoName(Proto proto) { return proto == Proto::Ndi ? "ndi" : "omt"; }

bool protoFromName(std::string_view name, Proto& proto)
{
    if (name == "ndi")
        proto = Proto::Ndi;
    else if (name == "omt")
        proto = Proto::Omt;
    else
        return false;
    return true;
}

std::string folder()
{
    const char* given = std::getenv("KVN_NETSIM_DIR");
    if (given && *given)
        return makeFolder(given) ? std::string(given) : std::string();
    // Inside the folder the program uses, and as private as it.
    return rundir::privateSubfolder(rundir::runtimeFolder().path, "netsim");
}

std::string socketPath(Proto proto, std::string_view name) { return stem(proto, name) + ".sock"; }
std::string infoPath(Proto proto, std::string_view name) { return stem(proto, name) + ".info"; }

bool writeInfo(Proto proto, const SourceEntry& entry)
{
    const std::string path = infoPath(proto, entry.name);
    // Written under a temporary name and then renamed, so a reader sees the old file or the whole
    // new one. The name ends in ".tmp" and the pid, which liveSources does not match.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "name=" << entry.name << "\nurl=" << entry.url << "\npid=" << entry.pid << "\n";
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

void removeInfo(Proto proto, std::string_view name) { unlink(infoPath(proto, name).c_str()); }

bool findSource(Proto proto, std::string_view name, SourceEntry& out)
{
    SourceEntry entry;
    // The name is compared as well, because two names could share a hash. The caller's entry
    // changes only on success.
    if (!readInfo(infoPath(proto, name), entry) || entry.name != name || !alive(entry.pid))
        return false;
    out = entry;
    return true;
}

bool findSourceByUrl(Proto proto, std::string_view url, SourceEntry& out)
{
    for (SourceEntry& entry : liveSources(proto))
        if (entry.url == url) {
            out = std::move(entry);
            return true;
        }
    return false;
}

std::vector<SourceEntry> liveSources(Proto proto)
{
    std::vector<std::string> files;
    const std::string dir = folder();
    const std::string prefix = std::string(protoName(proto)) + "-";
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.starts_with(prefix) && name.ends_with(".info"))
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting makes it repeatable, though by hash and not by source
    // name.
    std::sort(files.begin(), files.end());
    std::vector<SourceEntry> sources;
    for (const std::string& file : files) {
        SourceEntry entry;
        if (readInfo(file, entry) && alive(entry.pid))
            sources.push_back(std::move(entry));
    }
    return sources;
}

bool failing(std::string_view operation)
{
    const char* knobs = std::getenv("KVN_NETSIM_FAIL");
    if (!knobs)
        return false;
    std::istringstream list(knobs);
    std::string item;
    // Items have to match exactly, spaces included: "initialize, recv_create" does not name
    // recv_create.
    while (std::getline(list, item, ','))
        if (item == operation)
            return true;
    return false;
}

void reportFault(const std::string& text)
{
    const std::string line = "kvn-netvideo-sim: fault: " + text + "\n";
    std::fputs(line.c_str(), stderr);
    const std::string dir = folder();
    if (dir.empty())
        return;
    const int fd = open((dir + "/faults.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // One write in append mode, so that lines from several processes do not overwrite each other.
    [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
    close(fd);
}

}  // namespace kvn::netsim
