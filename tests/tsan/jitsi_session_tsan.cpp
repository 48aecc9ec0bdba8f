// The Jitsi session under ThreadSanitizer: 100 joins and leaves, each
// taking the focus's offer (a media session with its connection, senders
// and data channel made and torn down again), the wanted streams and a
// source removal, while a bridge-like thread pushes Alice's camera into
// her receiver (decoded, paced and routed to the picture callback), a
// render-like and a sound-like thread push the return feed and another
// reads the source map.
#include "meetings/jitsi/demux.h"
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/jitsi/xml.h"
#include "meetings/media/video_encoder.h"
#include "meetings/media/video_receiver.h"
#include "vp8_stream.h"
#include "tests/jitsi/xmpp_stub.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace kvn;
using namespace kvn::jitsi;

namespace {

const char kOffer[] =
    "<iq xmlns='jabber:client' type='set' id='j%1' from='room@conference.meet.test/focus'>"
    "<jingle xmlns='urn:xmpp:jingle:1' action='session-initiate' initiator='room@conference.meet.test/focus' sid='s%1'>"
    "<content name='audio'><description xmlns='urn:xmpp:jingle:apps:rtp:1' media='audio'>"
    "<payload-type id='111' name='opus' clockrate='48000' channels='2'/></description>%2</content>"
    "<content name='video'><description xmlns='urn:xmpp:jingle:apps:rtp:1' media='video'>"
    "<payload-type id='100' name='VP8' clockrate='90000'/></description>%2</content>"
    "<content name='data'>%2</content>"
    "<json-message>{\"sources\":{\"alice\":[[{\"s\":1001,\"n\":\"alice-v0\"}],[[\"FID\",1001,1002]],"
    "[{\"s\":1003,\"n\":\"alice-a0\"}]]}}</json-message></jingle></iq>";
const char kTransport[] =
    "<transport xmlns='urn:xmpp:jingle:transports:ice-udp:1' ufrag='ufrg' pwd='abcdefghijklmnopqrstuvwx'>"
    "<sctpmap xmlns='urn:xmpp:jingle:transports:dtls-sctp:1' number='5000'/>"
    "<fingerprint xmlns='urn:xmpp:jingle:apps:dtls:0' hash='sha-256' setup='actpass'>"
    "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89</fingerprint>"
    "</transport>";
const char kRemove[] =
    "<iq xmlns='jabber:client' type='set' id='r%1' from='room@conference.meet.test/focus'>"
    "<jingle xmlns='urn:xmpp:jingle:1' action='source-remove' sid='s%1'><content name='video'>"
    "<description xmlns='urn:xmpp:jingle:apps:rtp:1' media='video'><source ssrc='1001' name='alice-v0'/>"
    "</description></content></jingle></iq>";

void receive(Jitsi& session, const QString& text)
{
    Xml xml;
    if (parseXml(text.toUtf8(), xml))
        session.handleStanza(xml);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("KVN_JITSI_BIND", "system");
    // The stub's certificates were made before this program started
    // (jitsi_certificates.cpp): a child process started from here would
    // share the sanitizer's state of this thread until it runs its program.
    if (!kvn::test::testCertificates().error.isEmpty()) {
        std::printf("%s\n", qPrintable(kvn::test::testCertificates().error));
        return 1;
    }
    QCoreApplication app(argc, argv);
    auto stub = std::make_unique<jitsi::test::XmppStub>();
    std::atomic<int> pictures{0};
    Jitsi::Callbacks callbacks;
    callbacks.onVideo = [&](const std::string&, bool, AVFrame*) { ++pictures; };
    auto owned = std::make_unique<Jitsi>(callbacks, nullptr);
    Jitsi& session = *owned;
    session.direct = false;

    std::atomic<bool> done{false};
    std::thread render([&] {
        while (!done) {
            telemost::Nv12Picture picture;
            picture.width = 64;
            picture.height = 36;
            picture.pixels.assign(64 * 36 * 3 / 2, 0x80);
            session.pushReturnVideo(picture);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::thread sound([&] {
        std::vector<float> block(960, 0.1f);
        while (!done) {
            session.pushReturnAudio(block.data(), 480);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // The bridge's side: Alice's camera (a real VP8 stream) into her
    // receiver, as the demultiplexer hands it on, whatever the session does.
    const auto vp8 = telemost::test::packetizeVp8(telemost::test::encodeVp8(30, 64, 48, 10), 1, 1001, 300, 100);
    std::thread bridge([&] {
        while (!done) {
            for (const auto& packet : vp8) {
                std::shared_ptr<telemost::VideoReceiver> receiver;
                {
                    std::lock_guard lock(session.routes().mediaMutex);
                    const auto found = session.routes().videoReceivers.find(1001);
                    if (found != session.routes().videoReceivers.end())
                        receiver = found->second;
                }
                if (receiver)
                    receiver->push(packet.data(), packet.size());
                if (done)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread reader([&] {
        while (!done) {
            (void)session.receiverCount();
            (void)session.videoRoute(1001);
            {
                std::lock_guard lock(session.routes().mediaMutex);
                (void)session.routes().rtxToPrimary.size();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    JoinInfo info;
    info.host = QStringLiteral("localhost");
    info.domain = QStringLiteral("meet.test");
    info.mucDomain = QStringLiteral("conference.meet.test");
    info.focus = QStringLiteral("focus.meet.test");
    info.conference = QStringLiteral("room");
    int started = 0;
    for (int round = 0; round < 100; ++round) {
        stub = std::make_unique<jitsi::test::XmppStub>();
        info.websocketUrl = stub->url();
        session.join(info, "", true, true);
        if (stub->waitFor("http://jitsi.org/protocol/focus").isEmpty())
            break;
        stub->send("<iq xmlns=\"jabber:client\" type=\"result\" id=\"kvn3\"/>");
        if (stub->waitFor("<presence").isEmpty())
            break;
        const QString n = QString::number(round);
        receive(session, QString::fromLatin1(kOffer).arg(n, QString::fromLatin1(kTransport)));
        started += session.hasMedia();
        session.setWantedViews({{"alice", round % 2 ? 720 : 360}});
        session.setVideoRate(800 + round, 30);
        jitsi::test::spinUntil([&] { return false; }, 100);  // pictures decoded and paced meanwhile
        receive(session, QString::fromLatin1(kRemove).arg(n));
        session.leave();
    }
    done = true;
    render.join();
    sound.join();
    reader.join();
    bridge.join();
    std::printf("%d of 100 media sessions started, %d pictures delivered\n", started, pictures.load());
    return started == 100 && pictures > 0 ? 0 : 1;
}

