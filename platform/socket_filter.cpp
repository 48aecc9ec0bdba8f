#include "platform/socket_filter.h"

#include <cerrno>
#include <cstddef>
#include <linux/audit.h>
#include <linux/netlink.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvn {

namespace {

// The architecture this program is built for: a call made by another one's
// numbers (32-bit entry points) is refused whole.
#if defined(__x86_64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kArchitecture = 0;  // no filter is offered
#endif
constexpr std::uint32_t kX32Bit = 0x40000000;

sock_filter bpfStatement(std::uint16_t code, std::uint32_t k) { return BPF_STMT(code, k); }
sock_filter bpfJump(std::uint16_t code, std::uint32_t k, std::uint8_t yes, std::uint8_t no)
{
    return BPF_JUMP(code, k, yes, no);
}

}  // namespace

bool seccompFiltersOffered()
{
    // A null program: EFAULT where filters exist, EINVAL where they do not.
    return kArchitecture != 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, nullptr, 0, 0) != 0 && errno == EFAULT;
}

SocketFilter::SocketFilter(SocketsAllowed allowed)
{
    const std::uint32_t refuse = SECCOMP_RET_ERRNO | (EAFNOSUPPORT & SECCOMP_RET_DATA);
    const std::uint32_t missing = SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA);
    // Jumps name where they go; each is made relative once all is laid out.
    enum Label : std::uint8_t { Next, Pair, Socket, Netlink, Refuse, Allow, Labels };
    struct Jump {
        std::size_t at;
        Label yes, no;
    };
    std::vector<Jump> jumps;
    std::size_t placed[Labels] = {};
    const auto jump = [&](std::uint32_t value, Label yes, Label no) {
        jumps.push_back({program_.size(), yes, no});
        program_.push_back(bpfJump(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 0));
    };
    const auto place = [&](Label label) { placed[label] = program_.size(); };
    const auto load = [&](std::size_t offset) { program_.push_back(bpfStatement(BPF_LD | BPF_W | BPF_ABS, offset)); };

    load(offsetof(seccomp_data, arch));
    program_.push_back(bpfJump(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0));
    program_.push_back(bpfStatement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    load(offsetof(seccomp_data, nr));
    // x86-64's x32 numbers reach the same calls by other numbers.
    program_.push_back(bpfJump(BPF_JMP | BPF_JGE | BPF_K, kX32Bit, 0, 1));
    program_.push_back(bpfStatement(BPF_RET | BPF_K, missing));
    program_.push_back(bpfJump(BPF_JMP | BPF_JEQ | BPF_K, SYS_io_uring_setup, 0, 1));
    program_.push_back(bpfStatement(BPF_RET | BPF_K, missing));
    jump(SYS_socketpair, Pair, Next);
    place(Next);
    jump(SYS_socket, Socket, Allow);
    // socketpair(domain, …): the engine's and the channel's pairs alone.
    place(Pair);
    load(offsetof(seccomp_data, args[0]));
    jump(AF_UNIX, Allow, Refuse);
    // socket(domain, type, protocol), by the domain's low word.
    place(Socket);
    load(offsetof(seccomp_data, args[0]));
    if (allowed == SocketsAllowed::UnixOnly) {
        jump(AF_UNIX, Allow, Refuse);
    } else {
        // The Internet's two families, and the routing tables' netlink,
        // which tells the interfaces and their addresses (read only, to a
        // process with no capability over them); no Unix socket but a pair.
        jump(AF_INET, Allow, Next);
        place(Next);
        jump(AF_INET6, Allow, Next);
        place(Next);
        jump(AF_NETLINK, Netlink, Refuse);
        place(Netlink);
        load(offsetof(seccomp_data, args[2]));
        jump(NETLINK_ROUTE, Allow, Refuse);
    }
    place(Refuse);
    program_.push_back(bpfStatement(BPF_RET | BPF_K, refuse));
    place(Allow);
    program_.push_back(bpfStatement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    // A jump to Next goes to the instruction after it.
    for (const Jump& each : jumps) {
        const auto offset = [&](Label label) {
            return std::uint8_t(label == Next ? 0 : placed[label] - each.at - 1);
        };
        program_[each.at].jt = offset(each.yes);
        program_[each.at].jf = offset(each.no);
    }
    header_.len = static_cast<unsigned short>(program_.size());
    header_.filter = program_.data();
}

int SocketFilter::installInChild() const
{
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &header_, 0, 0) == 0 ? 0 : errno;
}

}  // namespace kvn
