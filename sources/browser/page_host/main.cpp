// kavren-page-host: draws Browser pages for Kavren, which starts it
// confined (sources/browser/page_host_process.h) with its channel on
// descriptor 3 and what it draws as its arguments:
//   kavren-page-host files <host>          the pages of one folder
//   kavren-page-host network <folder>      pages from the network, the
//                                          operator's profile kept in <folder>
//   kavren-page-host network -             pages from the network, each off the record
// It holds nothing of the program's (no settings, no key, no port, no
// file of the user's: the program hands it each file of a page's folder)
// and ends when the program's end of the channel goes. No process may read
// its memory or trace it, its own user's neither: it makes itself not
// dumpable before anything else, and so does each process of the engine
// (kavren-page-process).
#include "platform/packet_channel.h"
#include "sources/browser/page_host/host_pages.h"
#include "sources/browser/page_wire.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QWebEngineUrlScheme>
#include <cstdio>
#include <sys/prctl.h>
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

// The reading thread: each packet to the pages on the GUI thread; the
// program's end gone, the host ends.
void readPackets(kvn::PacketChannel& channel, QPointer<kvn::HostPages> pages)
{
    std::vector<std::uint8_t> bytes;
    std::vector<int> descriptors;
    while (channel.receive(bytes, descriptors)) {
        std::optional<kvn::pagewire::Packet> packet = kvn::pagewire::read(bytes, descriptors);
        if (!packet)
            continue;
        QMetaObject::invokeMethod(
            qApp, [pages, packet = std::move(*packet), handed = descriptors]() mutable {
                if (pages)
                    pages->handle(packet, std::move(handed));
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
    ::prctl(PR_SET_DUMPABLE, 0);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    registerScheme();
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\njs.*=false"));
    QApplication app(argc, argv);
    std::unique_ptr<kvn::PacketChannel> channel =
        kvn::PacketChannel::adopt(kChannel, kvn::PacketChannel::Sending::WaitForRoom);
    std::unique_ptr<kvn::HostPages> pages = kvn::HostPages::fromArguments(*channel, arguments);
    if (!pages) {
        std::fprintf(stderr, "usage: kavren-page-host files <host> | network <folder> | network - (started by Kavren)\n");
        return 2;
    }
    std::thread reader(readPackets, std::ref(*channel), QPointer<kvn::HostPages>(pages.get()));
    const int code = app.exec();
    channel->close();
    reader.join();
    pages.reset();
    return code;
}
