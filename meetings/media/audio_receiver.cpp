/*
 * Turns the RTP packets of one audio stream into decoded sound. Packets come from the track hooked
 * up by attach() or straight from a caller; each form of push() ends in the one taking a parsed
 * header, which filters by payload type and decodes under mutex_. stop() first raises stopped_,
 * then detaches the track and frees the decoder.
 */
#include "meetings/media/audio_receiver.h"

#include "meetings/media/opus_decoder.h"
#include "meetings/media/recv_feedback.h"
#include "meetings/media/track_release.h"
#include "platform/denormals.h"
#include "platform/rtc/track.h"

#include <utility>

namespace kvn::telemost {

AudioReceiver::AudioReceiver(std::string name, AudioCallback onAudio) : name_(std::move(name)), onAudio_(std::move(onAudio)) {}

AudioReceiver::~AudioReceiver() { stop(); }

void AudioReceiver::attach(std::shared_ptr<rtc::Track> track)
{
    if (!track || stopped_.load())
        return;
    rtc::Description::Media media = track->description();
    PayloadMap payloads = choosePayloads(media, false);
    track->setDescription(std::move(media));
    track->setMediaHandler(std::make_shared<RecvFeedback>(payloads, false));
    // The track's callback holds a weak pointer; a strong one would form a cycle with track_ and
    // keep both alive.
    std::weak_ptr<AudioReceiver> weak = weak_from_this();
    track->onPacket([weak](const rtc::message_ptr& packet) {
        if (auto self = weak.lock())
            self->push(packet);
    });
    std::shared_ptr<rtc::Track> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(track_, track);
        payloads_ = std::move(payloads);
    }
    // Done outside mutex_, which push() needs. Attaching the same track again must not clear the
    // callback just set.
    if (previous != track)
        clearTrackCallbacks(previous);
}

void AudioReceiver::configure(PayloadMap payloads)
{
    std::lock_guard lock(mutex_);
    payloads_ = std::move(payloads);
}

void AudioReceiver::push(const uint8_t* data, size_t length)
{
    RtpInfo info;
    if (parseRtp(data, length, info))
        push(info, data, length);
}

void AudioReceiver::push(const rtc::message_ptr& packet)
{
    RtpInfo info;
    if (packet && packet->type == rtc::Message::Binary && rtc::readRtp(*packet, info))
        push(info, reinterpret_cast<const uint8_t*>(packet->data()), packet->size());
}

void AudioReceiver::push(const RtpInfo& info, const uint8_t*, size_t)
{
    // The sound is decoded on the thread that delivers it.
    thread_local const bool flushing = [] {
        // The denormal mode belongs to a thread, so each delivering thread sets it once, at its
        // first packet.
        flushDenormalsToZero();
        return true;
    }();
    (void)flushing;
    std::lock_guard lock(mutex_);
    // Checked under the lock: a push that waited while stop() finished must not make a new
    // decoder.
    if (stopped_.load() || !payloads_.codecs.count(info.payloadType) || info.payloadLength == 0)
        return;
    ++packets_;
    if (!decoder_)
        decoder_ = std::make_unique<OpusDecoder>();
    decoder_->decode(info.payload, info.payloadLength,
                     [this](const float* samples, size_t frames) { onAudio_(name_, samples, frames); });
}

void AudioReceiver::stop()
{
    if (stopped_.exchange(true))
        return;
    std::shared_ptr<rtc::Track> track;
    {
        std::lock_guard lock(mutex_);
        track = std::move(track_);
    }
    clearTrackCallbacks(track);
    // Waits for a push in progress, so the decoder is not freed while it decodes.
    std::lock_guard lock(mutex_);
    decoder_.reset();
}

}  // namespace kvn::telemost
