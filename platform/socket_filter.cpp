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
    const bool internet = allowed == SocketsAllowed::UnixAndInternet;
    program_ = {
        bpfStatement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        bpfJump(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
        bpfStatement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        bpfStatement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        // x86-64's x32 numbers reach the same calls by other numbers.
        bpfJump(BPF_JMP | BPF_JGE | BPF_K, kX32Bit, 0, 1),
        bpfStatement(BPF_RET | BPF_K, missing),
        bpfJump(BPF_JMP | BPF_JEQ | BPF_K, SYS_io_uring_setup, 0, 1),
        bpfStatement(BPF_RET | BPF_K, missing),
        bpfJump(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 1, 0),
        bpfJump(BPF_JMP | BPF_JEQ | BPF_K, SYS_socketpair, 0, 10),
        // socket(domain, type, protocol), socketpair(domain, …): the domain's low word.
        bpfStatement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        bpfJump(BPF_JMP | BPF_JEQ | BPF_K, AF_UNIX, 7, 0),
        bpfJump(BPF_JMP | BPF_JEQ | BPF_K, internet ? AF_INET : AF_UNIX, 6, 0),
        bpfJump(BPF_JMP | BPF_JEQ | BPF_K, internet ? AF_INET6 : AF_UNIX, 5, 0),
        // The routing tables' netlink, which tells the interfaces and their
        // addresses: read only, to a process with no capability over them.
        bpfJump(BPF_JMP | BPF_JEQ | BPF_K, internet ? AF_NETLINK : AF_UNIX, 0, 3),
        bpfStatement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        bpfJump(BPF_JMP | BPF_JEQ | BPF_K, NETLINK_ROUTE, 2, 0),
        bpfStatement(BPF_RET | BPF_K, refuse),
        bpfStatement(BPF_RET | BPF_K, refuse),
        bpfStatement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        bpfStatement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    header_.len = static_cast<unsigned short>(program_.size());
    header_.filter = program_.data();
}

int SocketFilter::installInChild() const
{
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &header_, 0, 0) == 0 ? 0 : errno;
}

}  // namespace kvn
