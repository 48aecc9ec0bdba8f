#include "platform/landlock.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvn {

namespace {

// The rights this file grants or refuses, by the bits the kernel gives them
// (include/uapi/linux/landlock.h); Debian 12's header knows the first few.
constexpr std::uint64_t kFsExecute = 1ULL << 0;
constexpr std::uint64_t kFsWriteFile = 1ULL << 1;
constexpr std::uint64_t kFsReadFile = 1ULL << 2;
constexpr std::uint64_t kFsReadDir = 1ULL << 3;
constexpr std::uint64_t kFsMakeChar = 1ULL << 6;
constexpr std::uint64_t kFsMakeBlock = 1ULL << 11;
constexpr std::uint64_t kFsTruncate = 1ULL << 14;
constexpr std::uint64_t kFsIoctlDev = 1ULL << 15;
constexpr int kFsRights = 18;  // up to "make whiteout"
constexpr int kNetRights = 4;  // TCP bind and connect, UDP bind and send
constexpr int kScopes = 2;     // abstract Unix sockets, signals
// What a rule on a file (not a folder) may hold.
constexpr std::uint64_t kFileRights = kFsExecute | kFsWriteFile | kFsReadFile | kFsTruncate | kFsIoctlDev;

// The ruleset's attributes as the newest kernels take them; older ones take
// the first fields only (the size says how many).
struct RulesetAttr {
    std::uint64_t fs;
    std::uint64_t net;
    std::uint64_t scoped;
};

std::size_t attrSize(const LandlockHandled& handled)
{
    if (handled.scoped != 0)
        return sizeof(RulesetAttr);
    if (handled.net != 0)
        return 2 * sizeof(std::uint64_t);
    return sizeof(std::uint64_t);
}

// Whether the kernel takes a ruleset that handles exactly these rights: a
// right it does not know is refused with EINVAL.
bool kernelKnows(const LandlockHandled& handled)
{
    const RulesetAttr attr{handled.fs, handled.net, handled.scoped};
    const long fd = ::syscall(SYS_landlock_create_ruleset, &attr, attrSize(handled), 0U);
    if (fd < 0)
        return false;
    ::close(int(fd));
    return true;
}

std::uint64_t grantedAccess(LandlockGrant grant)
{
    switch (grant) {
    case LandlockGrant::Read:
        return kFsReadFile | kFsReadDir;
    case LandlockGrant::ReadExecute:
        return kFsReadFile | kFsReadDir | kFsExecute;
    case LandlockGrant::ReadWrite:
        return ((1ULL << kFsRights) - 1) & ~(kFsExecute | kFsMakeChar | kFsMakeBlock | kFsIoctlDev);
    case LandlockGrant::Device:
        return kFsReadFile | kFsWriteFile | kFsTruncate;
    }
    return 0;
}

}  // namespace

int landlockAbi()
{
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? int(abi) : 0;
}

LandlockHandled landlockHandled(int abi)
{
    // Each right by itself, as the kernel knows it: versions add rights, and
    // a right this file knows that the kernel does not is left out.
    LandlockHandled handled;
    if (abi <= 0)
        return handled;
    for (int bit = 0; bit < kFsRights; ++bit)
        if (kernelKnows({1ULL << bit, 0, 0}))
            handled.fs |= 1ULL << bit;
    for (int bit = 0; bit < kNetRights; ++bit)
        if (kernelKnows({handled.fs, 1ULL << bit, 0}))
            handled.net |= 1ULL << bit;
    for (int bit = 0; bit < kScopes; ++bit)
        if (kernelKnows({handled.fs, handled.net, 1ULL << bit}))
            handled.scoped |= 1ULL << bit;
    return handled;
}

LandlockPlan::LandlockPlan(int abi, std::vector<LandlockRule> rules, LandlockNetwork network)
    : handled_(landlockHandled(abi)), rules_(std::move(rules))
{
    if (network == LandlockNetwork::LeftAlone)
        handled_.net = 0;
    prepared_.reserve(rules_.size());
    for (const LandlockRule& rule : rules_)
        prepared_.push_back({rule.path.c_str(), grantedAccess(rule.grant) & handled_.fs});
}

int LandlockPlan::applyInChild(int program) const
{
    if (handled_.fs == 0)
        return ENOSYS;
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return errno;
    const RulesetAttr attr{handled_.fs, handled_.net, handled_.scoped};
    const long ruleset = ::syscall(SYS_landlock_create_ruleset, &attr, attrSize(handled_), 0U);
    if (ruleset < 0)
        return errno;
    int failed = 0;
    landlock_path_beneath_attr run{};
    run.parent_fd = program;
    run.allowed_access = (kFsReadFile | kFsExecute) & handled_.fs;
    if (::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &run, 0U) != 0)
        failed = errno;
    for (const Prepared& rule : prepared_) {
        if (failed != 0)
            break;
        const int fd = ::open(rule.path, O_PATH | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                continue;
            failed = errno;
            break;
        }
        struct stat info {};
        landlock_path_beneath_attr beneath{};
        beneath.parent_fd = fd;
        beneath.allowed_access = rule.access;
        if (::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode))
            beneath.allowed_access &= kFileRights;
        const long added = beneath.allowed_access == 0
                               ? 0
                               : ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0U);
        if (added != 0)
            failed = errno;
        ::close(fd);
    }
    if (failed == 0 && ::syscall(SYS_landlock_restrict_self, ruleset, 0U) != 0)
        failed = errno;
    ::close(int(ruleset));
    return failed;
}

}  // namespace kvn
