/*
 * Receives RTP on a loopback UDP port and passes each datagram to the video receiver of its
 * stream. start() binds the socket and launches the thread of receiveLoop(); route() finds or
 * creates the stream under mutex_ and feeds the receiver after releasing it. stop() wakes and
 * joins the thread, stops the receivers and closes the descriptors last. stopping_ is never
 * cleared, so a listener serves one start only.
 */
#include "harness/meetings/probe_listener.h"

#include "meetings/media/video_receiver.h"

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvn::telemost {

ProbeListener::~ProbeListener() { stop(); }

bool ProbeListener::start(int port, PayloadMap payloads, std::string& error)
{
    payloads_ = std::move(payloads);
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Whatever was opened before a failure stays in the members, and stop() closes it when the
    // listener is destroyed.
    if (socket_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = "cannot bind 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    // The thread starts last, so it sees payloads_ and the descriptors complete without a lock.
    thread_ = std::thread([this] { receiveLoop(); });
    return true;
}

void ProbeListener::stop()
{
    if (stopping_.exchange(true))
        return;
    if (wake_[1] >= 0) {
        // poll() waits without a timeout, so this byte is what ends an idle loop; its value does
        // not matter.
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
    }
    if (thread_.joinable())
        thread_.join();
    // The thread has ended, so no stream can be added any more. The receivers are stopped outside
    // mutex_.
    ProbeStreams streams;
    {
        std::lock_guard lock(mutex_);
        streams.swap(streams_);
    }
    for (auto& [ssrc, stream] : streams)
        stream.receiver->stop();
    // The RTCP callbacks hold the bare descriptor number, so the socket closes only after the
    // receivers were stopped; a closed number could be reused by another file.
    for (int fd : {socket_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
    socket_ = wake_[0] = wake_[1] = -1;
}

void ProbeListener::receiveLoop()
{
    // Larger than the biggest UDP payload, so no datagram is cut short.
    std::vector<uint8_t> buffer(65536);
    pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (!stopping_.load()) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t length =
            ::recvfrom(socket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
        // Empty datagrams and receive errors are dropped and the loop goes on.
        if (length > 0)
            route(buffer.data(), size_t(length), from);
    }
}

void ProbeListener::route(const uint8_t* data, size_t length, const sockaddr_in& from)
{
    std::shared_ptr<VideoReceiver> receiver;
    {
        std::lock_guard lock(mutex_);
        const std::optional<ProbeRoute> route = routeProbeDatagram(data, length, from, payloads_, streams_, kMaxStreams);
        if (!route)
            return;
        if (!route->opens) {
            receiver = streams_.at(route->ssrc).receiver;
        } else {
            const uint32_t ssrc = route->ssrc;
            receiver = std::make_shared<VideoReceiver>(
                "Media probe", "probe-" + std::to_string(ssrc),
                [this, ssrc](const std::string&, uint64_t, AVFrame* frame) { pictures_.keep(ssrc, frame); });
            // The callback outlives this call, so it copies the descriptor and the address; RTCP
            // goes to wherever the stream's first datagram came from.
            const int fd = socket_;
            receiver->configure(payloads_, [fd, from](const std::vector<uint8_t>& rtcp) {
                ::sendto(fd, rtcp.data(), rtcp.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
            });
            receiver->reset(1, true);
            streams_[ssrc] = Stream{ssrc, receiver, from};
        }
    }
    // Pushed without mutex_, so streams() need not wait for the receiver; the shared pointer keeps
    // it alive meanwhile.
    receiver->push(data, length);
}

std::vector<ProbeListener::Stream> ProbeListener::streams() const
{
    std::vector<Stream> out;
    std::lock_guard lock(mutex_);
    for (const auto& [ssrc, stream] : streams_)
        out.push_back(stream);
    return out;
}

}  // namespace kvn::telemost
