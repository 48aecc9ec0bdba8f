// A snapshot of the session's media: its state and rating, every received
// line's receiver figures with the route it shows, the senders', the slots.
#include "meetings/media/audio_receiver.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/media_figures.h"
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"
#include "meetings/telemost/goloom.h"

#include <nlohmann/json.hpp>

namespace kvn::telemost {

// Builds the snapshot from the receivers and senders held at the moment of the call. The "send"
// member exists only while there is a video sender.
Json Goloom::statistics() const
{
    Json video = Json::array();
    for (const auto& [mid, receiver] : videoReceivers_) {
        const VideoReceiver::Stats s = receiver->stats();
        // A line that has no route yet is still listed, with the values of a default Route.
        Route route;
        {
            // The lock covers only the copy of the route. The receiver's figures are read before
            // it and the JSON is built after it, so routeMutex_ is held briefly.
            std::lock_guard lock(routeMutex_);
            const auto found = routes_.find(mid);
            if (found != routes_.end())
                route = found->second;
        }
        Json one = receiverFigures(s);
        // Merges the route into the receiver's figures; a key present in both would take the value
        // given here.
        one.update({{"mid", mid}, {"peer", route.participantId}, {"sharing", route.screenShare}, {"active", route.wanted}});
        video.push_back(std::move(one));
    }
    Json audio = Json::array();
    for (const auto& [mid, receiver] : audioReceivers_)
        audio.push_back({{"mid", mid}, {"packets", receiver->packets()}});
    Json slots = Json::array();
    for (const Slot& slot : slots_)
        slots.push_back({{"peer", slot.participantId}, {"mid", slot.mid}, {"sharing", slot.screenShare}});
    Json document{{"state", state_}, {"network", selfScore_}, {"slotsKey", slotKey_},
                  {"video", std::move(video)}, {"audio", std::move(audio)}, {"slots", std::move(slots)}};
    if (senders_.video) {
        const VideoSender::Stats s = senders_.video->stats();
        Json send = senderFigures(s);
        // With a video sender but no audio sender, "audioPackets" reads 0 rather than being
        // absent.
        send.update({{"video", sendVideo_},
                     {"audio", sendAudio_},
                     {"audioPackets", senders_.audio ? senders_.audio->packetsSent.load() : int64_t(0)}});
        document["send"] = std::move(send);
    }
    return document;
}

}  // namespace kvn::telemost
