// A page host gone hostile, for page_share.js and page_native.js: the
// program starts it in a real host's place (KVN_PAGE_HOST_PROGRAM, honoured
// while the harness runs), confined as the real one is, and it speaks the
// wire (sources/browser/page_wire.h). What it does is the fragment of the
// first address it is told to load:
//   #flood   a page's console packets of 200 KB, as fast as the channel takes them
//   #block   one packet whose text is 64 MiB, in a block of its own
//   #probe=<path>|<path>…   tries to open each and logs "probe <path>: <result>"
//   #names=<text>|<text>…   logs "names <text>: <where>", where the host's
//                           /proc/self/mountinfo, environ or cmdline hold
//                           the text, or "nowhere"
//   #call=<port>~<bytes>|…  a process below the host connects to each port
//                           on 127.0.0.1, sends the bytes (percent-encoded)
//                           and logs "call <port>: <first line back>", or
//                           "closed" or "refused: <why>"
// Else it answers heartbeats and loads as a quiet page. Like a real host it
// makes itself not dumpable first.
#include "platform/packet_channel.h"
#include "sources/browser/page_wire.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kvn::pagewire::Kind;
using kvn::pagewire::Packet;

bool tell(kvn::PacketChannel& channel, Kind kind, std::uint32_t page, std::uint32_t id, QByteArray text = {})
{
    Packet packet;
    packet.kind = kind;
    packet.page = page;
    packet.id = id;
    packet.text = std::move(text);
    return kvn::pagewire::send(channel, packet);
}

// One call to a port of this machine, as native code inside a host would make it.
std::string call(int port, const QByteArray& bytes)
{
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0)
        return std::string("refused: ") + std::strerror(errno);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const std::string why = std::string("refused: ") + std::strerror(errno);
        ::close(client);
        return why;
    }
    const timeval wait{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    (void)!::send(client, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    // Retried when a stop and continue interrupts it, as a timed receive is.
    for (ssize_t n; answer.find('\n') == std::string::npos &&
                    ((n = ::recv(client, buffer, sizeof buffer, 0)) > 0 || (n < 0 && errno == EINTR));)
        if (n > 0)
            answer.append(buffer, std::size_t(n));
    ::close(client);
    if (answer.empty())
        return "closed";
    answer = answer.substr(0, answer.find('\n'));
    if (!answer.empty() && answer.back() == '\r')
        answer.pop_back();
    return answer;
}

void act(kvn::PacketChannel& channel, std::uint32_t page, const QByteArray& fragment)
{
    if (fragment.startsWith("call=")) {
        // From a process below the host, as the engine's processes are.
        const pid_t below = ::fork();
        if (below == 0) {
            // The engine's address may carry the "|" percent-encoded.
            for (const QByteArray& one : QByteArray(fragment.mid(5)).replace("%7C", "|").split('|')) {
                const qsizetype tilde = one.indexOf('~');
                const int port = one.left(tilde).toInt();
                const std::string result = call(port, QByteArray::fromPercentEncoding(one.mid(tilde + 1)));
                tell(channel, Kind::Log, 0, 0, QByteArray::fromStdString("call " + std::to_string(port) + ": " + result));
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(below, &status, 0);
        return;
    }
    if (fragment == "flood") {
        const QByteArray chunk(200 * 1024, 'x');
        while (tell(channel, Kind::Console, page, 0, "0:" + chunk)) {
        }
    } else if (fragment == "block") {
        tell(channel, Kind::Console, page, 0, QByteArray(64 * 1024 * 1024, 'x'));
    } else if (fragment.startsWith("names=")) {
        for (const QByteArray& text : QByteArray::fromPercentEncoding(fragment.mid(6)).split('|')) {
            std::string where;
            for (const char* file : {"/proc/self/mountinfo", "/proc/self/environ", "/proc/self/cmdline"}) {
                const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
                QByteArray held;
                char buffer[4096];
                for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                    held.append(buffer, n);
                if (fd >= 0)
                    ::close(fd);
                if (held.contains(text))
                    where += std::string(where.empty() ? "" : ",") + file;
            }
            tell(channel, Kind::Log, 0, 0,
                 "names " + text + ": " + QByteArray::fromStdString(where.empty() ? "nowhere" : where));
        }
    } else if (fragment.startsWith("probe=")) {
        for (const QByteArray& path : QByteArray::fromPercentEncoding(fragment.mid(6)).split('|')) {
            const std::string name = path.toStdString();
            const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
            const std::string result = fd >= 0 ? "opened" : std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            tell(channel, Kind::Log, 0, 0, QByteArray::fromStdString("probe " + name + ": " + result));
        }
    }
}

}  // namespace

int main()
{
    ::prctl(PR_SET_DUMPABLE, 0);
    std::unique_ptr<kvn::PacketChannel> channel = kvn::PacketChannel::adopt(3, kvn::PacketChannel::Sending::WaitForRoom);
    tell(*channel, Kind::Ready, 0, 0);
    std::vector<std::uint8_t> bytes;
    std::vector<int> descriptors;
    while (channel->receive(bytes, descriptors)) {
        const std::optional<Packet> packet = kvn::pagewire::read(bytes, descriptors);
        for (const int fd : descriptors)
            ::close(fd);
        descriptors.clear();
        if (!packet)
            continue;
        if (packet->kind == Kind::Ping) {
            tell(*channel, Kind::Pong, packet->page, packet->id);
        } else if (packet->kind == Kind::Load) {
            Packet loaded;
            loaded.kind = Kind::Loaded;
            loaded.page = packet->page;
            loaded.v[0] = 1;
            loaded.text = packet->text;
            kvn::pagewire::send(*channel, loaded);
            const qsizetype hash = packet->text.indexOf('#');
            if (hash >= 0)
                act(*channel, packet->page, packet->text.mid(hash + 1));
        }
    }
    return 0;
}
