// The client's diagnostics for the state document: the connection, each
// slot and screen with its receiver's figures, the senders'. Built under
// the slots mutex, the sender mutex inside it (the one place that holds both).
#include "meetings/mtslink/mtslink_client.h"

#include "meetings/media/audio_receiver.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"

#include <nlohmann/json.hpp>

namespace kvn::mtslink {

// Builds the report from a base object and adds optional keys as their sources exist, so a reader
// must treat a missing key as "not running" rather than as zero.
Json MtsLink::stats() const
{
    // Held until the return, so slots, players and the audio receiver are read under one lock.
    std::lock_guard slotsLock(slotsMutex_);
    // "direct" needs both the bypass setting and a bind address. substr(0, 12) returns a shorter
    // id whole and an empty one as empty.
    Json report = {{"state", state_},
                   {"direct", bypassVpn && !bindAddress.empty()},
                   {"peer", mediaPeerId_.substr(0, 12)},
                   {"slots", Json::array()},
                   {"screens", Json::array()}};
    for (const Slot& slot : slots_) {
        Json entry = {{"mid", slot.mid}, {"stream", slot.stream}, {"owner", slot.owner}, {"share", slot.share}};
        // A slot without a receiver is still listed, just without figures.
        if (slot.receiver) {
            const telemost::VideoReceiver::Stats s = slot.receiver->stats();
            entry.update({{"packets", s.packets}, {"frames", s.frames}, {"width", s.width}, {"height", s.height},
                          {"codec", s.codec}, {"plis", s.plis}});
        }
        report["slots"].push_back(std::move(entry));
    }
    for (const auto& [stream, player] : players_) {
        Json entry = {{"stream", stream}, {"owner", player.owner}};
        if (player.receiver) {
            // Screens report the same figures as slots except "plis".
            const telemost::VideoReceiver::Stats s = player.receiver->stats();
            entry.update({{"packets", s.packets}, {"frames", s.frames}, {"width", s.width}, {"height", s.height},
                          {"codec", s.codec}});
        }
        report["screens"].push_back(std::move(entry));
    }
    {
        // Taken while the slots mutex is held. Code that takes these two in the opposite order
        // could deadlock with this method; the inner scope releases the sender mutex before the
        // audio receiver is read.
        std::lock_guard senderLock(senders_.mutex);
        if (senders_.video) {
            const telemost::VideoSender::Stats s = senders_.video->stats();
            report["send"] = {{"frames", s.frames}, {"bytes", s.bytes}, {"plis", s.plis}, {"w", s.width},
                              {"h", s.height},      {"kbps", s.kbps},   {"loss", s.loss}, {"encoder", s.encoder}};
        }
        if (senders_.audio)
            report["sendAudioPackets"] = senders_.audio->packetsSent.load();
    }
    if (audioReceiver_)
        report["audioPackets"] = audioReceiver_->packets();
    return report;
}

}  // namespace kvn::mtslink
