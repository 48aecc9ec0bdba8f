#include "meetings/media/audio_receiver.h"

#include "meetings/media/opus_decoder.h"
#include "meetings/media/recv_feedback.h"
#include "meetings/media/track_release.h"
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
    std::weak_ptr<AudioReceiver> weak = weak_from_this();
    track->onMessage(
        [weak](rtc::binary data) {
            if (auto self = weak.lock())
                self->push(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        },
        nullptr);
    std::shared_ptr<rtc::Track> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(track_, track);
        payloads_ = std::move(payloads);
    }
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
    std::lock_guard lock(mutex_);
    RtpInfo info;
    if (stopped_.load() || !parseRtp(data, length, info) || !payloads_.codecs.count(info.payloadType) ||
        info.payloadLength == 0)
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
    std::lock_guard lock(mutex_);
    decoder_.reset();
}

}  // namespace kvn::telemost
