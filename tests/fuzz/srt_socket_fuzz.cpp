// What any peer on the network may send an SRT output that listens: the
// bytes as UDP datagrams (each a two-byte length and its bytes) at a
// listening SrtSocket, set up from an SRT address's query (the bytes up to
// the first NUL, read by srtSettingsFromUrl as the output reads its URL;
// the listener's own host and port kept). The socket is opened as the SRT
// output opens it, asked to stop once the datagrams are in: it either takes
// a caller or stops with a reason, and closes whatever came.
#include "fuzz_check.h"
#include "outputs/stream_targets.h"
#include "platform/srt_socket.h"
#include "tests/support/free_udp_port.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int basePort = 0;

void sendDatagrams(int port, const std::uint8_t* data, std::size_t size)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(std::uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (std::size_t at = 0; at + 2 <= size;) {
        const std::size_t length = std::min<std::size_t>((data[at] << 8 | data[at + 1]), size - at - 2);
        ::sendto(s, data + at + 2, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        at += 2 + length;
    }
    ::close(s);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!kvn::SrtSocket::available())
        std::abort();  // no libsrt: nothing to fuzz
    basePort = kvn::test::freeUdpPort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    static unsigned runs = 0;
    const int port = basePort + int(runs++ % 64);  // a closed listener's port may linger a while
    const std::uint8_t* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t querySize = nul ? std::size_t(nul - data) : size;
    kvn::SrtSettings settings = kvn::srtSettingsFromUrl(
        "srt://127.0.0.1:" + std::to_string(port) + "?" + std::string(reinterpret_cast<const char*>(data), querySize));
    settings.mode = "listener";
    settings.host = "127.0.0.1";
    settings.port = port;
    const std::uint8_t* datagrams = nul ? nul + 1 : data + size;
    const std::size_t datagramBytes = std::size_t(data + size - datagrams);
    int asked = 0;
    kvn::SrtSocket socket;
    std::string error;
    const bool opened = socket.open(
        settings,
        [&] {
            if (asked++ == 0) {
                sendDatagrams(port, datagrams, datagramBytes);
                return false;
            }
            return true;
        },
        &error, true);
    check(opened || !error.empty());
    if (opened) {
        std::uint8_t buffer[1316];
        socket.recv(buffer, sizeof buffer);
        kvn::SrtSocket::Stats stats;
        socket.stats(&stats);
    }
    socket.close();
    return 0;
}
