// The media connection to the meeting's media server: one peer connection
// with a fixed set of tracks (our sound and camera out, the meeting's sound
// and 8 forwarded cameras in, the channel "test"), offered by HTTP POST and
// answered in the reply; the connection state, the server's channels and
// the routing of received pictures to their owners. The screen players are
// in mtslink_players.cpp.
#include "meetings/mtslink/mtslink_client.h"

#include "meetings/media/audio_receiver.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/playout_mixer.h"
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"
#include "meetings/media/vpn_route.h"
#include "meetings/mtslink/mtslink_media_parts.h"
#include "meetings/mtslink/mtslink_sdp.h"
#include "platform/rtc/rtc.h"
#include "model/json.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kvn::mtslink {

namespace {

constexpr int kOpus = 111;
constexpr int kH264 = 108;
constexpr char kShortPeerEnd[] = "…";

// The tracks of the main connection, in the order they are added.
enum class TrackUse : std::uint8_t { AudioSend, AudioReceive, AudioUnused, VideoSlot, VideoSend };
struct TrackRow {
    const char* mid;
    bool video;
    rtc::Description::Direction direction;
    TrackUse use;
};
using Dir = rtc::Description::Direction;
constexpr TrackRow kTracks[] = {
    {"0", false, Dir::SendRecv, TrackUse::AudioSend},   {"1", false, Dir::RecvOnly, TrackUse::AudioReceive},
    {"2", false, Dir::Inactive, TrackUse::AudioUnused}, {"3", true, Dir::RecvOnly, TrackUse::VideoSlot},
    {"4", true, Dir::RecvOnly, TrackUse::VideoSlot},    {"5", true, Dir::RecvOnly, TrackUse::VideoSlot},
    {"6", true, Dir::RecvOnly, TrackUse::VideoSlot},    {"7", true, Dir::RecvOnly, TrackUse::VideoSlot},
    {"8", true, Dir::RecvOnly, TrackUse::VideoSlot},    {"9", true, Dir::RecvOnly, TrackUse::VideoSlot},
    {"10", true, Dir::RecvOnly, TrackUse::VideoSlot},   {"11", true, Dir::SendOnly, TrackUse::VideoSend},
};
static_assert(std::size(kTracks) == 12);

std::atomic<int> tracedMessages{0};  // the first three channel messages of the process are traced

}  // namespace

void MtsLink::startMedia()
{
    if (!telemost::chooseBindAddress("KVN_MTSLINK_BIND", bypassVpn, bindAddress)) {
        openMedia({});
        return;
    }
    // The route probe may take a while: beside the GUI thread, and the
    // start goes on with its answer while the attempt is still this one.
    QPointer<MtsLink> self(this);
    const std::int64_t stamp = epoch_.load();
    const QString host = QUrl(mediaBase_).host();
    QThreadPool::globalInstance()->start([self, stamp, host] {
        std::string found = telemost::bypassVpnAddress(host);
        QMetaObject::invokeMethod(
            qApp,
            [self, stamp, found = std::move(found)] {
                if (self && self->epoch_.load() == stamp && self->state_ == "connecting")
                    self->openMedia(found);
            },
            Qt::QueuedConnection);
    });
}

void MtsLink::openMedia(const std::string& probed)
{
    if (!probed.empty()) {
        bindAddress = probed;
        qInfo().noquote() << "MTS Link: the default route is a VPN tunnel — media goes directly from"
                          << QString::fromStdString(bindAddress);
    }
    try {
        buildTracks();
    } catch (const std::exception& error) {
        fail(std::string("The media connection could not be prepared: ") + error.what());
        return;
    }
    postOffer();
}

void MtsLink::buildTracks()
{
    pc_ = makeMediaConnection(bindAddress);
    mediaUp_ = true;
    QPointer<MtsLink> self(this);
    const std::int64_t stamp = epoch_.load();
    pc_->onStateChange([self, stamp](rtc::PeerConnection::State state) {
        QMetaObject::invokeMethod(
            qApp,
            [self, stamp, state] {
                if (self && self->epoch_.load() == stamp)
                    self->onConnectionState(int(state));
            },
            Qt::QueuedConnection);
    });

    std::vector<Slot> slots;
    for (const TrackRow& row : kTracks) {
        rtc::Description::Media media =
            row.video ? rtc::Description::Media(rtc::Description::Video(row.mid, row.direction))
                      : rtc::Description::Media(rtc::Description::Audio(row.mid, row.direction));
        if (!row.video) {
            media.addOpusCodec(kOpus, "minptime=10;useinbandfec=1");
        } else if (row.use == TrackUse::VideoSend) {
            media.addH264Codec(kH264, kH264Profile);
        } else {
            addReceiveVideoCodecs(media);
        }
        switch (row.use) {
        case TrackUse::AudioSend: {
            std::lock_guard lock(senders_.mutex);
            senders_.audio = std::make_unique<telemost::AudioSender>("MTS Link");
            senders_.audio->sending = sendAudio_;
            media.addSSRC(senders_.audio->ssrc, "kavren", "kavren", "kavren-audio");
            auto track = pc_->addTrack(std::move(media));
            senders_.audio->attach(track, kOpus);
            tracks_.push_back(track);
            break;
        }
        case TrackUse::AudioReceive: {
            auto track = pc_->addTrack(std::move(media));
            auto receiver = std::make_shared<telemost::AudioReceiver>(
                row.mid, [this](const std::string&, const float* samples, size_t frames) {
                    if (telemost::PlayoutMixer* mixer = mixer_.get())
                        mixer->push("meeting", samples, frames);
                });
            receiver->attach(track);
            {
                std::lock_guard lock(slotsMutex_);
                audioReceiver_ = receiver;
            }
            tracks_.push_back(track);
            break;
        }
        case TrackUse::AudioUnused:
            tracks_.push_back(pc_->addTrack(std::move(media)));
            break;
        case TrackUse::VideoSlot: {
            auto track = pc_->addTrack(std::move(media));
            auto receiver = std::make_shared<telemost::VideoReceiver>(
                "MTS Link", row.mid, [this](const std::string& mid, std::uint64_t generation, AVFrame* frame) {
                    routePicture(mid, generation, frame);
                },
                clock_);
            receiver->attach(track);
            tracks_.push_back(track);
            slots.push_back(Slot{row.mid, receiver, {}, {}, false, 0});
            break;
        }
        case TrackUse::VideoSend: {
            std::lock_guard lock(senders_.mutex);
            senders_.video = std::make_unique<telemost::VideoSender>("MTS Link", clock_);
            senders_.video->setFormat(videoFormat_);
            senders_.video->sending = sendVideo_;
            media.addSSRC(senders_.video->ssrc, "kavren", "kavren", "kavren-video");
            auto track = pc_->addTrack(std::move(media));
            senders_.video->attach(track, kH264, true, telemost::RtpExtensions{});
            tracks_.push_back(track);
            break;
        }
        }
    }
    {
        std::lock_guard lock(slotsMutex_);
        slots_ = std::move(slots);
    }

    rtc::DataChannelInit init;
    init.reliability.unordered = true;
    init.reliability.maxRetransmits = 0;
    channel_ = pc_->createDataChannel("test", init);
    const auto onMessage = [self, stamp](rtc::message_variant data) {
        std::string text = std::holds_alternative<std::string>(data)
                               ? std::get<std::string>(std::move(data))
                               : std::string(reinterpret_cast<const char*>(std::get<rtc::binary>(data).data()),
                                             std::get<rtc::binary>(data).size());
        if (const int level = traceLevel(); level > 0 && tracedMessages.fetch_add(1) < 3)
            qInfo().noquote() << "MTS Link: channel <" + QString::fromStdString(text.substr(0, size_t(level)));
        Json message = tryParseJson(text);
        if (!message.is_object())
            return;
        QMetaObject::invokeMethod(
            qApp,
            [self, stamp, message = std::move(message)] {
                if (self && self->epoch_.load() == stamp)
                    self->onSwitchers(message);
            },
            Qt::QueuedConnection);
    };
    channel_->onMessage(onMessage);
    pc_->onDataChannel([self, stamp, onMessage](std::shared_ptr<rtc::DataChannel> channel) {
        qInfo().noquote() << "MTS Link: server channel" << QString::fromStdString(channel->label());
        channel->onMessage(onMessage);
        QMetaObject::invokeMethod(
            qApp,
            [self, stamp, channel] {
                if (self && self->epoch_.load() == stamp)
                    self->serverChannels_.push_back(channel);
                else
                    channel->close();
            },
            Qt::QueuedConnection);
    });

    pc_->setLocalDescription(rtc::Description::Type::Offer, {randomToken(4), randomToken(24)});
}

void MtsLink::postOffer()
{
    const std::optional<rtc::Description> local = pc_ ? pc_->localDescription() : std::nullopt;
    if (!local) {
        fail("The media connection could not be prepared: no local description");
        return;
    }
    const std::string offer = mungeOffer(*local).generateSdp();
    dumpFile("offer.sdp", offer);
    callSdp(Call::MediaJoin, eventSessionId_, {}, QByteArray::fromStdString(offer), proxyPort(),
            [this](int status, const QByteArray& body, ParsedAnswer* answer) {
                if (answer) {
                    applyAnswer(body, *answer);
                } else {
                    fail("MTS Link's media server refused Kavren (HTTP " + std::to_string(status) + ") " +
                         body.left(160).toStdString());
                }
            },
            mediaJoinQuery(ownUserId_, joinToken_, displayName, publishToken_));
}

void MtsLink::applyAnswer(const QByteArray& body, ParsedAnswer& parsed)
{
    dumpFile("answer.sdp", body);
    if (!parsed.target.empty())
        dumpFile("target", parsed.target);
    mediaPeerId_ = parsed.peerId;
    try {
        if (!parsed.description)
            throw std::invalid_argument(parsed.error);
        pc_->setRemoteDescription(std::move(*parsed.description));
    } catch (const std::exception& error) {
        fail(std::string("MTS Link's media answer was not accepted: ") + error.what());
        return;
    }
    qInfo().noquote() << "MTS Link: joined the media server as"
                      << QString::fromStdString(mediaPeerId_.substr(0, 12)) + QString::fromUtf8(kShortPeerEnd);
    pinned_ = {"?"};
    applyTargets();
}

void MtsLink::onConnectionState(int state)
{
    const auto which = rtc::PeerConnection::State(state);
    const bool known = state >= 0 && state <= int(rtc::PeerConnection::State::Closed);
    qInfo().noquote() << "MTS Link: media connection" << (known ? rtc::stateName(which) : "new");
    // Closed here is the server's doing (our own close drops its callbacks
    // first): its media is gone, so the meeting is joined again.
    if (which == rtc::PeerConnection::State::Failed || which == rtc::PeerConnection::State::Closed) {
        fail("The media connection to the meeting failed");
        return;
    }
    if (which != rtc::PeerConnection::State::Connected)
        return;
    if (state_ != "connected")
        setState("connected", "");
    poll_.start();
    pollPeers();
}

void MtsLink::routePicture(const std::string& mid, std::uint64_t generation, AVFrame* frame)
{
    std::string owner;
    bool share = false;
    {
        std::lock_guard lock(slotsMutex_);
        for (const Slot& slot : slots_)
            if (slot.mid == mid) {
                if (slot.generation == generation) {
                    owner = slot.owner;
                    share = slot.share;
                }
                break;
            }
    }
    if (!owner.empty() && callbacks_.onVideo)
        callbacks_.onVideo(owner, share, frame);
}

void MtsLink::stopMedia()
{
    while (!players_.empty())
        closePlayer(players_.begin()->first);
    std::vector<Slot> slots;
    std::shared_ptr<telemost::AudioReceiver> audio;
    {
        std::lock_guard lock(slotsMutex_);
        slots.swap(slots_);
        audio.swap(audioReceiver_);
    }
    for (Slot& slot : slots)
        if (slot.receiver)
            slot.receiver->stop();
    if (audio)
        audio->stop();
    senders_.stop();
    if (channel_) {
        channel_->resetCallbacks();
        try {
            channel_->close();
        } catch (const std::exception&) {
        }
        channel_.reset();
    }
    if (pc_) {
        pc_->resetCallbacks();
        try {
            pc_->close();
        } catch (const std::exception& error) {
            qWarning().noquote() << "MTS Link: close:" << error.what();
        }
        pc_.reset();
    }
    for (const auto& channel : serverChannels_) {
        try {
            channel->resetCallbacks();
            channel->close();
        } catch (const std::exception&) {
        }
    }
    serverChannels_.clear();
    tracks_.clear();
    senders_.reset();
    mixer_.reset();
    participants.clear();
    streamOwners_.clear();
    pinned_.clear();
    mainSpeaker_.clear();
    mediaUp_ = false;
}

void MtsLink::setVideoParams(int kbps, int fps)
{
    videoFormat_ = {kbps, fps};
    senders_.setFormat(videoFormat_);
}

void MtsLink::pushAudio(const float* samples, size_t frames)
{
    senders_.pushAudio(samples, frames);
}

void MtsLink::pushVideo(telemost::Nv12Picture& picture)
{
    senders_.pushVideo(picture);
}

}  // namespace kvn::mtslink
