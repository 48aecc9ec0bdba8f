/*
 * Moves whole packets and file descriptors over a socket pair, with an eventfd beside the socket
 * to wake the reader. receive() polls both, so close() can end a wait that has no time limit.
 * close() only signals and shuts down; the descriptor numbers stay taken until the destructor, so
 * a thread still inside send() or receive() can't hit a reused number. The packet buffer belongs
 * to the one reading thread, while send() keeps its state on the stack.
 */
#include "platform/packet_channel.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvn {

namespace {

// Room for a few packets each way: the helper's pictures go through shared
// memory, what the channel carries is small.
constexpr int kChannelBufferBytes = 1 << 20;

// Empties the list too, so the caller isn't left with numbers that are already closed.
void closeAll(std::vector<int>& descriptors)
{
    for (const int fd : descriptors)
        ::close(fd);
    descriptors.clear();
}

}  // namespace

std::unique_ptr<PacketChannel> PacketChannel::pair(int* helperEnd, std::string* error)
{
    int ends[2];
    // Both ends are close-on-exec, so the helper's end must be duplicated or have the flag cleared
    // to survive the exec.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        *error = std::string("socketpair: ") + std::strerror(errno);
        return nullptr;
    }
    for (const int fd : ends) {
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kChannelBufferBytes, sizeof kChannelBufferBytes);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kChannelBufferBytes, sizeof kChannelBufferBytes);
    }
    *helperEnd = ends[1];
    return std::unique_ptr<PacketChannel>(new PacketChannel(ends[0], Sending::NeverWait));
}

std::unique_ptr<PacketChannel> PacketChannel::adopt(int fd, Sending sending)
{
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return std::unique_ptr<PacketChannel>(new PacketChannel(fd, sending));
}

// The spare byte exposes oversized packets: one of 131,073 bytes fits the buffer but exceeds
// kMaxPacket, and a longer one sets MSG_TRUNC.
PacketChannel::PacketChannel(int fd, Sending sending)
    : fd_(fd),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      sending_(sending),
      buffer_(new std::uint8_t[kMaxPacket + 1])
{
}

// The reader and all senders must be done by now, because the descriptors and the buffer go away
// here.
PacketChannel::~PacketChannel()
{
    close();
    ::close(fd_);
    if (wake_ >= 0)
        ::close(wake_);
}

void PacketChannel::close()
{
    // Nothing reads the eventfd back, so it stays readable and every later receive() fails as
    // well.
    const std::uint64_t one = 1;
    if (wake_ >= 0)
        [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
    ::shutdown(fd_, SHUT_RDWR);
}

bool PacketChannel::send(const void* bytes, std::size_t size, const std::vector<int>& descriptors)
{
    if (size > kMaxPacket || size == 0 || descriptors.size() > kMaxDescriptors)
        return false;
    iovec part{const_cast<void*>(bytes), size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)] = {};
    if (!descriptors.empty()) {
        message.msg_control = control;
        // Sized to the descriptors actually sent, not to the full control array.
        message.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
        std::memcpy(CMSG_DATA(header), descriptors.data(), sizeof(int) * descriptors.size());
    }
    for (;;) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // end the process.
        const int flags = MSG_NOSIGNAL | (sending_ == Sending::NeverWait ? MSG_DONTWAIT : 0);
        const ssize_t sent = ::sendmsg(fd_, &message, flags);
        if (sent == ssize_t(size))
            return true;
        if (sent < 0 && errno == EINTR)
            continue;
        return false;
    }
}

bool PacketChannel::receive(std::vector<std::uint8_t>& packet, std::vector<int>& descriptors)
{
    descriptors.clear();
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Looked at before the socket, so after close() packets still queued are not delivered.
        if (fds[1].revents & POLLIN)
            return false;
        iovec part{buffer_.get(), kMaxPacket + 1};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)] = {};
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // Never blocks here: if the socket has nothing after all, the loop returns to poll(),
        // where close() is noticed.
        const ssize_t got = ::recvmsg(fd_, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); got >= 0 && header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
                continue;
            // On 64-bit Linux the header takes 16 bytes, so a length of 24 means (24 - 16) / 4 = 2
            // descriptors.
            const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
                descriptors.push_back(fd);
            }
        }
        // Zero bytes means the peer has closed, as send() refuses empty packets. Descriptors that
        // came with a rejected packet are already open in this process and would leak unless
        // closed here.
        if (got <= 0 || std::size_t(got) > kMaxPacket || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) {
            closeAll(descriptors);
            return false;
        }
        packet.assign(buffer_.get(), buffer_.get() + got);
        return true;
    }
}

}  // namespace kvn
