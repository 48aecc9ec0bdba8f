#include "platform/runtime_dir/runtime_dir.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kvn::rundir {

namespace {

constexpr std::size_t kLongestRecord = 4096;

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string();
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string tempFolder()
{
    const std::string temp = variable("TMPDIR");
    return withoutTrailingSlashes(temp.empty() ? std::string("/tmp") : temp);
}

std::string usualPath()
{
    const std::string runtime = variable("XDG_RUNTIME_DIR");
    if (!runtime.empty())
        return withoutTrailingSlashes(runtime) + "/kavren";
    return tempFolder() + "/kavren-" + std::to_string(getuid());
}

// The prefix of the folders mkdtemp makes for this user.
std::string freshPrefix() { return tempFolder() + "/kavren-" + std::to_string(getuid()) + "."; }

// A folder of ours that nobody else may write into (a home's cache folder
// may be 0755).
bool ownFolder(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 022) == 0;
}

std::string homeFolder()
{
    if (std::string home = variable("HOME"); home.starts_with('/'))
        return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// Where the path of a fresh folder is kept: a folder of the user's own,
// which nobody else can have made first.
std::string recordFolder()
{
    std::string cache = variable("XDG_CACHE_HOME");
    if (!cache.starts_with('/')) {
        const std::string home = homeFolder();
        if (home.empty())
            return {};
        cache = home + "/.cache";
    }
    cache = withoutTrailingSlashes(cache);
    mkdir(cache.c_str(), 0700);
    const std::string folder = cache + "/kavren";
    mkdir(folder.c_str(), 0700);
    return ownFolder(cache) && ownFolder(folder) ? folder : std::string();
}

bool recordedFolderUsable(const std::string& path)
{
    const std::string prefix = freshPrefix();
    return path.size() > prefix.size() && path.starts_with(prefix) &&
           path.find('/', prefix.size()) == std::string::npos && isPrivateFolder(path);
}

std::string readRecord(int fd)
{
    std::string text(kLongestRecord, '\0');
    const ssize_t got = pread(fd, text.data(), text.size(), 0);
    text.resize(got > 0 ? std::size_t(got) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// The fresh folder of this user: the one the record names while it is
// still private, else a new one, recorded. The record's lock keeps two
// processes starting at once from making one each.
std::string freshFolder()
{
    const std::string folder = recordFolder();
    if (folder.empty())
        return {};
    const std::string record = folder + "/runtime-folder";
    const int fd = ::open(record.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    std::string path;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
        flock(fd, LOCK_EX) == 0) {
        path = readRecord(fd);
        if (!recordedFolderUsable(path)) {
            std::string pattern = freshPrefix() + "XXXXXX";
            path.clear();
            if (mkdtemp(pattern.data()) && chmod(pattern.c_str(), 0700) == 0 && isPrivateFolder(pattern)) {
                const std::string line = pattern + "\n";
                if (ftruncate(fd, 0) == 0 && pwrite(fd, line.data(), line.size(), 0) == ssize_t(line.size()))
                    path = pattern;
                else
                    rmdir(pattern.c_str());  // nobody else could find it
            }
        }
    }
    ::close(fd);  // and its lock
    return path;
}

}  // namespace

bool isPrivateFolder(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == 0700;
}

std::string privateSubfolder(const std::string& folder, const std::string& name)
{
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos)
        return {};
    const std::string path = folder + "/" + name;
    if (mkdir(path.c_str(), 0700) == 0)
        chmod(path.c_str(), 0700);  // the umask may have narrowed it
    return isPrivateFolder(path) ? path : std::string();
}

RuntimeFolder runtimeFolder()
{
    const std::string usual = usualPath();
    if (mkdir(usual.c_str(), 0700) == 0)
        chmod(usual.c_str(), 0700);  // ours, just made: the umask may have narrowed it
    if (isPrivateFolder(usual))
        return {usual, {}};
    return {freshFolder(), usual};
}

}  // namespace kvn::rundir
