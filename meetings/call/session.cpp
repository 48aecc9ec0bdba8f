/*
 * Sets up and tears down one peer connection and its media. open and offer both build the
 * connection with createPc, give tracks their codec and handler chain through setupVideo or
 * setupAudio, set the local description and start the workers last; open gets its tracks from the
 * library's callback, offer adds them itself. Received packets go from the track callbacks to the
 * video or audio receiver, and on to the input named by inputKey_. connectionMutex_ guards the
 * connection objects, settingsMutex_ the settings. close raises closed_, joins the workers and
 * only then closes the tracks and the connection.
 */
#include "meetings/call/session.h"

#include "app/log.h"
#include "audio/audio_tap.h"
#include "meetings/call/guest_source.h"
#include "meetings/call/nack_requester.h"
#include "meetings/call/send_feedback.h"
#include "meetings/call/session_sdp.h"
#include "meetings/call/video_receiver.h"
#include "meetings/media/audio_receiver.h"
#include "platform/denormals.h"
#include "platform/rtc/rtc.h"
#include "platform/thread_qos.h"

#include <chrono>
#include <cstdlib>
#include <random>

namespace kvn::call {

namespace {

// The STUN server a session asks when the call names none.
constexpr const char* kDefaultStun = "stun:stun.kavren.net:3478";

}  // namespace

std::shared_ptr<Session> Session::create(std::string inputKey, std::uint64_t connectionId, MediaSpec settings,
                                         SessionCallbacks callbacks, CallNet net)
{
    // The constructor is private, so make_shared cannot reach it. A session must be held by a
    // shared_ptr: without one weak_from_this gives an empty pointer, and the library callbacks
    // would do nothing.
    return std::shared_ptr<Session>(
        new Session(std::move(inputKey), connectionId, std::move(settings), std::move(callbacks), std::move(net)));
}

// The OR sets a bit in each SSRC, so neither can be zero: a random 0 becomes 1 for video and 2 for
// audio.
Session::Session(std::string inputKey, std::uint64_t connectionId, MediaSpec settings, SessionCallbacks callbacks,
                 CallNet net)
    : inputKey_(std::move(inputKey)), connectionId_(connectionId), callbacks_(std::move(callbacks)),
      net_(std::move(net)), settings_(std::move(settings)), videoSsrc_(random32() | 1u), audioSsrc_(random32() | 2u)
{
    // The hooks hold a plain pointer: the session owns the receiver, and close() joins the threads
    // that run its loops. weak_from_this would still be empty here, in the constructor.
    VideoReceiver::Hooks hooks;
    hooks.requestKeyframe = [this] { return sendKeyframeRequest(); };
    hooks.deliver = [this](FramePtr picture) { deliverGuestPicture(inputKey_, connectionId_, std::move(picture)); };
    hooks.onVideoSize = [this](int width, int height) {
        if (callbacks_.onVideoSize)
            callbacks_.onVideoSize(width, height);
    };
    video_ = std::make_unique<VideoReceiver>(counters_, std::move(hooks));
}

// The weak pointers can no longer be locked at this point, so library callbacks pass the session
// by, but the workers use a plain pointer and still have to be joined.
Session::~Session() { close(); }

std::shared_ptr<rtc::PeerConnection> Session::connection() const
{
    std::lock_guard lock(connectionMutex_);
    return pc_;
}

std::shared_ptr<rtc::Track> Session::videoTrack() const
{
    std::lock_guard lock(connectionMutex_);
    return videoTrack_;
}

void Session::createPc()
{
    rtc::Configuration config;
    // With a usable fixed port the range is that one port, so ICE has to multiplex its UDP traffic
    // there. Port 0 or a failed probe leaves the choice to the library, and usesFixedPort_ stays
    // false.
    if (net_.port > 0 && probeCallPort(net_.port)) {
        config.enableIceUdpMux = true;
        config.portRangeBegin = config.portRangeEnd = static_cast<uint16_t>(net_.port);
        usesFixedPort_ = true;
    }
    if (net_.iceServers.empty()) {
        config.iceServers.emplace_back(kDefaultStun);
    } else {
        for (const IceServer& server : net_.iceServers) {
            // A server entry that throws costs only itself: it is logged and the loop goes on to
            // the next one.
            try {
                rtc::IceServer parsed(server.url);
                if (!server.username.empty()) {
                    parsed.username = server.username;
                    parsed.password = server.credential;
                }
                config.iceServers.push_back(std::move(parsed));
            } catch (const std::exception& error) {
                logWarning(QStringLiteral("Kavren Call: ICE server ignored - ") + QString::fromUtf8(error.what()));
            }
        }
    }
    // Nothing is negotiated until open or offer sets the local description. Otherwise a
    // description could be made before the tracks have their codecs, SSRCs and handlers.
    config.disableAutoNegotiation = true;
    // Only the variable's presence counts: a value of "0" turns relay-only on as well.
    if (std::getenv("KVN_CALL_RELAY_ONLY"))
        config.iceTransportPolicy = rtc::TransportPolicy::Relay;

    auto pc = std::make_shared<rtc::PeerConnection>(config);
    // A strong pointer in these callbacks would form a cycle, as the session owns the connection
    // that stores them, and the destructor would never run.
    std::weak_ptr<Session> weak = weak_from_this();
    pc->onStateChange([weak](rtc::PeerConnection::State state) {
        auto self = weak.lock();
        if (!self || self->closed_)
            return;
        using S = rtc::PeerConnection::State;
        // The states not named here, such as connecting, are not reported. Failed and Closed both
        // become -1, so the owner cannot tell them apart.
        if (state == S::Connected)
            self->callbacks_.onState(1);
        else if (state == S::Disconnected)
            self->callbacks_.onState(0);
        else if (state == S::Failed || state == S::Closed)
            self->callbacks_.onState(-1);
    });
    pc->onGatheringStateChange([weak](rtc::PeerConnection::GatheringState state) {
        auto self = weak.lock();
        if (!self || state != rtc::PeerConnection::GatheringState::Complete)
            return;
        self->gathered_ = true;
        if (!self->closed_ && self->callbacks_.onGathered)
            self->callbacks_.onGathered();
    });
    pc->onTrack([weak](std::shared_ptr<rtc::Track> track) {
        if (auto self = weak.lock())
            self->acceptTrack(track);
    });
    // The connection is published only once its callbacks are in place, so whoever gets it from
    // connection() finds it fully wired.
    std::lock_guard lock(connectionMutex_);
    pc_ = std::move(pc);
}

void Session::open(const std::string& offerSdp)
{
    createPc();
    const std::shared_ptr<rtc::PeerConnection> pc = connection();
    if (!pc || closed_)
        throw std::runtime_error("The call was closed");
    std::weak_ptr<Session> weak = weak_from_this();
    pc->onDataChannel([weak](std::shared_ptr<rtc::DataChannel> channel) {
        if (auto self = weak.lock())
            self->watchControl(std::move(channel), true);
    });
    rtc::Description offer(offerSdp, rtc::Description::Type::Offer);
    // Counts only video sections that are not marked removed, so an audio-only offer, or one with
    // its video switched off, is not refused below for lacking H.264.
    bool activeVideo = false;
    for (int i = 0; i < offer.mediaCount(); ++i) {
        const auto entry = offer.media(i);
        if (const auto* media = std::get_if<rtc::Description::Media*>(&entry))
            activeVideo = activeVideo || ((*media)->type() == "video" && !(*media)->isRemoved());
    }
    try {
        // acceptTrack has to have run for the offered tracks by the time this returns: the checks
        // below read the flag and the track pointers it leaves behind.
        pc->setRemoteDescription(offer);
    } catch (...) {
        // The port's earlier pass is dropped, so that the next call probes it anew instead of
        // relying on the remembered result.
        if (usesFixedPort_)
            forgetCallPort();
        throw;
    }
    if (activeVideo && remoteVideoNotH264_)
        throw std::runtime_error("This browser cannot send H.264 video (required by Kavren Call)");
    {
        std::lock_guard lock(connectionMutex_);
        if (!videoTrack_ && !audioTrack_)
            throw std::runtime_error("The offer contains no audio or video");
    }
    pc->setLocalDescription(rtc::Description::Type::Answer);
    startWorkers();
}

void Session::offer()
{
    createPc();
    const std::shared_ptr<rtc::PeerConnection> pc = connection();
    if (!pc || closed_)
        throw std::runtime_error("The call was closed");
    rtc::Description::Video video("video", rtc::Description::Direction::SendRecv);
    video.addH264Codec(96, "profile-level-id=42e01f;packetization-mode=1;level-asymmetry-allowed=1");
    rtc::Description::Audio audio("audio", rtc::Description::Direction::SendRecv);
    audio.addOpusCodec(111, kOpusFormat);
    // addTrack hands the track back directly, so the setup is called here and not through
    // acceptTrack. Both tracks and the data channel must exist before the local description is
    // set, or the offer would not list them.
    const std::shared_ptr<rtc::Track> videoTrack = pc->addTrack(video);
    setupVideo(videoTrack);
    const std::shared_ptr<rtc::Track> audioTrack = pc->addTrack(audio);
    setupAudio(audioTrack);
    watchControl(pc->createDataChannel("kavr"), false);
    pc->setLocalDescription(rtc::Description::Type::Offer);
    startWorkers();
}

std::string Session::localDescription() const
{
    std::lock_guard lock(connectionMutex_);
    if (!pc_)
        return {};
    const std::optional<rtc::Description> local = pc_->localDescription();
    return local ? local->generateSdp() : std::string();
}

void Session::setRemoteAnswer(const std::string& answerSdp)
{
    const std::shared_ptr<rtc::PeerConnection> pc = connection();
    if (!pc || closed_)
        throw std::runtime_error("The call was closed");
    pc->setRemoteDescription(rtc::Description(answerSdp, rtc::Description::Type::Answer));
}

void Session::setReturnAudio(std::shared_ptr<AudioTap> tap)
{
    // The tap and its flag change under one lock, and returnAudioLoop reads both under the same
    // one, so it cannot see a new tap without the flag. Setting the same tap again also counts as
    // a change.
    std::lock_guard lock(connectionMutex_);
    returnTap_ = std::move(tap);
    tapChanged_ = true;
}

MediaSpec Session::settings() const
{
    std::lock_guard lock(settingsMutex_);
    return settings_;
}

void Session::updateSettings(const MediaSpec& wanted)
{
    MediaSpec old;
    {
        std::lock_guard lock(settingsMutex_);
        old = std::exchange(settings_, wanted);
    }
    // A change of returnFps alone sends nothing: it concerns this side only, and returnVideoLoop
    // reads it afresh for each picture.
    if (wanted.returnKbps != old.returnKbps || wanted.guestWidth != old.guestWidth || wanted.guestHeight != old.guestHeight ||
        wanted.guestFps != old.guestFps || wanted.guestKbps != old.guestKbps)
        sendControl(settingsJson(wanted));
    // The rate is asked only when it changed and is above zero. The track takes bits per second:
    // 2500 kbps becomes 2500000. While the track is not open the request is skipped, and
    // onVideoTrackOpen makes it later.
    if (wanted.guestKbps == old.guestKbps || wanted.guestKbps <= 0)
        return;
    const std::shared_ptr<rtc::Track> track = videoTrack();
    try {
        if (track && track->isOpen())
            track->requestBitrate(static_cast<unsigned>(wanted.guestKbps) * 1000u);
    } catch (const std::exception&) {
    }
}

// Takes the first usable track of each kind and marks the others removed, so of two video sections
// the second is refused. Video without H.264 bars later video tracks too, as its flag stays set,
// while audio without Opus leaves room for another audio track.
void Session::acceptTrack(const std::shared_ptr<rtc::Track>& track)
{
    const std::string kind = track->description().type();
    bool haveVideo = false, haveAudio = false;
    {
        std::lock_guard lock(connectionMutex_);
        haveVideo = videoTrack_ != nullptr;
        haveAudio = audioTrack_ != nullptr;
    }
    if (kind == "video" && !haveVideo && !remoteVideoNotH264_) {
        setupVideo(track);
        return;
    }
    if (kind == "audio" && !haveAudio) {
        setupAudio(track);
        return;
    }
    rtc::Description::Media media = track->description();
    media.markRemoved();
    track->setDescription(std::move(media));
}

void Session::setupVideo(const std::shared_ptr<rtc::Track>& track)
{
    rtc::Description::Media media = track->description();
    const int payloadType = pickH264(media);
    // The flag carries the reason out of the callback: open reads it after setRemoteDescription
    // and turns it into the error the peer is told about. videoTrack_ stays null.
    if (payloadType < 0) {
        remoteVideoNotH264_ = true;
        media.markRemoved();
        track->setDescription(std::move(media));
        return;
    }
    pruneMedia(media, payloadType);
    const auto direction = media.direction();
    // The direction is seen from this side. With RecvOnly no SSRC is announced, the sending
    // handlers are left out, and returnVideoLoop drops its pictures.
    sendVideo_ = direction == rtc::Description::Direction::SendOnly ||
                 direction == rtc::Description::Direction::SendRecv;
    if (sendVideo_)
        media.addSSRC(videoSsrc_, "kavren", "kavren", "kavren-video");
    track->setDescription(std::move(media));
    videoPayloadType_ = payloadType;
    video_->setPayloadType(payloadType);

    // The chain: the receive feedback first (reports, NACKs, PLI, REMB);
    // the NACK requester last, so it drops test losses only after the NACK
    // responder has kept them.
    auto receiving = std::make_shared<rtc::RtcpReceivingSession>(rtc::RtcpReceivingSession::Settings{.nacks = true});
    auto nack = std::make_shared<NackRequester>(receiving);
    track->setMediaHandler(receiving);
    std::shared_ptr<SendFeedback> feedback;
    if (sendVideo_) {
        // The packetizer and the sender reports share one config, so both speak for the same SSRC
        // on the 90 kHz video clock. The packetizer comes first because the later handlers work on
        // RTP packets, not whole frames. It splits frames at start codes, which the encoder's
        // output must therefore contain.
        auto config = std::make_shared<rtc::RtpPacketizationConfig>(videoSsrc_, "kavren",
                                                                    static_cast<uint8_t>(payloadType), 90000);
        track->chainMediaHandler(
            std::make_shared<rtc::H264RtpPacketizer>(rtc::H264RtpPacketizer::Separator::StartSequence, config));
        track->chainMediaHandler(std::make_shared<rtc::RtcpSrReporter>(config));
        track->chainMediaHandler(std::make_shared<rtc::RtcpNackResponder>(2048));
        std::weak_ptr<Session> weak = weak_from_this();
        track->chainMediaHandler(std::make_shared<rtc::PliHandler>([weak] {
            if (auto self = weak.lock())
                self->onPictureLossIndication();
        }));
        feedback = std::make_shared<SendFeedback>(videoSsrc_);
        track->chainMediaHandler(feedback);
    }
    track->chainMediaHandler(nack);

    std::weak_ptr<Session> weak = weak_from_this();
    track->onPacket([weak](const rtc::message_ptr& packet) {
        auto self = weak.lock();
        if (self && !self->closed_)
            self->video_->queueVideoPacket(packet);
    });
    track->onOpen([weak] {
        if (auto self = weak.lock(); self && !self->closed_)
            self->onVideoTrackOpen();
    });
    // The track and its feedback are published together, after the chain and the callbacks are
    // set, so returnVideoLoop never picks up a half-built track.
    std::lock_guard lock(connectionMutex_);
    videoTrack_ = track;
    nackRequester_ = std::move(nack);
    sendFeedback_ = std::move(feedback);
}

void Session::setupAudio(const std::shared_ptr<rtc::Track>& track)
{
    rtc::Description::Media media = track->description();
    const int payloadType = pickOpus(media);
    if (payloadType < 0) {
        media.markRemoved();
        track->setDescription(std::move(media));
        return;
    }
    pruneMedia(media, payloadType);
    // The chosen Opus entry answers with our own format line in place of the peer's.
    if (auto* map = media.rtpMap(payloadType)) {
        map->fmtps.clear();
        map->fmtps.push_back(kOpusFormat);
    }
    const auto direction = media.direction();
    sendAudio_ = direction == rtc::Description::Direction::SendOnly ||
                 direction == rtc::Description::Direction::SendRecv;
    if (sendAudio_)
        media.addSSRC(audioSsrc_, "kavren", "kavren", "kavren-audio");
    track->setDescription(std::move(media));
    audioPayloadType_ = payloadType;

    track->setMediaHandler(std::make_shared<rtc::RtcpReceivingSession>());
    if (sendAudio_) {
        auto config = std::make_shared<rtc::RtpPacketizationConfig>(audioSsrc_, "kavren",
                                                                    static_cast<uint8_t>(payloadType), 48000);
        track->chainMediaHandler(std::make_shared<rtc::OpusRtpPacketizer>(config));
        track->chainMediaHandler(std::make_shared<rtc::RtcpSrReporter>(config));
    }
    // The guest's sound: the one audio receiver, its decoded blocks into
    // the input (under the registry's rule of session ids).
    auto audio = std::make_shared<telemost::AudioReceiver>(
        "call", [this](const std::string&, const float* samples, std::size_t frames) {
            // A frame is two floats, left and right: 480 frames are 960 values. The peak starts
            // from the stored one, so a quieter block does not lower it.
            float peak = audioPeak_.load();
            for (std::size_t i = 0; i < frames * 2; ++i)
                peak = std::max(peak, std::abs(samples[i]));
            audioPeak_ = peak;
            writeGuestAudio(inputKey_, connectionId_, samples, static_cast<int>(frames));
        });
    audio->configure({{{payloadType, "opus"}}, {}});
    std::weak_ptr<Session> weak = weak_from_this();
    track->onPacket([weak](const rtc::message_ptr& packet) {
        auto self = weak.lock();
        if (self && !self->closed_)
            self->onAudioPacket(packet);
    });
    std::lock_guard lock(connectionMutex_);
    audio_ = std::move(audio);
    audioTrack_ = track;
}

void Session::startWorkers()
{
    // A second call must not start a second set: two return loops would send on the same tracks.
    if (!workers_.empty())
        return;
    // The threads hold the session by a plain pointer: close() joins them
    // before the session can go.
    workers_.emplace_back([this] {
        setThreadQos(ThreadWorker);
        video_->videoDecodeLoop(closed_);
    });
    workers_.emplace_back([this] {
        setThreadQos(ThreadWorker);
        video_->presentLoop(closed_);
    });
    workers_.emplace_back([this] {
        setThreadQos(ThreadWorker);
        returnVideoLoop();
    });
    workers_.emplace_back([this] {
        // The setting belongs to the calling thread, so it is made here, where the float samples
        // are handled. Denormal values in fading sound can slow the arithmetic badly.
        flushDenormalsToZero();
        setThreadQos(ThreadWorker);
        returnAudioLoop();
    });
}

void Session::onPictureLossIndication()
{
    // The flag waits for returnVideoLoop, which passes it to the encoder with the next picture.
    // Several requests before that merge into one, though each is counted. It starts out true, so
    // the first picture is asked for as a key frame.
    forceKeyFrame_ = true;
    ++counters_.pliReceived;
}

// Goes through the receiver, whose requestKeyframe hook leads back to sendKeyframeRequest.
bool Session::requestKeyframe(bool force) { return video_->requestKeyframe(force); }

bool Session::sendKeyframeRequest()
{
    const std::shared_ptr<rtc::Track> track = videoTrack();
    try {
        // False means that no request went out: no track, not open yet, or closed between the test
        // and the call, which may throw.
        return track && track->isOpen() && track->requestKeyframe();
    } catch (const std::exception&) {
    }
    return false;
}

void Session::onVideoTrackOpen()
{
    requestKeyframe(true);
    // updateSettings asks only on a change, so the rate the session began with has to be requested
    // here. Zero or less asks for nothing.
    const int guestKbps = settings().guestKbps;
    if (guestKbps <= 0)
        return;
    const std::shared_ptr<rtc::Track> track = videoTrack();
    try {
        if (track)
            track->requestBitrate(static_cast<unsigned>(guestKbps) * 1000u);
    } catch (const std::exception&) {
    }
}

void Session::onAudioPacket(const rtc::message_ptr& packet)
{
    std::shared_ptr<telemost::AudioReceiver> audio;
    {
        std::lock_guard lock(connectionMutex_);
        // The copy keeps the receiver alive if close() takes audio_ meanwhile, and lets push run
        // without holding connectionMutex_.
        audio = audio_;
    }
    if (!audio)
        return;
    audio->push(packet);
    counters_.audioPackets = std::uint64_t(audio->packets());
}

void Session::close()
{
    // Only the first caller does the work. A later one returns at once, even while the first is
    // still joining, so its return does not mean the workers are gone.
    if (closeStarted_.exchange(true))
        return;
    closed_ = true;
    if (video_)
        video_->wake();
    {
        // The empty lock closes a gap: returnVideoLoop may have tested closed_ just before it was
        // set and not be waiting yet. Taking the mutex lets it reach the wait first, so the notify
        // is not lost and the join need not sit out the timeout.
        std::lock_guard lock(encoderMutex_);
    }
    encoderReady_.notify_all();
    for (std::thread& worker : workers_)
        if (worker.joinable())
            worker.join();
    workers_.clear();
    std::shared_ptr<rtc::PeerConnection> pc;
    std::shared_ptr<rtc::Track> video, audio;
    std::shared_ptr<rtc::DataChannel> control;
    {
        // The objects are moved out under the lock and closed outside it, since callbacks such as
        // onAudioPacket take the same mutex and closing under it could deadlock. From here
        // connection() gives null.
        std::lock_guard lock(connectionMutex_);
        pc = std::move(pc_);
        video = std::move(videoTrack_);
        audio = std::move(audioTrack_);
        control = std::move(control_);
        returnTap_.reset();
    }
    try {
        if (video)
            video->close();
        if (audio)
            audio->close();
        if (control) {
            control->resetCallbacks();
            control->close();
        }
        if (pc) {
            pc->resetCallbacks();
            pc->close();
        }
    } catch (const std::exception& error) {
        logWarning(QStringLiteral("Kavren Call: close: ") + QString::fromUtf8(error.what()));
    }
    std::shared_ptr<telemost::AudioReceiver> audioReceiver;
    {
        std::lock_guard lock(connectionMutex_);
        // The audio receiver goes last, once the connection that feeds it is closed. Its output
        // callback holds a plain pointer to the session, so it must be stopped before the
        // session's members are destroyed.
        audioReceiver = std::move(audio_);
    }
    if (audioReceiver)
        audioReceiver->stop();
}

}  // namespace kvn::call
