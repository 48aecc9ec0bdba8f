/*
 * Answers a WebRTC offer and then acts as the other side of the call. answer() builds the peer
 * connection, whose track handler takeTrack() cuts each section to one codec and connects senders
 * and receivers to it; feedLoop() then drives the senders by the clock on its own thread. Received
 * pictures go to the shared ProbePictures, received sound through the mixer into mixed_. mutex_
 * guards mixed_ and the list of received sections. close() takes it all down once, producers
 * before what they feed.
 */
#include "harness/meetings/probe_session.h"

#include "meetings/media/audio_receiver.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/playout_mixer.h"
#include "harness/meetings/probe_stats.h"
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"
#include "platform/rtc/rtc.h"
#include "platform/rtc/rtp_packets.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <condition_variable>

namespace kvn::telemost {

namespace {

using Json = nlohmann::json;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr size_t kMaxMixedFloats = size_t(48000) * 2 * 60;  // a minute
constexpr const char* kMidUri = "urn:ietf:params:rtp-hdrext:sdes:mid";

// A picture of one colour in NV12 (BT.709, limited range, as the
// encoders are tagged).
Nv12Picture solid(uint32_t rgb, int64_t timestampUs)
{
    // The divisors 1.8556 and 1.5748 are 2 * (1 - 0.0722) and 2 * (1 - 0.2126), which scale the
    // colour differences to -0.5..0.5. White gives 235, 128, 128; red (#FF0000) gives luma 63, cb
    // 102, cr 240.
    const double r = (rgb >> 16 & 0xFF) / 255.0, g = (rgb >> 8 & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const auto level = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    const uint8_t luma = level(16 + 219 * y);
    const uint8_t cb = level(128 + 224 * (b - y) / 1.8556);
    const uint8_t cr = level(128 + 224 * (r - y) / 1.5748);
    return flatNv12(kWidth, kHeight, luma, cb, cr, timestampUs);
}

bool isRtcp(const uint8_t* data, size_t length) { return rtc::classifyPacket(data, length) == rtc::PacketKind::Rtcp; }

// The payload type this side sends: VP8, else the H.264 (packetization
// mode 1) that suits the encoder (video); Opus (audio); -1 when there is
// none. `kept`: the section trimmed to `map`.
int sendType(const PayloadMap& map, const rtc::Description::Media& kept, bool& h264)
{
    // The outer loop runs over the preferences, so the order of type numbers does not count: with
    // 96 as H.264 and 98 as VP8, 98 is chosen.
    h264 = false;
    for (const char* wanted : {"vp8", "h264", "opus"})
        for (const auto& [type, codec] : map.codecs)
            if (codec == wanted) {
                h264 = codec == "h264";
                return h264 ? rtc::bestH264(kept) : type;
            }
    return -1;
}

}  // namespace

// One received section: its receiver, the SSRC it hears.
struct ProbeSession::Received {
    std::atomic<uint32_t> ssrc{0};  // first: the receivers' callbacks read it while they go
    std::shared_ptr<VideoReceiver> video;
    std::shared_ptr<AudioReceiver> audio;
};

ProbeSession::ProbeSession(ProbePictures& pictures, uint32_t rgb)
    : pictures_(pictures), rgb_(rgb), mixer_(std::make_unique<PlayoutMixer>([this](const float* samples, size_t frames) {
          // The mixer calls this while stats() or mixedSound() may run, hence the lock. Size is
          // tested before the append, so the last block may pass the limit; after that new sound
          // is dropped and the beginning kept.
          std::lock_guard lock(mutex_);
          if (mixed_.size() < kMaxMixedFloats)
              mixed_.insert(mixed_.end(), samples, samples + 2 * frames);
      }))
{
}

ProbeSession::~ProbeSession() { close(); }

// Edits a copy of the offered section into this side's answer, puts it back on the track, then
// connects the media. `trimmed` serves only to choose the codec; `media` stays as offered until
// the choice is made.
void ProbeSession::takeTrack(const std::shared_ptr<rtc::Track>& track)
{
    rtc::Description::Media media = track->description();
    const bool video = media.type() == "video";
    rtc::Description::Media trimmed = media;
    const PayloadMap map = choosePayloads(trimmed, video);
    bool h264 = false;
    const int type = sendType(map, trimmed, h264);
    // A refused section is marked removed, not left out, because an SDP answer must keep as many
    // sections as the offer, in the same order.
    if ((media.type() != "audio" && !video) || type < 0) {
        media.markRemoved();
        track->setDescription(std::move(media));
        return;
    }
    // The answer: the one codec, both ways as offered, our source.
    for (int other : media.payloadTypes())
        if (other != type)
            media.removeRtpMap(other);
    // This feedback relies on a sequence number header extension, and the loop below drops every
    // extension but the mid.
    if (auto* rtpMap = media.rtpMap(type))
        rtpMap->removeFeedback("transport-cc");
    const int midId = media.extIdOf(kMidUri);
    for (int id : media.extIds())
        if (id != midId)
            media.removeExtMap(id);
    // Walks a copy, since removing attributes changes the list. These attributes and the SSRCs
    // describe the offerer's sources and must not come back as ours.
    for (const std::string& attribute : std::vector<std::string>(media.attributes()))
        for (const char* prefix : {"rid:", "simulcast:", "msid:", "ssrc-group:"})
            if (attribute.rfind(prefix, 0) == 0)
                media.removeAttribute(attribute);
    media.clearSSRCs();
    const rtc::Description::Direction offered = media.direction();
    // Directions are seen from the offerer: its SendOnly means we receive and answer RecvOnly.
    const bool weReceive = offered == rtc::Description::Direction::SendRecv || offered == rtc::Description::Direction::SendOnly;
    const bool weSend = offered == rtc::Description::Direction::SendRecv || offered == rtc::Description::Direction::RecvOnly;
    media.setDirection(weReceive && weSend ? rtc::Description::Direction::SendRecv
                       : weSend             ? rtc::Description::Direction::SendOnly
                                            : rtc::Description::Direction::RecvOnly);
    // Only the answered codec and no rtx entry, as the other payload types were taken out of the
    // section.
    PayloadMap receiving;
    receiving.codecs[type] = map.codecs.at(type);
    std::lock_guard lock(mutex_);
    // The senders are made before setDescription() because their SSRCs must be in the section, and
    // attached after it.
    if (weSend) {
        if (video && !videoSender_) {
            videoSender_ = std::make_unique<VideoSender>("Media probe");
            media.addSSRC(videoSender_->ssrc, "kavren", "kavren", "kavren-video");
        } else if (!video && !audioSender_) {
            audioSender_ = std::make_unique<AudioSender>("Media probe");
            media.addSSRC(audioSender_->ssrc, "kavren", "kavren", "kavren-audio");
        }
    }
    // Read now, because `media` is moved from on the next line.
    const std::string mid = media.mid();
    track->setDescription(std::move(media));
    if (weSend && video)
        videoSender_->attach(track, type, h264, RtpExtensions{mid, midId, "", 0, 0});
    else if (weSend)
        audioSender_->attach(track, type);
    if (!weReceive)
        return;
    auto received = std::make_shared<Received>();
    // The track holds the message handler, which holds `received` and so the receiver; a strong
    // pointer in its RTCP callback would close the circle and nothing would be freed.
    const std::weak_ptr<rtc::Track> weakTrack = track;
    if (video) {
        // The receiver belongs to `received`: a shared pointer here would
        // hold both for ever.
        const Received* owner = received.get();
        received->video = std::make_shared<VideoReceiver>(
            "Media probe", "probe-" + mid, [this, owner](const std::string&, uint64_t, AVFrame* frame) {
                pictures_.keep(owner->ssrc.load(), frame);
            });
        received->video->configure(receiving, [weakTrack](const std::vector<uint8_t>& rtcp) {
            if (auto t = weakTrack.lock()) {
                // Sending can throw once the track is closed; that RTCP message is then simply
                // lost.
                try {
                    t->send(rtc::make_message(reinterpret_cast<const std::byte*>(rtcp.data()), rtcp.size(),
                                              rtc::Message::Control));
                } catch (...) {
                }
            }
        });
        received->video->reset(1, true);
    } else {
        // A plain pointer will do because close() stops the audio receivers before it destroys the
        // mixer.
        PlayoutMixer* mixer = mixer_.get();
        received->audio = std::make_shared<AudioReceiver>(
            "probe-" + mid, [mixer](const std::string& name, const float* samples, size_t frames) {
                mixer->push(name, samples, frames);
            });
        received->audio->configure(receiving);
    }
    track->onMessage(
        [received](rtc::binary data) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
            if (isRtcp(bytes, data.size()))
                return;
            rtc::RtpHeader header;
            // The first readable RTP header fixes the section's SSRC. It is stored before the
            // push, so a picture made from this packet is filed under it.
            if (received->ssrc.load() == 0 && rtc::readRtpHeader(bytes, data.size(), header))
                received->ssrc = header.ssrc;
            if (received->video)
                received->video->push(bytes, data.size());
            else
                received->audio->push(bytes, data.size());
        },
        nullptr);
    received_.push_back(std::move(received));
}

bool ProbeSession::answer(const std::string& offer, std::string& answerOrError)
{
    try {
        rtc::Configuration config;
        // Keeps the library from making the answer by itself; it is asked for below, after the
        // offer is set.
        config.disableAutoNegotiation = true;
        pc_ = std::make_unique<rtc::PeerConnection>(config);
        // Shared with the callback, which may still fire after the wait has timed out and this
        // function has returned.
        auto gathered = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
        auto complete = std::make_shared<bool>(false);
        pc_->onGatheringStateChange([gathered, complete](rtc::PeerConnection::GatheringState state) {
            if (state != rtc::PeerConnection::GatheringState::Complete)
                return;
            std::lock_guard lock(gathered->first);
            *complete = true;
            gathered->second.notify_all();
        });
        pc_->onTrack([this](std::shared_ptr<rtc::Track> track) { takeTrack(track); });
        pc_->setRemoteDescription(rtc::Description(offer, rtc::Description::Type::Offer));
        pc_->setLocalDescription(rtc::Description::Type::Answer);
        {
            // Host candidates on the test's own addresses: a few milliseconds.
            std::unique_lock lock(gathered->first);
            // The predicate covers gathering that finished before the wait began. After 5 seconds
            // the answer goes out with the candidates found so far.
            gathered->second.wait_for(lock, std::chrono::seconds(5), [&] { return *complete; });
        }
        const std::optional<rtc::Description> local = pc_->localDescription();
        if (!local) {
            answerOrError = "no answer was made";
            return false;
        }
        answerOrError = local->generateSdp();
    } catch (const std::exception& error) {
        answerOrError = error.what();
        return false;
    }
    // Started last, because feedLoop() reads the sender pointers without a lock.
    feeder_ = std::thread([this] { feedLoop(); });
    return true;
}

// 640x360 of the colour at 30 a second, a 1 kHz sine at 0.25 in 10 ms blocks.
void ProbeSession::feedLoop()
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<float> block(960);
    int64_t sample = 0;
    int64_t pictures = 0;
    for (int64_t tick = 1; !closing_.load(); ++tick) {
        // Each wake-up is counted from `start`, so delays do not add up; after a late tick the
        // following ones catch up.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * tick));
        const int64_t nowUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
        // `sample` runs on across blocks, so the sine has no jump between them; one period is 48
        // frames.
        for (size_t i = 0; i < 480; ++i, ++sample)
            block[2 * i] = block[2 * i + 1] = float(0.25 * std::sin(2 * M_PI * 1000.0 * double(sample) / 48000.0));
        if (audioSender_)
            audioSender_->push(block.data(), 480);
        // Whole-number count of pictures due: tick 3 gives 0, tick 4 gives 1, tick 7 gives 2 and
        // tick 10 gives 3, so pictures come 30 or 40 ms apart.
        if (videoSender_ && tick * 10 * 30 / 1000 >= pictures + 1) {
            ++pictures;
            videoSender_->push(solid(rgb_, nowUs));
        }
    }
}

// Only flips the senders' flags; feedLoop() goes on pushing to them either way.
void ProbeSession::setSending(bool video, bool audio)
{
    if (videoSender_)
        videoSender_->sending = video;
    if (audioSender_)
        audioSender_->sending = audio;
}

Json ProbeSession::stats() const
{
    Json video = Json::array(), audio = Json::array(), send = Json::object();
    std::lock_guard lock(mutex_);
    for (const auto& received : received_) {
        if (received->video) {
            video.push_back(videoReceiverJson(received->ssrc.load(), *received->video));
        } else {
            audio.push_back({{"ssrc", received->ssrc.load()}, {"packets", received->audio->packets()}});
        }
    }
    if (videoSender_) {
        const VideoSender::Stats s = videoSender_->stats();
        send = {{"frames", s.frames}, {"bytes", s.bytes}, {"plis", s.plis}, {"width", s.width}, {"height", s.height},
                {"kbps", s.kbps}, {"loss", s.loss}, {"encoder", s.encoder}};
    }
    // Present even without a sender, since `send` starts as an empty object; it then reads 0.
    send["audioPackets"] = audioSender_ ? audioSender_->packetsSent.load() : 0;
    return Json{{"video", video}, {"audio", audio}, {"send", send}};
}

std::vector<float> ProbeSession::mixedSound() const
{
    // Returns a copy made under the lock, as the mixer may append at any moment.
    std::lock_guard lock(mutex_);
    return mixed_;
}

void ProbeSession::close()
{
    if (closing_.exchange(true))
        return;
    // The feeder ends first, so nothing is pushed into a sender that has been stopped.
    if (feeder_.joinable())
        feeder_.join();
    if (videoSender_)
        videoSender_->stop();
    if (audioSender_)
        audioSender_->stop();
    // The list is copied so that the receivers stop without mutex_, which the mixer's callback
    // also takes.
    std::vector<std::shared_ptr<Received>> received;
    {
        std::lock_guard lock(mutex_);
        received = received_;
    }
    for (const auto& r : received) {
        if (r->video)
            r->video->stop();
        if (r->audio)
            r->audio->stop();
    }
    if (pc_) {
        // The track callback captures `this`, so callbacks are removed before closing the
        // connection can trigger any.
        pc_->resetCallbacks();
        pc_->close();
    }
    // Last, after the audio receivers that push into it, and while mutex_ and mixed_, which its
    // callback uses, still exist.
    mixer_.reset();
}

}  // namespace kvn::telemost
