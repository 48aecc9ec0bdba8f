#include "platform/confined_child.h"

#include "platform/folder_copy.h"
#include "platform/process_files.h"
#include "platform/process_group.h"
#include "platform/socket_filter.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
#include <linux/sched.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvn {

namespace {

constexpr std::uint64_t kMountAttrReadOnly = 0x00000001;  // MOUNT_ATTR_RDONLY (linux/mount.h)

// The child's steps, as it reports the one that failed.
enum class ChildStep : std::uint32_t {
    Descriptors = 1,
    User,
    Namespaces,
    Users,
    Mounts,
    Folders,
    Landlock,
    Filter,
    Program,
    Proc,
    Cgroup,
    Copy,
    Limits,
};

const char* stepText(std::uint32_t step)
{
    switch (ChildStep(step)) {
    case ChildStep::Descriptors:
        return "handing over its descriptors";
    case ChildStep::User:
        return "leaving root";
    case ChildStep::Namespaces:
        return "making its namespaces";
    case ChildStep::Users:
        return "mapping its user";
    case ChildStep::Mounts:
        return "covering the user's folders";
    case ChildStep::Folders:
        return "making its private folders";
    case ChildStep::Landlock:
        return "applying its Landlock rules";
    case ChildStep::Filter:
        return "installing its socket filter";
    case ChildStep::Program:
        return "starting its program";
    case ChildStep::Proc:
        return "mounting its /proc";
    case ChildStep::Cgroup:
        return "joining its cgroup";
    case ChildStep::Copy:
        return "copying what it is given";
    case ChildStep::Limits:
        return "setting its limits";
    }
    return "starting";
}

std::string readSysctl(const char* path)
{
    char buffer[64] = {};
    FILE* file = std::fopen(path, "re");
    if (!file)
        return {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    return std::string(buffer, n);
}

// Everything the child needs, made before the fork: after it the child
// calls only system calls on this memory.
struct ChildPlan {
    std::vector<std::string> strings;  // owns what the pointers below name
    std::vector<char*> argv;
    std::vector<char*> envp;
    std::string uidMap;
    std::string gidMap;
    bool leaveRoot = false;
    unsigned childId = 0;  // a child of root's user and group
    std::vector<const char*> covered;
    std::vector<const char*> made;
    std::vector<std::pair<const char*, const char*>> bound;  // outside, inside
    std::vector<char> readOnly;                               // of each bound
    std::vector<std::pair<const char*, const char*>> copied;  // from, into
    std::vector<std::uint64_t> copiedBytes;                   // the most of each
    const char* workingFolder = "/";
    std::string oomScore;  // its oom_score_adj as written; empty: left as it is
    int go = -1;        // the child's end: the parent has mapped its user
    int parentFd = -1;  // the parent's pidfd: readable once it ended
};

[[noreturn]] void failChild(int report, ChildStep step, int error)
{
    const std::uint32_t words[2] = {std::uint32_t(step), std::uint32_t(error)};
    [[maybe_unused]] const ssize_t n = ::write(report, words, sizeof words);
    ::_exit(127);
}

// Raw system calls for the ids: a child of clone3 is no thread glibc knows,
// whose wrappers would ask every thread of the parent to change with it.
bool leaveRootInChild(unsigned id)
{
    return ::syscall(SYS_setgroups, 0, nullptr) == 0 && ::syscall(SYS_setresgid, id, id, id) == 0 &&
           ::syscall(SYS_setresuid, id, id, id) == 0;
}

constexpr std::size_t kMostBound = 16;

// A forked child moving itself into its cgroup (writing 0 names the writer).
bool joinCgroup(int cgroup)
{
    const int procs = ::openat(cgroup, "cgroup.procs", O_WRONLY | O_CLOEXEC);
    if (procs < 0)
        return false;
    const bool joined = ::write(procs, "0", 1) == 1;
    ::close(procs);
    return joined;
}

// A bind made read-only, all below it too, keeping the flags the kernel
// locked on what it was bound from (nosuid, nodev, noexec, atime).
bool makeReadOnly(const char* inside)
{
    struct {
        std::uint64_t set, clear, propagation, userns;
    } attributes{kMountAttrReadOnly, 0, 0, 0};
    if (::syscall(SYS_mount_setattr, AT_FDCWD, inside, unsigned(AT_RECURSIVE), &attributes, sizeof attributes) == 0)
        return true;
    if (errno != ENOSYS)
        return false;
    struct statvfs now {};
    if (::statvfs(inside, &now) != 0)
        return false;
    unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY;
    for (const auto& [held, flag] : {std::pair{ST_NOSUID, MS_NOSUID}, {ST_NODEV, MS_NODEV}, {ST_NOEXEC, MS_NOEXEC},
                                     {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME},
                                     {ST_RELATIME, MS_RELATIME}})
        if (now.f_flag & held)
            flags |= flag;
    return ::mount(nullptr, inside, nullptr, flags, nullptr) == 0;
}

// Namespaces only: what is bound, opened as the outside reaches it, before
// the covering, and never through a link where it is named. A child of
// root opens it before it leaves root: the operator's profile may lie
// below a folder only root enters (root's home).
void openBoundInChild(const ChildPlan& prepared, int (&sources)[kMostBound], int report)
{
    if (prepared.bound.size() > kMostBound)
        failChild(report, ChildStep::Mounts, E2BIG);
    for (std::size_t i = 0; i < prepared.bound.size(); ++i)
        if ((sources[i] = ::open(prepared.bound[i].first, O_PATH | O_NOFOLLOW | O_CLOEXEC)) < 0)
            failChild(report, ChildStep::Mounts, errno);
}

// Namespaces only: the folders copied and the folders they are copied
// into, opened as the outside reaches them (before the covering, and as
// root for a child of root), never through a link where they are named.
void openCopiedInChild(const ChildPlan& prepared, int (&copies)[kMostBound][2], int report)
{
    if (prepared.copied.size() > kMostBound)
        failChild(report, ChildStep::Copy, E2BIG);
    for (std::size_t i = 0; i < prepared.copied.size(); ++i)
        if ((copies[i][0] = ::open(prepared.copied[i].first, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0 ||
            (copies[i][1] = ::open(prepared.copied[i].second, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0)
            failChild(report, ChildStep::Copy, errno);
}

// Namespaces only: the covered folders, the made ones, the bound ones
// (`sources`, opened by openBoundInChild) and the PID namespace's own /proc.
void mountInChild(const ChildPlan& prepared, const int (&sources)[kMostBound], int report)
{
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        failChild(report, ChildStep::Mounts, errno);
    const std::size_t bound = prepared.bound.size();
    // A folder that is not there, or that the child cannot reach (below one
    // only root enters, for a child of root), its program cannot reach either.
    for (const char* folder : prepared.covered)
        if (::mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0700") != 0 && errno != ENOENT &&
            errno != ENOTDIR && errno != EACCES)
            failChild(report, ChildStep::Mounts, errno);
    for (const char* folder : prepared.made)
        if (::mkdir(folder, 0700) != 0 && errno != EEXIST)
            failChild(report, ChildStep::Folders, errno);
    for (std::size_t i = 0; i < bound; ++i) {
        struct stat source {};
        if (::fstat(sources[i], &source) != 0)
            failChild(report, ChildStep::Mounts, errno);
        const char* inside = prepared.bound[i].second;
        const int made = S_ISDIR(source.st_mode) ? ::mkdir(inside, 0700)
                                                 : ::open(inside, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (made < 0 && errno != EEXIST)
            failChild(report, ChildStep::Folders, errno);
        if (made > 0 && !S_ISDIR(source.st_mode))
            ::close(made);
        char link[48];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", sources[i]);
        if (::mount(link, inside, nullptr, MS_BIND | MS_REC, nullptr) != 0)
            failChild(report, ChildStep::Mounts, errno);
        if (prepared.readOnly[i] && !makeReadOnly(inside))
            failChild(report, ChildStep::Mounts, errno);
        ::close(sources[i]);
    }
    if (::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
        failChild(report, ChildStep::Proc, errno);
}

// The forked child, until its program runs or it fails.
[[noreturn]] void runChild(const ConfinedCommand& command, const ChildPlan& prepared, const LandlockPlan& landlock,
                           const SocketFilter& filter, int program, int output, int report, pid_t parent)
{
    leadOwnGroup();
    // A forked child joins its cgroup first (one under namespaces is born there).
    if (command.fence != NetworkFence::Namespaces && command.cgroup >= 0 && !joinCgroup(command.cgroup))
        failChild(report, ChildStep::Cgroup, errno);
    const rlimit most{rlim_t(command.mostData), rlim_t(command.mostData)};
    if ((command.mostData > 0 && ::setrlimit(RLIMIT_DATA, &most) != 0) ||
        (!prepared.oomScore.empty() && !writeKernelFile("/proc/self/oom_score_adj", prepared.oomScore)))
        failChild(report, ChildStep::Limits, errno);
    // The handed descriptors go above every place first, then into 3, 4, …;
    // the report and the program's descriptor after them, closed by the exec.
    const int count = int(command.descriptors.size());
    const int above = 3 + count + 2;
    int raised[64];
    if (count > 64)
        failChild(report, ChildStep::Descriptors, E2BIG);
    for (int i = 0; i < count; ++i)
        if ((raised[i] = ::fcntl(command.descriptors[std::size_t(i)], F_DUPFD_CLOEXEC, above + 64)) < 0)
            failChild(report, ChildStep::Descriptors, errno);
    const int reportHigh = ::fcntl(report, F_DUPFD_CLOEXEC, above + 64);
    const int programHigh = ::fcntl(program, F_DUPFD_CLOEXEC, above + 64);
    const int outputHigh = ::fcntl(output, F_DUPFD_CLOEXEC, above + 64);
    const int goHigh = prepared.go < 0 ? -1 : ::fcntl(prepared.go, F_DUPFD_CLOEXEC, above + 64);
    const int parentHigh = prepared.parentFd < 0 ? -1 : ::fcntl(prepared.parentFd, F_DUPFD_CLOEXEC, above + 64);
    if (reportHigh < 0 || programHigh < 0 || outputHigh < 0 || (prepared.go >= 0 && goHigh < 0) ||
        (prepared.parentFd >= 0 && parentHigh < 0))
        failChild(report, ChildStep::Descriptors, errno);
    report = reportHigh;
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(outputHigh, 1) < 0 || ::dup2(outputHigh, 2) < 0)
        failChild(report, ChildStep::Descriptors, errno);
    for (int i = 0; i < count; ++i)
        if (::dup2(raised[i], 3 + i) < 0)
            failChild(report, ChildStep::Descriptors, errno);
    if (::dup3(reportHigh, 3 + count, O_CLOEXEC) < 0 || ::dup3(programHigh, 4 + count, O_CLOEXEC) < 0 ||
        (goHigh >= 0 && ::dup3(goHigh, 5 + count, O_CLOEXEC) < 0) ||
        (parentHigh >= 0 && ::dup3(parentHigh, 6 + count, O_CLOEXEC) < 0))
        failChild(report, ChildStep::Descriptors, errno);
    report = 3 + count;
    program = 4 + count;
    const int go = goHigh >= 0 ? 5 + count : -1;
    const int parentFd = parentHigh >= 0 ? 6 + count : -1;
    ::syscall(SYS_close_range, 7 + count, ~0U, 0U);

    if (command.fence == NetworkFence::Namespaces) {
        // Born in its namespaces; its user is mapped by the parent, which
        // says so (0), or why not.
        int mapped = EPIPE;
        if (::read(go, &mapped, sizeof mapped) != ssize_t(sizeof mapped) || mapped != 0)
            failChild(report, ChildStep::Users, mapped);
        ::close(go);
        int sources[kMostBound];
        openBoundInChild(prepared, sources, report);
        int copies[kMostBound][2];
        openCopiedInChild(prepared, copies, report);
        // Root's groups and id are no helper's: it runs as an id of its own.
        if (prepared.leaveRoot && !leaveRootInChild(prepared.childId))
            failChild(report, ChildStep::User, errno);
        // Copied as the id it runs as, whose the copies are to be.
        for (std::size_t i = 0; i < prepared.copied.size(); ++i) {
            const FolderCopyLimits limits{.mostBytes = prepared.copiedBytes[i]};
            if (const int error = copyFolderContents(copies[i][0], copies[i][1], limits); error != 0)
                failChild(report, ChildStep::Copy, error);
            ::close(copies[i][0]);
            ::close(copies[i][1]);
        }
        mountInChild(prepared, sources, report);
    } else if (prepared.leaveRoot && (::setgroups(0, nullptr) != 0 ||
                                      ::setresgid(prepared.childId, prepared.childId, prepared.childId) != 0 ||
                                      ::setresuid(prepared.childId, prepared.childId, prepared.childId) != 0)) {
        failChild(report, ChildStep::User, errno);
    }
    if (::chdir(prepared.workingFolder) != 0)
        failChild(report, ChildStep::Folders, errno);
    if (const int error = landlock.applyInChild(program); error != 0)
        failChild(report, ChildStep::Landlock, error);
    const bool filtered = command.socketFilter || command.fence == NetworkFence::SocketFilter;
    if (const int error = filtered ? filter.installInChild() : 0; error != 0)
        failChild(report, ChildStep::Filter, error);
    // A change of credentials (the namespace, the Landlock domain) cleared
    // the parent's death signal that leadOwnGroup set: set again last, and
    // a parent gone meanwhile is noticed (its pidfd readable; from a PID
    // namespace of its own the child sees no parent's id).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (parentFd >= 0) {
        pollfd ended{parentFd, POLLIN, 0};
        if (::poll(&ended, 1, 0) != 0)
            ::_exit(127);
        ::close(parentFd);
    } else if (::getppid() != parent) {
        ::_exit(127);
    }
    ::syscall(SYS_execveat, program, "", prepared.argv.data(), prepared.envp.data(), AT_EMPTY_PATH);
    failChild(report, ChildStep::Program, errno);
}

// Namespaces only: the child's user and group as the parent maps them.
bool mapChild(pid_t pid, const ChildPlan& prepared)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    // A child of root may drop root's groups in its namespace; another's keeps them.
    if (!prepared.leaveRoot && !writeKernelFile(proc + "/setgroups", "deny"))
        return false;
    return writeKernelFile(proc + "/uid_map", prepared.uidMap) && writeKernelFile(proc + "/gid_map", prepared.gidMap);
}

// A child in namespaces of its own from birth (clone3), so that it is the
// first process of its PID namespace, and in its cgroup from birth where
// it has one, so that everything it makes is the cgroup's; its pidfd made
// with it.
pid_t cloneIntoNamespaces(const ConfinedCommand& command, bool intoCgroup, int* pidfd)
{
    clone_args args{};
    args.flags = CLONE_PIDFD | CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWIPC | CLONE_NEWPID |
                 (command.reachesNetwork ? 0 : CLONE_NEWNET) | (intoCgroup ? CLONE_INTO_CGROUP : 0);
    args.pidfd = std::uint64_t(reinterpret_cast<std::uintptr_t>(pidfd));
    args.exit_signal = SIGCHLD;
    args.cgroup = intoCgroup ? std::uint64_t(command.cgroup) : 0;
    return pid_t(::syscall(SYS_clone3, &args, sizeof args));
}

}  // namespace

KernelConfinement kernelConfinement()
{
    KernelConfinement offered;
    offered.landlockAbi = landlockAbi();
    offered.seccomp = seccompFiltersOffered();
    // Debian's switch for unprivileged user namespaces, where it exists,
    // and the count every kernel has (0: none may be made).
    const std::string debian = readSysctl("/proc/sys/kernel/unprivileged_userns_clone");
    const std::string most = readSysctl("/proc/sys/user/max_user_namespaces");
    offered.namespaces = (::geteuid() == 0 || debian.empty() || debian[0] != '0') && !most.empty() && most[0] != '0';
    return offered;
}

std::optional<ConfinedChild> startConfined(const ConfinedCommand& command, std::string* error)
{
    const auto failed = [error](const char* what) {
        *error = std::string(what) + ": " + std::strerror(errno);
        return std::nullopt;
    };
    const bool namespaces = command.fence == NetworkFence::Namespaces;
    const int program = ::open(command.program.c_str(), O_PATH | O_CLOEXEC);
    if (program < 0)
        return failed(command.program.c_str());

    ChildPlan prepared;
    prepared.strings.reserve(1 + command.arguments.size() + command.environment.size());
    prepared.strings.push_back(command.program);
    for (const std::string& argument : command.arguments)
        prepared.strings.push_back(argument);
    for (const std::string& entry : command.environment)
        prepared.strings.push_back(entry);
    for (std::size_t i = 0; i < prepared.strings.size(); ++i)
        (i <= command.arguments.size() ? prepared.argv : prepared.envp).push_back(prepared.strings[i].data());
    prepared.argv.push_back(nullptr);
    prepared.envp.push_back(nullptr);
    // Not root inside: the child keeps no capability past its exec.
    prepared.leaveRoot = ::geteuid() == 0;
    prepared.childId = prepared.leaveRoot ? childOfRootId() : 0;
    const unsigned outsideUid = prepared.leaveRoot ? prepared.childId : ::geteuid();
    const unsigned outsideGid = prepared.leaveRoot ? prepared.childId : ::getegid();
    prepared.uidMap = std::to_string(outsideUid) + " " + std::to_string(outsideUid) + " 1";
    prepared.gidMap = std::to_string(outsideGid) + " " + std::to_string(outsideGid) + " 1";
    for (const std::string& folder : command.covered)
        prepared.covered.push_back(folder.c_str());
    for (const std::string& folder : command.made)
        prepared.made.push_back(folder.c_str());
    for (const ConfinedCommand::Bound& each : command.bound) {
        prepared.bound.emplace_back(each.outside.c_str(), each.inside.c_str());
        prepared.readOnly.push_back(each.readOnly ? 1 : 0);
    }
    for (const ConfinedCommand::Copied& each : command.copied) {
        prepared.copied.emplace_back(each.from.c_str(), each.into.c_str());
        prepared.copiedBytes.push_back(each.mostBytes);
    }
    prepared.workingFolder = command.workingFolder.c_str();
    if (command.outOfMemoryBefore > 0) {
        FILE* own = std::fopen("/proc/self/oom_score_adj", "re");
        int score = 0;
        if (own) {
            if (std::fscanf(own, "%d", &score) != 1)
                score = 0;
            std::fclose(own);
        }
        prepared.oomScore = std::to_string(std::min(1000, score + command.outOfMemoryBefore));
    }
    const LandlockPlan landlock(command.landlockAbi, command.rules,
                                command.reachesNetwork && namespaces ? LandlockNetwork::LeftAlone
                                                                     : LandlockNetwork::Refused);
    const SocketFilter filter(command.reachesNetwork && namespaces ? SocketsAllowed::UnixAndInternet
                                                                   : SocketsAllowed::UnixOnly);

    int output[2];
    int report[2];
    int go[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(program);
        return failed("a pipe for its output");
    }
    if (::pipe2(report, O_CLOEXEC) != 0 || (namespaces && ::pipe2(go, O_CLOEXEC) != 0)) {
        const int pipeError = errno;
        ::close(program);
        ::close(output[0]);
        ::close(output[1]);
        errno = pipeError;
        return failed("a pipe for its report");
    }
    const pid_t parent = ::getpid();
    prepared.go = go[0];
    prepared.parentFd = namespaces ? int(::syscall(SYS_pidfd_open, parent, 0)) : -1;
    int pidfd = -1;
    bool inCgroup = namespaces && command.cgroup >= 0;
    pid_t pid = namespaces ? cloneIntoNamespaces(command, inCgroup, &pidfd) : ::fork();
    if (pid < 0 && inCgroup) {
        // A kernel or a cgroup that takes no child at birth: started in the
        // program's cgroup, and told so (its sockets are then not placed by it).
        inCgroup = false;
        pid = cloneIntoNamespaces(command, false, &pidfd);
    }
    if (pid == 0)
        runChild(command, prepared, landlock, filter, program, output[1], report[1], parent);
    const int forkError = errno;
    ::close(program);
    ::close(output[1]);
    ::close(report[1]);
    if (prepared.parentFd >= 0)
        ::close(prepared.parentFd);
    if (go[0] >= 0)
        ::close(go[0]);
    if (pid < 0) {
        ::close(output[0]);
        ::close(report[0]);
        if (go[1] >= 0)
            ::close(go[1]);
        errno = forkError;
        return failed(namespaces ? "making its namespaces" : "fork");
    }
    if (namespaces) {
        // The child waits for its user's map; a map refused ends it, and
        // it reports why as any step of its own.
        const int mapped = mapChild(pid, prepared) ? 0 : (errno != 0 ? errno : EPERM);
        [[maybe_unused]] const ssize_t n = ::write(go[1], &mapped, sizeof mapped);
        ::close(go[1]);
        go[1] = -1;
    }
    ConfinedChild child;
    child.pid = pid;
    child.inCgroup = inCgroup;
    child.pidfd = namespaces ? pidfd : int(::syscall(SYS_pidfd_open, pid, 0));
    child.output = output[0];
    child.failure = report[0];
    ::fcntl(child.output, F_SETFL, ::fcntl(child.output, F_GETFL) | O_NONBLOCK);
    ::fcntl(child.failure, F_SETFL, ::fcntl(child.failure, F_GETFL) | O_NONBLOCK);
    if (child.pidfd < 0) {
        const int pidfdError = errno;
        ::kill(pid, SIGKILL);
        ::close(child.output);
        ::close(child.failure);
        errno = pidfdError;
        return failed("pidfd_open");
    }
    return child;
}

std::optional<std::string> confinementFailure(int failure)
{
    std::uint32_t words[2] = {};
    const ssize_t n = ::read(failure, words, sizeof words);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return std::nullopt;
    if (n <= 0)
        return std::string();
    if (n != ssize_t(sizeof words))
        return std::string("starting: its report was cut short");
    return std::string(stepText(words[0])) + ": " + std::strerror(int(words[1]));
}

}  // namespace kvn
