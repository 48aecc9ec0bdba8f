// kavren-page-host: draws one Browser page from a file for Kavren, which
// starts it confined (sources/browser/page_host_process.h) with its channel
// on descriptor 3 and the folder's host as its one argument:
//   kavren-page-host <host>
// It holds nothing of the program's (no settings, no key, no port, no
// file of the user's: the program hands it each file of the page's folder)
// and ends when the program's end of the channel goes.
#include "platform/packet_channel.h"
#include "sources/browser/page_host/host_page.h"
#include "sources/browser/page_wire.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QWebEngineUrlScheme>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kChannel = 3;

void registerScheme()
{
    QWebEngineUrlScheme scheme(kvn::pagewire::kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags({});
    QWebEngineUrlScheme::registerScheme(scheme);
}

// The reading thread: each packet to the page on the GUI thread; the
// program's end gone, the host ends.
void readPackets(kvn::PacketChannel& channel, QPointer<kvn::HostPage> page)
{
    std::vector<std::uint8_t> bytes;
    std::vector<int> descriptors;
    while (channel.receive(bytes, descriptors)) {
        std::optional<kvn::pagewire::Packet> packet = kvn::pagewire::read(bytes, descriptors);
        if (!packet)
            continue;
        QMetaObject::invokeMethod(
            qApp, [page, packet = std::move(*packet), handed = descriptors]() mutable {
                if (page)
                    page->handle(packet, std::move(handed));
                else
                    for (const int fd : handed)
                        ::close(fd);
            },
            Qt::QueuedConnection);
        descriptors.clear();
    }
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavren-page-host <host> (started by Kavren)\n");
        return 2;
    }
    registerScheme();
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\njs.*=false"));
    QApplication app(argc, argv);
    std::unique_ptr<kvn::PacketChannel> channel =
        kvn::PacketChannel::adopt(kChannel, kvn::PacketChannel::Sending::WaitForRoom);
    auto* page = new kvn::HostPage(*channel, QString::fromLatin1(argv[1]));
    std::thread reader(readPackets, std::ref(*channel), QPointer<kvn::HostPage>(page));
    const int code = app.exec();
    channel->close();
    reader.join();
    delete page;
    return code;
}
