// The media session the focus offers: Jingle from the focus obeyed (and
// peers' direct offers declined), the offer turned into one connection to
// the bridge with its demultiplexer, senders and data channel, our answer
// made, and all of it torn down again.
#include "meetings/jitsi/demux.h"
#include "meetings/jitsi/focus_offer.h"
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/jitsi/namespaces.h"
#include "meetings/jitsi/xmpp.h"
#include "meetings/media/audio_receiver.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/playout_mixer.h"
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"
#include "meetings/media/vpn_route.h"
#include "model/json.h"
#include "platform/rtc/peer_connection.h"
#include "platform/rtc/track.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QThreadPool>
#include <nlohmann/json.hpp>

namespace kvn::jitsi {

namespace {

const QString kJingleNs = QStringLiteral("urn:xmpp:jingle:1");
constexpr char kBridgeLabel[] = "JVB data channel";
constexpr char kColibriProtocol[] = "http://jitsi.org/protocols/colibri";

}  // namespace

bool Jitsi::fromFocus(const QString& from) const
{
    if (!roomJid_.isEmpty() && from == roomJid_ + QStringLiteral("/focus"))
        return true;
    const QString bare = from.section(QLatin1Char('/'), 0, 0);
    return !focusJid_.isEmpty() && bare == focusJid_;
}

void Jitsi::onJingle(const Xml& iq, const Xml& jingle)
{
    const QString action = jingle.attr(QStringLiteral("action"));
    const QString from = iq.attr(QStringLiteral("from"));
    // Only the room's focus (or the focus component the join named) runs
    // the session: anyone else calling themselves "focus" is a peer.
    if (!fromFocus(from)) {
        if (action == QLatin1String("session-initiate")) {
            qInfo() << "Jitsi: a participant's direct (P2P) offer is declined";
            declineOffer(iq, jingle);
        }
        return;
    }
    if (action == QLatin1String("session-initiate")) {
        if (pc_ || starting_) {
            qInfo() << "Jitsi: the focus restarts the media session";
            fail("The server restarted the media session");
            return;
        }
        sid_ = jingle.attr(QStringLiteral("sid")).toStdString();
        initiator_ = from;
        startSession(jingle);
    } else if (action == QLatin1String("source-add") || action == QLatin1String("source-remove")) {
        const bool add = action == QLatin1String("source-add");
        if (starting_)
            pendingSources_.emplace_back(jingle, add);
        else
            applySources(jingle, add);
    } else if (action == QLatin1String("session-terminate")) {
        fail("The server ended the media session");
    } else if (traceLimit() > 0) {
        qInfo().noquote() << "Jitsi: jingle" << action;
    }
}

void Jitsi::declineOffer(const Xml& iq, const Xml& jingle)
{
    if (!xmpp_)
        return;
    Xml answer(QStringLiteral("iq"));
    answer.set(QStringLiteral("to"), iq.attr(QStringLiteral("from"))).set(QStringLiteral("type"), QStringLiteral("set"));
    Xml& terminate = answer.add(Xml(QStringLiteral("jingle"), kJingleNs));
    terminate.set(QStringLiteral("action"), QStringLiteral("session-terminate"))
        .set(QStringLiteral("initiator"), jingle.attr(QStringLiteral("initiator")))
        .set(QStringLiteral("sid"), jingle.attr(QStringLiteral("sid")));
    terminate.add(Xml(QStringLiteral("reason"))).add(Xml(QStringLiteral("decline")));
    xmpp_->sendIq(std::move(answer), nullptr);
}

void Jitsi::startSession(const Xml& jingle)
{
    std::optional<FocusOffer> offer = readFocusOffer(jingle);
    if (!offer) {
        fail("The media offer is not understood");
        return;
    }
    QString probe;
    if (telemost::chooseBindAddress("KVN_JITSI_BIND", direct, bindAddress))
        probe = offer->bridgeAddress;
    if (probe.isEmpty()) {
        openMedia(jingle, std::move(*offer), {});
        return;
    }
    // The route probe may take 1.5 s: it runs beside the GUI thread, and
    // the start goes on with its answer when the attempt is still this one.
    starting_ = true;
    QPointer<Jitsi> self(this);
    const std::uint64_t stamp = generation_.load(std::memory_order_relaxed);
    auto held = std::make_shared<std::pair<Xml, FocusOffer>>(jingle, std::move(*offer));
    QThreadPool::globalInstance()->start([self, stamp, held, probe] {
        std::string found = telemost::bypassVpnAddress(probe);
        QMetaObject::invokeMethod(
            qApp,
            [self, stamp, held, found = std::move(found)] {
                if (!self || self->generation_.load(std::memory_order_relaxed) != stamp || !self->starting_)
                    return;
                self->openMedia(held->first, std::move(held->second), found);
            },
            Qt::QueuedConnection);
    });
}

void Jitsi::openMedia(const Xml& jingle, FocusOffer offer, const std::string& probed)
{
    starting_ = false;
    if (!probed.empty()) {
        bindAddress = probed;
        qInfo().noquote() << "Jitsi: the default route is a VPN tunnel — media goes directly from"
                          << QString::fromStdString(bindAddress);
    }
    audioPayloads_ = offer.audioPayloads;
    videoPayloads_ = offer.videoPayloads;
    routes_->twccId.store(offer.twcc);
    const int opus = offer.opus;
    const int vp8 = offer.vp8;

    try {
        rtc::Configuration config;
        if (!bindAddress.empty())
            config.bindAddress = bindAddress;
        config.disableAutoNegotiation = true;
        pc_ = std::make_shared<rtc::PeerConnection>(config);
        demux_ = std::make_shared<Demux>(routes_.get());
        {
            std::lock_guard lock(senders_.mutex);
            senders_.video = std::make_unique<telemost::VideoSender>("Jitsi");
            senders_.audio = std::make_unique<telemost::AudioSender>("Jitsi");
            senders_.video->setFormat(videoFormat_);
            senders_.video->sending.store(sendVideo_);
            senders_.audio->sending.store(sendAudio_);
            demux_->setFeedbackSsrc(senders_.video->ssrc);
        }
        pc_->setRtpRoutes(demux_);
        pc_->onStateChange([this](rtc::PeerConnection::State state) { postMediaState(MediaState(int(state))); });
        pc_->onLocalDescription([this](rtc::Description description) { postLocalDescription(description); });
        pc_->onTrack([this, nick = nick_.toStdString(), opus, vp8](std::shared_ptr<rtc::Track> track) {
            onLocalTrack(track, nick, opus, vp8);
        });
        pc_->setRemoteDescription(rtc::Description(buildSdp(offer.contents), rtc::Description::Type::Offer));
        // An offer without the bridge's data section still carries the
        // media; only the bridge channel is missing then.
        if (offer.data) {
            rtc::DataChannelInit init;
            init.protocol = kColibriProtocol;
            bridgeChannel_ = pc_->createDataChannel(kBridgeLabel, init);
            bridgeChannel_->onOpen([this] { postBridgeOpen(); });
            bridgeChannel_->onMessage([](rtc::binary) {},
                                      [this](std::string text) { postBridgeMessage(text); });
        }
        pc_->setLocalDescription(rtc::Description::Type::Answer);
    } catch (const std::exception& error) {
        fail(std::string("The media offer was not accepted: ") + error.what());
        return;
    }
    offerContents_ = std::move(offer.contents);
    applySources(jingle, true);
    auto pending = std::move(pendingSources_);
    pendingSources_.clear();
    for (const auto& [element, add] : pending)
        if (pc_)
            applySources(element, add);
}

void Jitsi::onLocalTrack(const std::shared_ptr<rtc::Track>& track, const std::string& nick, int opus, int vp8)
{
    rtc::Description::Media media = track->description();
    media.setDirection(rtc::Description::Direction::SendRecv);
    const std::string type = media.type();
    std::lock_guard lock(senders_.mutex);
    if (type == "audio" && opus >= 0 && senders_.audio) {
        media.addSSRC(senders_.audio->ssrc, nick, nick + "-audio-0-1", nick + "-a0");
        track->setDescription(media);
        senders_.audio->attach(track, opus);
    } else if (type == "video" && vp8 >= 0 && senders_.video) {
        media.addSSRC(senders_.video->ssrc, nick, nick + "-video-0-1", nick + "-v0");
        track->setDescription(media);
        // No MID, RID or layers extension: the bridge routes our one stream by SSRC.
        senders_.video->attach(track, vp8, false, telemost::RtpExtensions{});
        if (demux_) {
            if (const auto chain = track->getMediaHandler())
                chain->addToChain(demux_->pump);
            demux_->setTrack(track);
        }
    } else {
        track->setDescription(media);
    }
}

void Jitsi::postBridgeOpen()
{
    postGuarded([this] { onBridgeOpen(); });
}

void Jitsi::postBridgeMessage(const std::string& text)
{
    // Parsed here, nesting capped: a hostile bridge cannot exhaust the stack
    // nor queue work that is no message.
    auto message = std::make_shared<Json>();
    try {
        *message = parseJson(text);
    } catch (const std::exception&) {
        return;
    }
    if (!message->is_object())
        return;
    postGuarded([this, message] { onBridgeMessage(*message); });
}

void Jitsi::stopMedia()
{
    starting_ = false;
    pendingSources_.clear();
    std::map<std::uint32_t, std::shared_ptr<telemost::VideoReceiver>> videos;
    std::map<std::uint32_t, std::shared_ptr<telemost::AudioReceiver>> audios;
    {
        std::lock_guard lock(routes_->mediaMutex);
        videos.swap(routes_->videoReceivers);
        audios.swap(routes_->audioReceivers);
        routes_->rtxToPrimary.clear();
        videoEntries_.clear();
        audioOwners_.clear();
    }
    if (demux_) {
        demux_->detach();
        demux_->setTrack(nullptr);
    }
    for (auto& [ssrc, receiver] : videos)
        receiver->stop();
    for (auto& [ssrc, receiver] : audios)
        receiver->stop();
    senders_.stop();
    if (bridgeChannel_) {
        try {
            bridgeChannel_->close();
        } catch (...) {
        }
        bridgeChannel_.reset();
    }
    if (pc_) {
        try {
            pc_->resetCallbacks();
            pc_->close();
        } catch (const std::exception& error) {
            qWarning().noquote() << "Jitsi: close:" << error.what();
        }
        pc_.reset();
    }
    demux_.reset();
    senders_.reset();
    mixer_.reset();
    participants_.clear();
    dominantSpeaker_.clear();
    sourceTypes_.clear();
    sid_.clear();
    capWarned_ = false;
    // `videos` and `audios` go last, with the receivers.
}

}  // namespace kvn::jitsi
