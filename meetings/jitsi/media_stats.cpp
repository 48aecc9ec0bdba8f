// The session's media as the state document shows it: built on demand
// from the demultiplexer's, the receivers' and the senders' counters.
#include "meetings/jitsi/demux.h"
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/media/audio_receiver.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/media_figures.h"
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"

#include <nlohmann/json.hpp>

namespace kvn::jitsi {

Json Jitsi::mediaStats() const
{
    Json out = Json::object();
    out["state"] = state_;
    out["endpoint"] = nick_.toStdString();
    out["packets"] = demux_ ? demux_->packets.load() : 0;
    out["unknown"] = demux_ ? demux_->unknown.load() : 0;
    if (demux_)
        out["twcc"] = {{"reported", demux_->twcc.reported.load()},
                       {"lost", demux_->twcc.lost.load()},
                       {"late", demux_->twcc.late.load()},
                       {"feedbacks", demux_->twcc.feedbacks.load()}};
    Json video = Json::array();
    Json audio = Json::array();
    {
        std::lock_guard lock(routes_->mediaMutex);
        for (const auto& [ssrc, receiver] : routes_->videoReceivers) {
            const telemost::VideoReceiver::Stats s = receiver->stats();
            const auto entry = videoEntries_.find(ssrc);
            const bool known = entry != videoEntries_.end();
            Json one = telemost::receiverFigures(s);
            one.update({{"ssrc", ssrc},
                        {"peer", known ? entry->second.owner : std::string()},
                        {"sharing", known && entry->second.desktop},
                        {"active", known && entry->second.active}});
            video.push_back(std::move(one));
        }
        for (const auto& [ssrc, receiver] : routes_->audioReceivers) {
            const auto owner = audioOwners_.find(ssrc);
            audio.push_back({{"ssrc", ssrc},
                             {"peer", owner != audioOwners_.end() ? owner->second : std::string()},
                             {"packets", receiver->packets()}});
        }
    }
    out["video"] = std::move(video);
    out["audio"] = std::move(audio);
    // The senders are made and destroyed on this thread: read without their lock.
    if (senders_.video) {
        const telemost::VideoSender::Stats s = senders_.video->stats();
        Json send = telemost::senderFigures(s);
        send.update({{"video", sendVideo_},
                     {"audio", sendAudio_},
                     {"audioPackets", senders_.audio ? senders_.audio->packetsSent.load() : 0}});
        out["send"] = std::move(send);
    }
    return out;
}

}  // namespace kvn::jitsi
