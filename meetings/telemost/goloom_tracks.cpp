// The received tracks (a receiver per media line) and the program's own
// published tracks with their descriptions and its own participant
// description.
#include "meetings/media/audio_receiver.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/playout_mixer.h"
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"
#include "meetings/telemost/goloom.h"
#include "platform/rtc/rtc.h"

#include <QDebug>
#include <nlohmann/json.hpp>

namespace kvn::telemost {

namespace {

// The payload types are used twice, in the offered codec and in the sender's attach, and the two
// places have to agree.
constexpr int kOpusType = 111;
constexpr int kVp8Type = 96;
// The same mids name the media lines of the offer and the entries of trackDescription, which is
// how a description refers to its line.
constexpr const char* kAudioMid = "0";
constexpr const char* kVideoMid = "1";

Json trackDescription(const char* mid, const char* kind)
{
    return Json{{"mid", mid},      {"transceiverMid", mid}, {"kind", kind},   {"priority", 0},
                {"label", "Kavren"}, {"codecs", Json::object()}, {"groupId", 1}, {"description", ""}};
}

}  // namespace

// Hands a track to the receiver of its mid, creating the receiver on first sight.
void Goloom::onSubscriberTrack(const std::shared_ptr<rtc::Track>& track)
{
    const std::string mid = track->mid();
    rtc::Description::Media media = track->description();
    const std::string type = media.type();
    if (type == "video") {
        // The lookup inserts an empty entry for a new mid. When a mid comes again, its receiver is
        // kept with its callback and only the track is attached anew.
        auto& receiver = videoReceivers_[mid];
        if (!receiver) {
            // The receiver's threads outlive no session: resetMedia stops them.
            receiver = std::make_shared<VideoReceiver>(
                "Telemost", mid, [this](const std::string& name, uint64_t generation, AVFrame* frame) {
                    deliverPicture(name, generation, frame);
                });
        }
        receiver->attach(track);
    } else if (type == "audio") {
        auto& receiver = audioReceivers_[mid];
        if (!receiver) {
            // The callback holds the plain mixer pointer taken now, so the mixer has to outlive
            // this receiver's callbacks. Without a mixer the sound is dropped.
            PlayoutMixer* mixer = playout_.get();
            receiver = std::make_shared<AudioReceiver>(
                mid, [mixer](const std::string& name, const float* samples, size_t frames) {
                    if (mixer)
                        mixer->push(name, samples, frames);
                });
        }
        receiver->attach(track);
    } else {
        // Neither sound nor picture: the line is marked removed in this copy of the description,
        // which takes effect only once it is set back on the track.
        media.markRemoved();
        track->setDescription(std::move(media));
    }
}

// Stops each receiver before the maps let go of it, because the receivers' callbacks use this
// object and the mixer. The routes go last, under the lock that statistics() also takes to read
// them.
void Goloom::dropReceivers()
{
    for (auto& [mid, receiver] : videoReceivers_)
        receiver->stop();
    for (auto& [mid, receiver] : audioReceivers_)
        receiver->stop();
    videoReceivers_.clear();
    audioReceivers_.clear();
    std::lock_guard lock(routeMutex_);
    routes_.clear();
}

// Replaces the send connection and both senders: close the old connection, retire the old senders,
// build new ones, then offer. A failure is logged and not passed on; one that comes after the old
// senders are taken out leaves senders_ without any.
void Goloom::startPublisher()
{
    try {
        closePc(publisherPc_, true);
        // The old senders are moved out under the mutex but stopped after it is released, so the
        // mutex is held only while pointers move.
        std::unique_ptr<VideoSender> oldVideo;
        std::unique_ptr<AudioSender> oldAudio;
        {
            std::lock_guard lock(senders_.mutex);
            oldVideo = std::move(senders_.video);
            oldAudio = std::move(senders_.audio);
        }
        if (oldVideo)
            oldVideo->stop();
        if (oldAudio)
            oldAudio->stop();
        publisherPc_ = createPc(false);
        auto video = std::make_unique<VideoSender>("Telemost");
        auto audio = std::make_unique<AudioSender>("Telemost");
        // The new senders start from the remembered format and flags, so a setSending made before
        // this connection existed still counts.
        video->setFormat(videoFormat_);
        video->sending = sendVideo_;
        audio->sending = sendAudio_;

        rtc::Description::Audio audioMedia(kAudioMid, rtc::Description::Direction::SendOnly);
        audioMedia.addOpusCodec(kOpusType, "minptime=10;useinbandfec=1;stereo=1;sprop-stereo=1");
        // The offer announces the SSRC the sender itself holds, so that the packets it sends match
        // the description.
        audioMedia.addSSRC(audio->ssrc, "kavren", "kavren", "kavren-audio");
        rtc::Description::Video videoMedia(kVideoMid, rtc::Description::Direction::SendOnly);
        videoMedia.addVP8Codec(kVp8Type);
        videoMedia.addSSRC(video->ssrc, "kavren", "kavren", "kavren-video");
        const std::shared_ptr<rtc::Track> audioTrack = publisherPc_->addTrack(std::move(audioMedia));
        const std::shared_ptr<rtc::Track> videoTrack = publisherPc_->addTrack(std::move(videoMedia));
        audio->attach(audioTrack, kOpusType);
        video->attach(videoTrack, kVp8Type, false, RtpExtensions{});
        {
            // The senders are put in senders_ only after their tracks are attached, so pushVideo
            // and pushAudio do not meet one that is half set up.
            std::lock_guard lock(senders_.mutex);
            senders_.video = std::move(video);
            senders_.audio = std::move(audio);
        }
        // Comes last because the offer describes the tracks added so far; one added later would be
        // missing from it.
        publisherPc_->setLocalDescription(rtc::Description::Type::Offer);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Telemost: the send connection could not be set up:" << error.what();
    }
}

// Describes only the kinds being sent: with video alone the list has one entry, mid "1". With both
// off an empty list is still sent.
void Goloom::sendTrackDescriptions()
{
    Json list = Json::array();
    if (sendAudio_)
        list.push_back(trackDescription(kAudioMid, "AUDIO"));
    if (sendVideo_)
        list.push_back(trackDescription(kVideoMid, "VIDEO"));
    send("updatePublisherTrackDescription", Json{{"publisherTrackDescriptions", std::move(list)}});
}

void Goloom::sendUpdateMe()
{
    send("updateMe", Json{{"participantMeta", ownMeta(true)},
                          {"participantAttributes", ownMeta(false)},
                          {"sendAudio", sendAudio_},
                          {"sendVideo", sendVideo_},
                          {"sendSharing", false}});
}

// Outside the "connected" state the name is only stored. An empty name cannot clear the one in
// use.
void Goloom::setDisplayName(const std::string& name)
{
    if (name.empty() || name == displayName_)
        return;
    displayName_ = name;
    if (state_ == "connected")
        sendUpdateMe();
}

// Nothing is sent unless the session was set to publish: a call with true, true while publish_ is
// false gives false, false. The flags are stored in every state, since startPublisher reads them,
// but the service is told only when connected and only when something changed.
void Goloom::setSending(bool video, bool audio)
{
    const bool newVideo = video && publish_;
    const bool newAudio = audio && publish_;
    if (newVideo == sendVideo_ && newAudio == sendAudio_)
        return;
    sendVideo_ = newVideo;
    sendAudio_ = newAudio;
    senders_.setSending(newVideo, newAudio);
    if (state_ == "connected") {
        sendTrackDescriptions();
        sendUpdateMe();
    }
}

void Goloom::pushVideo(Nv12Picture& picture)
{
    senders_.pushVideo(picture);
}

void Goloom::pushAudio(const float* samples, size_t frames)
{
    senders_.pushAudio(samples, frames);
}

}  // namespace kvn::telemost
