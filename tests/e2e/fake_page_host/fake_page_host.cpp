// A page host gone hostile, for page_share.js and page_native.js: the
// program starts it in a real host's place (KVN_PAGE_HOST_PROGRAM, honoured
// while the harness runs), confined as the real one is, and it speaks the
// wire (sources/browser/page_wire.h). What it does is the fragment of the
// first address it is told to load:
//   #flood   a page's console packets of 200 KB, as fast as the channel takes them
//   #block   one packet whose text is 64 MiB, in a block of its own
//   #probe=<path>|<path>…   tries to open each and logs "probe <path>: <result>"
// Else it answers heartbeats and loads as a quiet page.
#include "platform/packet_channel.h"
#include "sources/browser/page_wire.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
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

void act(kvn::PacketChannel& channel, std::uint32_t page, const QByteArray& fragment)
{
    if (fragment == "flood") {
        const QByteArray chunk(200 * 1024, 'x');
        while (tell(channel, Kind::Console, page, 0, "0:" + chunk)) {
        }
    } else if (fragment == "block") {
        tell(channel, Kind::Console, page, 0, QByteArray(64 * 1024 * 1024, 'x'));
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
