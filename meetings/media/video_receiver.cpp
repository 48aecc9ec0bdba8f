/*
 * Feeds RTP packets of one video stream into the shared chain, runs the chain's two loops on
 * threads of its own and carries key-frame requests back to the peer. Packets of an attached track
 * go straight to the chain, while pushed ones first pass the feedback handler, which may answer
 * with RTCP. Track, handler and RTCP function are replaced under configMutex_, and users copy them
 * out before calling anything. stop() raises stopped_ before it wakes and joins the threads, and
 * only then drops the track.
 */
#include "meetings/media/video_receiver.h"

#include "meetings/media/recv_feedback.h"
#include "meetings/media/track_release.h"
#include "platform/rtc/track.h"

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <utility>

namespace kvn::telemost {

namespace {

constexpr int kDecoderThreads = 4;

// The feedback's messages as the owner's function takes them.
rtc::message_callback rtcpTo(const VideoReceiver::RtcpSender& sendRtcp)
{
    // The callback keeps a reference to the function, not a copy, so it may be used only while
    // that function lives. Callers here pass a local copy that lasts until they return.
    return [&sendRtcp](rtc::message_ptr message) {
        if (message) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(message->data());
            sendRtcp(std::vector<uint8_t>(bytes, bytes + message->size()));
        }
    };
}

}  // namespace

VideoReceiver::VideoReceiver(std::string name, FrameCallback onFrame, std::shared_ptr<MediaClock> clock)
    : VideoReceiver("Media", std::move(name), std::move(onFrame), std::move(clock))
{
}

// The chain is built from the members because the parameters have been moved from by then. Members
// are initialised in the order of declaration, so chain_ must stay declared after name_, clock_
// and counts_.
VideoReceiver::VideoReceiver(std::string service, std::string name, FrameCallback onFrame,
                             std::shared_ptr<MediaClock> clock)
    : service_(std::move(service)), name_(std::move(name)), onFrame_(std::move(onFrame)), clock_(std::move(clock)),
      chain_(name_, kDecoderThreads, counts_,
             {.sendKeyframeRequest = [this] { return sendKeyframeRequest(); },
              .deliver = [this](AVFrame* picture, uint64_t generation) { onFrame_(name_, generation, picture); },
              .decoderFor =
                  [this](const std::string& codec, bool found) {
                      if (found)
                          setCodec(codec);
                      else
                          qWarning().noquote()
                              << QStringLiteral("%1: no decoder for %2")
                                     .arg(QString::fromStdString(service_), QString::fromStdString(codec));
                  }},
             clock_)
{
    // Started in the body, when every member the loops touch has been constructed.
    receiveThread_ = std::thread([this] { chain_.decodeLoop(stopped_); });
    try {
        pacingThread_ = std::thread([this] { chain_.paceLoop(stopped_); });
    } catch (...) {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread ends the program. So the first thread is told to stop, woken and joined
        // before the exception goes on.
        stopped_ = true;
        chain_.wake();
        receiveThread_.join();
        throw;
    }
}

VideoReceiver::~VideoReceiver() { stop(); }

void VideoReceiver::attach(std::shared_ptr<rtc::Track> track)
{
    if (!track || stopped_.load())
        return;
    rtc::Description::Media media = track->description();
    // Read before the description is moved back into the track.
    PayloadMap payloads = choosePayloads(media, true);
    track->setDescription(std::move(media));
    auto feedback = std::make_shared<RecvFeedback>(payloads, true, clock_);
    track->setMediaHandler(feedback);
    // The receiver owns the track and the track owns this callback, so a shared pointer here would
    // keep both alive for good. The weak one is empty unless a shared_ptr owns the receiver, and
    // then every packet is dropped.
    std::weak_ptr<VideoReceiver> weak = weak_from_this();
    track->onPacket([weak](const rtc::message_ptr& packet) {
        if (auto self = weak.lock())
            self->queuePacket(packet);
    });
    std::shared_ptr<rtc::Track> previous;
    {
        std::lock_guard lock(configMutex_);
        previous = std::exchange(track_, track);
        feedback_ = std::move(feedback);
    }
    chain_.setPayloads(std::move(payloads));
    // Attaching the same track again must not clear the callback installed a moment ago. The
    // clearing waits until configMutex_ is released.
    if (previous != track)
        clearTrackCallbacks(previous);
}

void VideoReceiver::configure(PayloadMap payloads, RtcpSender sendRtcp)
{
    // Built first, from a copy of the map, since the last line moves the map into the chain.
    auto feedback = std::make_shared<RecvFeedback>(payloads, true, clock_);
    {
        std::lock_guard lock(configMutex_);
        feedback_ = std::move(feedback);
        sendRtcp_ = std::move(sendRtcp);
    }
    chain_.setPayloads(std::move(payloads));
}

void VideoReceiver::push(const uint8_t* data, size_t length)
{
    RtpInfo header;
    // A fixed RTP header takes 12 bytes; anything shorter, or that does not parse, is dropped
    // silently.
    if (data && length > 11 && parseRtp(data, length, header))
        push(header, data, length);
}

void VideoReceiver::push(const RtpInfo& header, const uint8_t* data, size_t length)
{
    if (stopped_.load() || !data || length <= 11)
        return;
    std::shared_ptr<RecvFeedback> feedback;
    RtcpSender sendRtcp;
    {
        // Copied so that configure() can swap them meanwhile, and so that the owner's function
        // runs without the lock; calling back into the receiver would otherwise deadlock.
        std::lock_guard lock(configMutex_);
        feedback = feedback_;
        sendRtcp = sendRtcp_;
    }
    // Without a handler or a function the packet is still queued, only no feedback is made for it.
    if (feedback && sendRtcp)
        feedback->incomingRtp(header, rtcpTo(sendRtcp));
    chain_.queuePacket(data, length, rtc::rtpRecord(header, data));
}

// What the track brings: RTP with the header the transport read; the
// track's own RTCP passes by.
void VideoReceiver::queuePacket(const rtc::message_ptr& packet)
{
    if (!stopped_.load() && packet && packet->type == rtc::Message::Binary)
        chain_.queuePacket(reinterpret_cast<const uint8_t*>(packet->data()), packet->size(), packet->rtp);
}

void VideoReceiver::reset(uint64_t generation, bool active) { chain_.reset(generation, active); }

void VideoReceiver::requestBitrate(uint32_t bitsPerSecond)
{
    std::shared_ptr<rtc::Track> track;
    {
        std::lock_guard lock(configMutex_);
        track = track_;
    }
    // A receiver that was only configured has no track, so the request does nothing there.
    if (!track)
        return;
    try {
        track->requestBitrate(bitsPerSecond);
    } catch (...) {
    }
}

VideoReceiver::Stats VideoReceiver::stats() const
{
    // The counters are read one after another, so the figures may come from slightly different
    // moments. nacks comes from the current handler alone, without those of a handler replaced
    // since. feedback() has released configMutex_ before statsMutex_ is taken.
    Stats out;
    out.packets = int64_t(counts_.videoPackets.load());
    out.frames = int64_t(counts_.framesDecoded.load());
    out.shown = int64_t(counts_.framesShown.load());
    out.damaged = int64_t(counts_.damagedFrames.load());
    out.plis = int64_t(counts_.pliSent.load());
    out.recovered = int64_t(counts_.recoveredPackets.load());
    out.rtx = int64_t(counts_.rtxPackets.load());
    out.bytes = int64_t(counts_.payloadBytes.load());
    out.width = chain_.width();
    out.height = chain_.height();
    if (const std::shared_ptr<RecvFeedback> asked = feedback())
        out.nacks = asked->nacked();
    std::lock_guard lock(statsMutex_);
    out.codec = codec_;
    return out;
}

std::shared_ptr<RecvFeedback> VideoReceiver::feedback() const
{
    std::lock_guard lock(configMutex_);
    return feedback_;
}

void VideoReceiver::stop()
{
    // Only the first caller does the work; a concurrent second one returns at once, perhaps before
    // the threads are joined.
    if (stopped_.exchange(true))
        return;
    chain_.wake();
    if (receiveThread_.joinable())
        receiveThread_.join();
    if (pacingThread_.joinable())
        pacingThread_.join();
    // Moved out under the lock but cleared outside it. The paced pictures go last, when the pacing
    // thread can no longer be using them.
    std::shared_ptr<rtc::Track> track;
    {
        std::lock_guard lock(configMutex_);
        track = std::move(track_);
    }
    clearTrackCallbacks(track);
    chain_.clearPaced();
}

void VideoReceiver::setCodec(const std::string& codec)
{
    std::lock_guard lock(statsMutex_);
    codec_ = codec;
}

// The chain throttles; a configured receiver's feedback writes the PLI to
// the owner's function, an attached one's goes through its track.
bool VideoReceiver::sendKeyframeRequest()
{
    std::shared_ptr<rtc::Track> track;
    std::shared_ptr<RecvFeedback> feedback;
    RtcpSender sendRtcp;
    {
        std::lock_guard lock(configMutex_);
        track = track_;
        feedback = feedback_;
        sendRtcp = sendRtcp_;
    }
    // The owner's function wins when a track is set too. False tells the chain that no request
    // went out: nothing to send through, a closed track or one that threw.
    if (sendRtcp && feedback)
        return feedback->requestKeyframe(rtcpTo(sendRtcp));
    if (track && track->isOpen()) {
        try {
            return track->requestKeyframe();
        } catch (...) {
        }
    }
    return false;
}

}  // namespace kvn::telemost
