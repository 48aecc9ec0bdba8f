#pragma once
// Packets between this program and one helper process it started, over a
// socket pair made before the helper's start (no socket file anyone else
// could reach, SOCK_SEQPACKET: each packet arrives whole or not at all),
// each with up to four descriptors (shared memory, a file the helper may
// read). The program's end never waits: a send that finds the helper's
// buffer full fails (the helper stopped reading); the helper's end waits
// for room. A packet past kMaxPacket, or one that arrives cut, fails the
// reading side. Threads: one reads; any thread sends; close() from any
// thread wakes the reader.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

class PacketChannel {
public:
    static constexpr std::size_t kMaxPacket = 128 * 1024;
    static constexpr std::size_t kMaxDescriptors = 4;

    enum class Sending : std::uint8_t { NeverWait, WaitForRoom };

    // This program's end and the descriptor the helper is handed (the
    // caller closes it once the helper has it); null with the reason.
    static std::unique_ptr<PacketChannel> pair(int* helperEnd, std::string* error);
    // An end the process was handed (the helper's), owned from now on.
    static std::unique_ptr<PacketChannel> adopt(int fd, Sending sending);
    ~PacketChannel();
    PacketChannel(const PacketChannel&) = delete;
    PacketChannel& operator=(const PacketChannel&) = delete;

    // One packet with `descriptors` (which stay the caller's); false when
    // it is too large, the channel is closed or the peer cannot take it.
    bool send(const void* bytes, std::size_t size, const std::vector<int>& descriptors = {});
    // Reading thread: the next packet and the descriptors it carried (now
    // the caller's, close-on-exec). False at the peer's end, on close, on
    // an error or a packet that arrived cut.
    bool receive(std::vector<std::uint8_t>& packet, std::vector<int>& descriptors);
    // Any thread: every current and later operation fails.
    void close();

private:
    PacketChannel(int fd, Sending sending);

    const int fd_;
    const int wake_;
    const Sending sending_;
    std::unique_ptr<std::uint8_t[]> buffer_;
};

}  // namespace kvn
