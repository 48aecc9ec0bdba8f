// The call's two legs: the lobby leg (our receive-only offer, carried by
// the conversation request) and the main leg (the service's offer once the
// guest is let in, answered with the slots' receivers and our senders);
// the local address rule past a VPN, the main leg's connection state, and
// how a leg is taken down.
#include "meetings/teams/teams_leg.h"

#include "meetings/media/audio_receiver.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/playout_mixer.h"
#include "meetings/media/send_feedback.h"
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"
#include "meetings/media/vpn_route.h"
#include "meetings/teams/sdp_dialect.h"
#include "meetings/teams/teams_hosts.h"
#include "platform/rtc/peer_connection.h"
#include "platform/rtc/track.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

constexpr char kLobbyOpusParams[] = "minptime=10;maxaveragebitrate=96000;stereo=1;sprop-stereo=1;useinbandfec=1";
constexpr char kLobbyH264Params[] = "level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=64001f";
constexpr int kOpus = 111, kH264 = 102, kRtx = 103;
constexpr char kShareLineLabel[] = "applicationsharing-video";

const std::map<std::string, std::string> kLobbyLabels = {
    {"0", "main-audio"}, {"1", "main-video"}, {"2", kShareLineLabel}, {"data", "data"}};

// One receive-only H.264 line with its retransmission format. The "apt=102" parameter ties payload
// 103 to the codec it repairs, so it is built from kH264 and follows it if that number changes.
rtc::Description::Video lobbyVideo(const std::string& mid)
{
    rtc::Description::Video video(mid, rtc::Description::Direction::RecvOnly);
    video.addH264Codec(kH264, std::string(kLobbyH264Params));
    rtc::Description::Media::RtpMap rtx;
    rtx.payloadType = kRtx;
    rtx.format = "rtx";
    rtx.clockRate = 90000;
    rtx.fmtps = {"apt=" + std::to_string(kH264)};
    video.addRtpMap(rtx);
    return video;
}

// KVN_TEAMS_DUMP's folder; empty when unset.
QString legDumpFolder() { return qEnvironmentVariable("KVN_TEAMS_DUMP"); }

// Each dump overwrites the last one of the same name, and a file that cannot be opened is skipped
// without disturbing the call.
void dumpLegFile(const QString& folder, const char* name, const std::string& text)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.data(), qint64(text.size()));
}

// Indexed by the number of rtc::PeerConnection::State in onMediaState, so the order here must
// follow that enum.
const char* const kMediaStateNames[] = {"new", "connecting", "connected", "disconnected", "failed", "closed"};

}  // namespace

std::shared_ptr<rtc::PeerConnection> Teams::makePeerConnection()
{
    rtc::Configuration config;
    if (!bindAddress.empty())
        config.bindAddress = bindAddress;
    // The leg builders call setLocalDescription themselves once the tracks and the data channel
    // are in place; negotiation starting by itself could describe a half-built leg.
    config.disableAutoNegotiation = true;
    config.portRangeBegin = 1024;
    config.portRangeEnd = 65535;
    return std::make_shared<rtc::PeerConnection>(config);
}

void Teams::startOfferingLeg()
{
    if (telemost::chooseBindAddress("KVN_TEAMS_BIND", direct, bindAddress)) {
        // The route probe may take 1.5 s: it runs beside the GUI thread and
        // the leg is built on its answer while the attempt is still this one.
        QPointer<Teams> self(this);
        // The attempt is known by its generation: if the probe starts at 4 and generation_ reads 5
        // when the answer arrives, the answer is dropped and no leg is built.
        const std::uint64_t stamp = generation_.load();
        const QString relay = hostOnly(teamsHosts().relay);
        QThreadPool::globalInstance()->start([self, stamp, relay] {
            std::string found = telemost::bypassVpnAddress(relay);
            // Posted to the application object, not the client, since the client may be gone by
            // now. The worker only carries the QPointer along; it is tested on the GUI thread,
            // where the client lives.
            QMetaObject::invokeMethod(
                qApp,
                [self, stamp, found = std::move(found)] {
                    if (!self || self->generation_.load() != stamp)
                        return;
                    // Stored even when empty, which clears any earlier address and lets
                    // makePeerConnection leave the binding to its default.
                    self->bindAddress = found;
                    if (!found.empty())
                        qInfo().noquote() << "Teams: the default route is a VPN tunnel — media goes directly from"
                                          << QString::fromStdString(found);
                    self->buildOfferingLeg();
                },
                Qt::QueuedConnection);
        });
        return;
    }
    buildOfferingLeg();
}

// Builds the lobby leg from nothing and sends the join with its offer. Everything that can throw
// sits in one try block, so a failure ends in fail() and no join goes out with a partial offer.
void Teams::buildOfferingLeg()
{
    Leg& leg = call_->lobby;
    closeLeg(leg);
    std::string offer;
    std::string local;
    try {
        leg.peer = makePeerConnection();
        leg.demux = std::make_shared<Demux>(&call_->slots);
        leg.peer->setRtpRoutes(leg.demux);
        rtc::Description::Audio audio("0", rtc::Description::Direction::RecvOnly);
        audio.addOpusCodec(kOpus, std::string(kLobbyOpusParams));
        leg.tracks.push_back(leg.peer->addTrack(audio));
        leg.tracks.push_back(leg.peer->addTrack(lobbyVideo("1")));
        leg.tracks.push_back(leg.peer->addTrack(lobbyVideo("2")));
        // Track 1 is the first video line, mid "1". This leg sends no media, so the pump is the
        // track's whole handler here, whereas on the main leg it is chained behind the video
        // sender.
        if (leg.tracks.size() >= 2) {
            leg.tracks[1]->setMediaHandler(leg.demux->pump);
            leg.demux->setRtcpTrack(leg.tracks[1]);
        }
        // closeLeg leaves this field alone, so it is put back to its initial value before the
        // channel is set up again.
        leg.dataStreamId = -2;
        setupDataChannel(leg);
        leg.peer->setLocalDescription(rtc::Description::Type::Offer);
        const std::optional<rtc::Description> description = leg.peer->localDescription();
        if (!description)
            throw std::runtime_error("no local description");
        // Taken before the rename below, which works on a copy: the offer.sdp dump shows the
        // section as "data", while the offer sent calls it "3".
        local = description->generateSdp();
        // The data section is "3" on the wire.
        rtc::Description wire = *description;
        renameMid(wire, "data", "3");
        // The last argument, the send SSRCs by mid, is empty because the lobby leg has no senders.
        offer = toTeams(wire, kLobbyLabels, {"1", "2"}, {});
    } catch (const std::exception& error) {
        fail(std::string("The media connection could not be prepared: ") + error.what());
        return;
    }
    if (const QString folder = legDumpFolder(); !folder.isEmpty()) {
        dumpLegFile(folder, "offer.ngc", offer);
        dumpLegFile(folder, "offer.sdp", local);
    }
    sendJoin(offer);
}

// Takes the service's offer for the main leg: parses it, plans the answer, stores what the call
// needs from the plan, and builds the leg either at once or after a route probe. The previous main
// leg is closed first, so it is gone even if the new offer turns out unreadable.
void Teams::startAnsweringLeg(const std::string& offer, const QString& answerUrl, const std::string& legId)
{
    closeLeg(call_->main);
    // Shared and constant, like the plan below, so that the probe's closures can hold both past
    // this function's return without copying them.
    std::shared_ptr<const rtc::Description> service;
    try {
        service = std::make_shared<const rtc::Description>(offer, rtc::Description::Type::Offer);
    } catch (const std::exception& error) {
        fail(std::string("Teams' media offer was not accepted: ") + error.what());
        return;
    }
    auto plan = std::make_shared<OfferPlan>(planOffer(*service));
    // Without a slot there is nowhere to put video, and without a codec no receiver could be
    // configured, so the call fails before any peer connection is made.
    if (plan->slots.empty() || plan->videoPayloads.codecs.empty()) {
        fail("Teams offered no video Teams' client could take");
        return;
    }
    // These must be in place before buildAnsweringLeg runs: it configures the receivers from the
    // payload maps, and onMainTrack reads the extension ids for the video sender.
    call_->audioPayloads = plan->audioPayloads;
    call_->videoPayloads = plan->videoPayloads;
    call_->midId = plan->midId;
    call_->ridId = plan->ridId;
    call_->layersId = plan->layersId;
    // Tells apart two offers within one generation. If offer 1 is still probing when offer 2
    // arrives, the counter goes from 1 to 2, and the first probe's answer, stamped 1, no longer
    // matches and is dropped.
    const std::uint64_t attempt = ++call_->answerAttempt;
    // The probe is worth its wait only when media already goes around the default route and the
    // offer names an address to probe; otherwise the leg is built right here with bindAddress as
    // it stands.
    if (bindAddress.empty() || !direct || plan->remoteAddress.empty()) {
        buildAnsweringLeg(*plan, *service, offer, answerUrl, legId);
        return;
    }
    // The probe toward the service's media address, beside the GUI thread;
    // the leg is built on its answer unless the call or the offer moved on.
    QPointer<Teams> self(this);
    const std::uint64_t stamp = generation_.load();
    const QString address = QString::fromStdString(plan->remoteAddress);
    // Everything is captured by value, since the reference parameters may be gone before the probe
    // ends.
    QThreadPool::globalInstance()->start([self, stamp, attempt, address, plan, service, offer, answerUrl, legId] {
        std::string found = telemost::bypassVpnAddress(address);
        QMetaObject::invokeMethod(
            qApp,
            [self, stamp, attempt, plan, service, offer, answerUrl, legId, found = std::move(found)] {
                if (!self || self->generation_.load() != stamp || self->call_->answerAttempt != attempt)
                    return;
                // Unlike the lobby leg's probe, an empty answer here keeps the address already in
                // use.
                if (!found.empty())
                    self->bindAddress = found;
                self->buildAnsweringLeg(*plan, *service, offer, answerUrl, legId);
            },
            Qt::QueuedConnection);
    });
}

// The order matters throughout: the receivers go into the slot table before the routes are set,
// the senders exist before the remote description brings up the tracks, and the answer is written
// only after onMainTrack has placed the send SSRCs. The answer is sent last, outside the try
// block, so a leg that failed to build never answers.
void Teams::buildAnsweringLeg(const OfferPlan& plan, const rtc::Description& service, const std::string& offer,
                              const QString& answerUrl, const std::string& legId)
{
    Leg& leg = call_->main;
    std::string remote, local;
    try {
        leg.peer = makePeerConnection();
        leg.demux = std::make_shared<Demux>(&call_->slots);
        leg.demux->twccId.store(plan.twccId);
        // The low bit keeps the SSRC from being 0: a random 0 becomes 1, and 10 becomes 11. It
        // stands until onMainTrack puts the video sender's own SSRC in its place, or for the whole
        // leg if no camera line is found.
        leg.demux->setSenderSsrc(telemost::randomSsrc() | 1);
        leg.dataStreamId = plan.dataStreamId;

        std::vector<VideoSlot> slots = plan.slots;
        // closeLeg does not empty the slot table, so a receiver can outlast its leg; a weak
        // pointer keeps it from holding the old demultiplexer alive.
        const std::weak_ptr<Demux> demux = leg.demux;
        for (VideoSlot& slot : slots) {
            slot.receiver = std::make_shared<telemost::VideoReceiver>(
                "Teams", slot.mid, [this](const std::string& mid, std::uint64_t generation, AVFrame* frame) {
                    onSlotFrame(mid, generation, frame);
                });
            slot.receiver->configure(call_->videoPayloads, Demux::rtcpSender(demux));
        }
        auto audio = std::make_shared<telemost::AudioReceiver>(
            "audio", [this](const std::string&, const float* samples, size_t frames) { onMeetingSound(samples, frames); });
        audio->configure(call_->audioPayloads);
        std::shared_ptr<telemost::AudioReceiver> oldAudio;
        {
            std::lock_guard lock(call_->slots.slotMutex);
            // After the swap the local vector holds the previous call's or offer's slots, whose
            // receivers are stopped below once the lock is released.
            slots.swap(call_->slots.slots);
            call_->slots.audioSsrc = plan.audioSsrc;
            oldAudio = std::exchange(call_->slots.audio, std::move(audio));
        }
        // The old receivers stop outside the lock (their threads take it).
        for (VideoSlot& old : slots)
            if (old.receiver)
                old.receiver->stop();
        if (oldAudio)
            oldAudio->stop();

        // Set only now, so the first packet routed already finds the new slots and audio receiver.
        leg.peer->setRtpRoutes(leg.demux);
        QPointer<Teams> self(this);
        const std::uint64_t stamp = generation_.load();
        // State changes are handed over to the GUI thread with the generation they belong to; one
        // still queued when the generation moves on is ignored instead of being taken for the new
        // call's state.
        leg.peer->onStateChange([self, stamp](rtc::PeerConnection::State state) {
            QMetaObject::invokeMethod(
                qApp,
                [self, stamp, state] {
                    if (self && self->generation_.load() == stamp)
                        self->onMediaState(int(state));
                },
                Qt::QueuedConnection);
        });

        {
            // Each main leg gets fresh senders, and the old ones are stopped before they are
            // replaced. The bitrate, frame rate and both sending switches are copied from the
            // client, or a guest who had muted would start sending again on the new leg.
            std::lock_guard lock(senders_.mutex);
            if (senders_.video)
                senders_.video->stop();
            if (senders_.audio)
                senders_.audio->stop();
            senders_.video = std::make_shared<telemost::VideoSender>("Teams");
            senders_.audio = std::make_shared<telemost::AudioSender>("Teams");
            senders_.video->targetKbps = kbps_;
            senders_.video->fps = fps_;
            senders_.video->sending = sendVideo_;
            senders_.audio->sending = sendAudio_;
            leg.sendSsrcByMid.clear();
        }
        const int opus = plan.opusPayload, h264 = plan.h264Payload;
        const std::string videoMid = plan.videoMid;
        // Our layer announces the offer's tracks inside setRemoteDescription,
        // so every send SSRC is placed before the answer is written.
        leg.peer->onTrack([this, opus, h264, videoMid](std::shared_ptr<rtc::Track> track) {
            onMainTrack(track, opus, h264, videoMid);
        });
        rtc::Description standard = fromTeams(service);
        // Written out before the description is moved into the peer connection; this text is used
        // for the dump alone.
        remote = standard.generateSdp();
        leg.peer->setRemoteDescription(std::move(standard));
        setupDataChannel(leg);
        leg.peer->setLocalDescription(rtc::Description::Type::Answer);
        const std::optional<rtc::Description> description = leg.peer->localDescription();
        if (!description)
            throw std::runtime_error("no local description");
        local = description->generateSdp();
        leg.acceptedVideoMids = plan.acceptedVideoMids;
        // Only the line our camera goes out on sends; the others receive,
        // as the answer's descriptions say (answerDescriptions).
        std::set<std::string> sending;
        // With the camera on mid "1" the set is {"1"}; when no track qualified for the video
        // sender it stays empty and no video line is marked as sending.
        if (!leg.sendingVideoMid.empty())
            sending.insert(leg.sendingVideoMid);
        leg.answer = toTeams(*description, plan.labelByMid, sending, leg.sendSsrcByMid);
    } catch (const std::exception& error) {
        fail(std::string("Teams' media offer was not accepted: ") + error.what());
        return;
    }
    if (const QString folder = legDumpFolder(); !folder.isEmpty()) {
        dumpLegFile(folder, "call-offer.ngc", offer);
        dumpLegFile(folder, "call-offer.sdp", remote);
        dumpLegFile(folder, "call-answer.ngc", leg.answer);
        dumpLegFile(folder, "call-answer.sdp", local);
    }
    sendAnswer(answerUrl, leg.answer, legId);
    qInfo().noquote() << "Teams: let into the meeting —" << plan.slots.size() << "video slots";
}

// Called for each track of the service's offer. Audio gets the audio sender and the one video line
// named by videoMid gets the camera; any other track is just kept in leg.tracks. A negative
// payload number means there is no codec to send with, so that line is left as it came.
void Teams::onMainTrack(const std::shared_ptr<rtc::Track>& track, int opus, int h264, const std::string& videoMid)
{
    Leg& leg = call_->main;
    leg.tracks.push_back(track);
    // A copy: the direction and SSRC added below reach the track only through setDescription,
    // which has to happen before the answer is generated.
    rtc::Description::Media media = track->description();
    const std::string mid = media.mid();
    std::uint32_t videoSsrc = 0;
    {
        std::lock_guard lock(senders_.mutex);
        if (media.type() == "audio" && opus >= 0 && senders_.audio) {
            media.setDirection(rtc::Description::Direction::SendRecv);
            media.addSSRC(senders_.audio->ssrc, "kavren", "kavren", "kavren-audio");
            track->setDescription(media);
            senders_.audio->attach(track, opus);
            // buildAnsweringLeg hands this map to toTeams, so the SSRC in the answer is the one
            // the sender really uses.
            leg.sendSsrcByMid[mid] = senders_.audio->ssrc;
        } else if (media.type() == "video" && mid == videoMid && h264 >= 0 && senders_.video) {
            media.setDirection(rtc::Description::Direction::SendRecv);
            media.addSSRC(senders_.video->ssrc, "kavren", "kavren", "kavren-video");
            track->setDescription(media);
            telemost::RtpExtensions extensions;
            extensions.mid = mid;
            extensions.midId = call_->midId;
            extensions.rid = "1";
            extensions.ridId = call_->ridId;
            extensions.layersId = call_->layersId;
            senders_.video->attach(track, h264, true, extensions);
            // The pump ends the sending chain: RTCP we make leaves through it.
            track->chainMediaHandler(leg.demux->pump);
            // Carried out of the locked block; a value other than 0 tells the code below that the
            // camera line was set up.
            videoSsrc = senders_.video->ssrc;
            leg.sendSsrcByMid[mid] = videoSsrc;
            leg.sendingVideoMid = mid;
        }
    }
    // The demultiplexer's lock comes before the slot lock, which comes
    // before the sender lock: never taken inside the sender lock.
    if (videoSsrc != 0) {
        leg.demux->setRtcpTrack(track);
        // Replaces the random SSRC, so that feedback goes out under one the answer has announced.
        leg.demux->setSenderSsrc(videoSsrc);
    }
}

// Passes a decoded frame on under the participant the slot shows now. The generation guards
// against a slot reassigned meanwhile: a frame stamped 6 for a slot now at 7 leaves the owner
// empty and is dropped, instead of appearing under the next person's name.
void Teams::onSlotFrame(const std::string& mid, std::uint64_t generation, AVFrame* frame)
{
    std::string owner;
    bool share = false;
    {
        std::lock_guard lock(call_->slots.slotMutex);
        for (const VideoSlot& slot : call_->slots.slots)
            if (slot.mid == mid) {
                if (slot.view.generation == generation) {
                    owner = slot.view.owner;
                    share = slot.view.share;
                }
                break;
            }
    }
    // Called with the slot lock released, using the copies made under it, so the callback may take
    // its time or take that lock itself.
    if (!owner.empty() && callbacks_.onVideo)
        callbacks_.onVideo(owner, share, frame);
}

void Teams::onMeetingSound(const float* samples, size_t frames)
{
    // The sound arrives already mixed by the service, so the whole meeting is a single source in
    // the mixer; with no mixer it is dropped.
    if (mixer_)
        mixer_->push("meeting", samples, frames);
}

void Teams::onMediaState(int state)
{
    const auto which = rtc::PeerConnection::State(state);
    // The clamp protects only the name lookup: a value of 9 would be logged as "closed". The
    // decisions below use the unclamped state, and of these only Failed and Connected do more than
    // log.
    const int index = std::clamp(state, 0, int(std::size(kMediaStateNames)) - 1);
    qInfo().noquote() << "Teams: media connection" << kMediaStateNames[index];
    if (which == rtc::PeerConnection::State::Failed)
        fail("The media connection to the meeting failed");
    else if (which == rtc::PeerConnection::State::Connected)
        setStatus("connected", "");
}

// Takes a leg down and leaves the struct ready to be built again. It may be called on a leg never
// built or already closed, as both builds begin with it. The slot table, the senders and
// dataStreamId are not touched here.
void Teams::closeLeg(Leg& leg)
{
    // First of all, so that packets still arriving while the rest is closed find no owner and no
    // longer reach the slots.
    if (leg.demux)
        leg.demux->detach();  // the owner, then the RTCP track
    if (leg.control) {
        // Callbacks go before close, here and for the peer below, so that our own closing does not
        // come back as an event of the call.
        leg.control->resetCallbacks();
        try {
            // An exception here is swallowed because the peer connection still has to be closed
            // and the leg's state cleared.
            leg.control->close();
        } catch (...) {
        }
        leg.control.reset();
    }
    if (leg.peer) {
        leg.peer->resetCallbacks();
        try {
            leg.peer->close();
        } catch (const std::exception& error) {
            qWarning().noquote() << "Teams: close:" << error.what();
        }
        leg.peer.reset();
    }
    leg.tracks.clear();
    leg.demux.reset();
    leg.answer.clear();
    leg.sendSsrcByMid.clear();
    leg.sendingVideoMid.clear();
    // The struct is reused for the next leg; a flag left set would make that leg look as if its
    // control channel had already done its part.
    leg.capabilitiesSent = false;
    leg.controlReady = false;
    leg.acceptedVideoMids.clear();
}

}  // namespace kvn::teams
