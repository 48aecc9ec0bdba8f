// The media-control channel "main-channel" of each leg: syn when it opens,
// the service's acknowledgement, heartbeats and speaker history, and the
// picture requests that put the wanted streams into the main leg's slots.
// Frames are read on the layer's thread; everything else runs on the GUI
// thread.
#include "meetings/teams/json_read.h"
#include "meetings/teams/mcp_frame.h"
#include "meetings/teams/push_body.h"
#include "meetings/teams/teams_leg.h"

#include "meetings/media/audio_receiver.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"
#include "platform/rtc/data_channel.h"
#include "platform/rtc/peer_connection.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

constexpr char kChannelLabel[] = "main-channel";

// The trace level doubles as a length limit: at level 200 only the first 200 bytes of the compact
// JSON are logged. Callers check that the level is above 0 first, because a negative one would
// become a huge size and let the whole text through.
std::string traced(const Json& value) { return compactJson(value).substr(0, std::size_t(traceLevel())); }

}  // namespace

// Needs leg.peer to exist already. The handlers run on another thread and keep only the role and
// the generation, not the Leg reference, so the leg is looked up again when the posted call runs
// on the GUI thread.
void Teams::setupDataChannel(Leg& leg)
{
    leg.control = leg.peer->createDataChannel(kChannelLabel);
    // A new channel starts unacknowledged and with its frame count at 0. onMcpMessage sets
    // controlReady on the main leg once the service's ack arrives.
    leg.controlReady = false;
    leg.controlSequence = 0;
    const bool main = leg.role == LegRole::Main;
    QPointer<Teams> self(this);
    const std::uint64_t stamp = generation_.load();
    leg.control->onOpen([self, stamp, main] {
        // Posted to qApp because the client itself may be gone by then. The QPointer and the
        // generation are tested inside the posted call, on the GUI thread, so neither can change
        // between the test and the use.
        QMetaObject::invokeMethod(
            qApp,
            [self, stamp, main] {
                if (self && self->generation_.load() == stamp)
                    self->onControlOpen(main);
            },
            Qt::QueuedConnection);
    });
    // The first handler takes binary messages; text messages go to the empty second handler and
    // are dropped.
    leg.control->onMessage(
        [self, stamp, main](rtc::binary data) {
            // Parsed here; only an array of messages reaches the GUI thread.
            Json messages = readMcpFrame(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
            // A frame that cannot be read ends here on the channel's thread and costs the GUI
            // thread nothing.
            if (messages.is_discarded())
                return;
            QMetaObject::invokeMethod(
                qApp,
                [self, stamp, main, messages = std::move(messages)] {
                    if (self && self->generation_.load() == stamp)
                        self->onControlMessages(main, messages);
                },
                Qt::QueuedConnection);
        },
        [](std::string) {});
}

// Messages sent while the channel is absent or not yet open are dropped, not queued. Picture
// requests survive this because the ack handler clears what was requested and asks again.
void Teams::sendMcp(Leg& leg, const Json& messages)
{
    if (!leg.control || !leg.control->isOpen())
        return;
    const std::string json = compactJson(messages);
    // The number is taken after the open check, so dropped messages leave no gap: the first frame
    // carries 0, the next 1. A send that throws has still used up its number.
    const std::vector<std::uint8_t> frame = mcpFrame(leg.controlSequence++, leg.dataStreamId, json);
    if (traceLevel() > 0)
        qInfo().noquote() << "Teams: mcp >" << QString::fromStdString(json.substr(0, std::size_t(traceLevel())));
    // An exception from the channel must not escape into the Qt event handler that led here, so it
    // ends as a warning and the call goes on.
    try {
        leg.control->send(reinterpret_cast<const std::byte*>(frame.data()), frame.size());
    } catch (const std::exception& error) {
        qWarning().noquote() << "Teams: control send:" << error.what();
    }
}

void Teams::onControlOpen(bool main)
{
    // The leg may have lost its channel between the open event and this posted call, hence the
    // null check.
    Leg& leg = main ? call_->main : call_->lobby;
    if (!leg.control)
        return;
    qInfo().noquote() << (main ? "Teams: control channel open" : "Teams: control channel open (lobby)");
    // Messages travel as an array even when there is one: the outer braces make a single object
    // holding the capability list and the type.
    sendMcp(leg, Json::array({{{"client_capabilities", {"dsh", "bwe", "sr", "ssbwe"}}, {"type", "syn"}}}));
}

// The lobby leg has no picture slots to fill from here, so its ack is merely logged and its other
// messages are ignored. Main leg messages take effect in their order within the frame.
void Teams::onControlMessages(bool main, const Json& messages)
{
    for (const Json& message : messages) {
        if (!message.is_object())
            continue;  // the service sends objects only
        if (main)
            onMcpMessage(message);
        else if (textOf(message, "type") == "ack")
            qInfo() << "Teams: control plane ready (lobby)";
    }
}

void Teams::onMcpMessage(const Json& message)
{
    const std::string type = textOf(message, "type");
    if (traceLevel() > 0 && type != "bwe" && type != "heartbeat")
        qInfo().noquote() << "Teams: mcp <" << QString::fromStdString(traced(message));
    Leg& leg = call_->main;
    if (type == "ack") {
        leg.controlReady = true;
        qInfo() << "Teams: control plane ready";
        {
            // Forgets what each slot last asked for, so requestVideos treats earlier requests as
            // not made. The inner block releases slotMutex first, because requestVideos locks it
            // again and a plain mutex held across the call would deadlock.
            std::lock_guard lock(call_->slots.slotMutex);
            for (VideoSlot& slot : call_->slots.slots)
                slot.view.requestedSource = -1;
        }
        requestVideos();
    } else if (type == "heartbeat") {
        sendMcp(leg, Json::array({{{"state", 0}, {"type", "heartbeat"}}}));
    } else if (type == "dsh") {
        // The report names an audio source, which audioSources_ maps to a participant. A source
        // missing from the map leaves the speaker empty, and the loop below then clears the mark
        // from everyone.
        const std::int32_t source = dominantSource(message);
        const auto named = audioSources_.find(source);
        const std::string speaker = named != audioSources_.end() ? named->second : std::string();
        bool changed = false;
        // Visiting the whole roster keeps at most one entry dominant. If A was marked and B is
        // reported, A turns false and B true, and the listener is called once; a repeat of B
        // changes nothing and stays silent.
        for (auto& [id, entry] : roster_) {
            const bool now = !speaker.empty() && id == speaker;
            changed = changed || entry.dominant != now;
            entry.dominant = now;
        }
        if (changed && callbacks_.onParticipants)
            callbacks_.onParticipants();
    } else if (type == "sr_res") {
        // A refusal is logged without a retry. A result that is missing or not a string is passed
        // over.
        const Json& result = memberOf(message, "result");
        if (result.is_string() && result.get<std::string>() != "ok")
            qWarning().noquote() << "Teams: a picture request was refused:" << QString::fromStdString(compactJson(message));
    }
}

// Replaces the whole set, so an empty map withdraws every stream. The set is kept even when no
// main leg exists yet, for a later requestVideos to use.
void Teams::setWanted(const std::map<std::string, int>& heights)
{
    wanted_ = heights;
    requestVideos();
}

// Turns the wanted streams and the roster's source ids into slot assignments. assignSlots works on
// copies of the slot views, which are then written back, and fills the list of requests for the
// service.
void Teams::requestVideos()
{
    Leg& leg = call_->main;
    if (!leg.peer)
        return;
    std::map<std::string, SourceView> views;
    for (const auto& [id, entry] : roster_)
        views[id] = {entry.videoSourceId, entry.screenSourceId, entry.videoSending, entry.screenSharing};
    const std::vector<WantedStream> streams = wantedStreams(wanted_, views);
    Json requests = Json::array();
    {
        std::lock_guard lock(call_->slots.slotMutex);
        std::vector<SlotSubscription> subscriptions;
        subscriptions.reserve(call_->slots.slots.size());
        for (const VideoSlot& slot : call_->slots.slots)
            subscriptions.push_back(slot.view);
        // The copies stand in the same order as the slots, and both the write-back and reset.slot
        // depend on that shared index.
        const std::vector<SlotReset> resets = assignSlots(subscriptions, streams, leg.controlReady, call_->slotGeneration,
                                                          call_->subscriptionSequence, requests);
        for (std::size_t i = 0; i < subscriptions.size(); ++i)
            call_->slots.slots[i].view = subscriptions[i];
        // Receivers are reset while slotMutex is still held, so code holding the lock sees a
        // slot's view and its receiver change together.
        for (const SlotReset& reset : resets)
            if (const auto& receiver = call_->slots.slots[reset.slot].receiver)
                receiver->reset(reset.generation, reset.active);
    }
    // Sent after the lock is released, so the slots are not blocked during the channel send.
    if (!requests.empty())
        sendMcp(leg, requests);
}

Json Teams::statusJson() const
{
    Json doc = Json::object();
    doc["state"] = status_;
    doc["lobby"] = inLobby_ && !admitted_;
    // True only when a local address was actually found: with direct set but bindAddress empty,
    // this reports false.
    doc["direct"] = direct && !bindAddress.empty();
    Json slots = Json::array();
    {
        std::lock_guard lock(call_->slots.slotMutex);
        for (const VideoSlot& slot : call_->slots.slots) {
            Json one{{"mid", slot.mid},
                     {"stream", slot.view.streamId},
                     {"share", slot.view.share},
                     {"owner", slot.view.owner},
                     {"source", slot.view.source}};
            // A slot without a receiver reports its assignment alone; the counters are left out
            // rather than shown as zero.
            if (slot.receiver) {
                const telemost::VideoReceiver::Stats stats = slot.receiver->stats();
                one["packets"] = stats.packets;
                one["frames"] = stats.frames;
                one["shown"] = stats.shown;
                one["width"] = stats.width;
                one["height"] = stats.height;
                one["codec"] = stats.codec;
                one["plis"] = stats.plis;
                one["nacks"] = stats.nacks;
                one["recovered"] = stats.recovered;
            }
            slots.push_back(std::move(one));
        }
        if (call_->slots.audio)
            doc["audioPackets"] = call_->slots.audio->packets();
        // Taken while slotMutex is held, so code that needs both locks must take slotMutex first.
        // It also covers askedKbps_ and askedFps_, which applyCameraRequest writes under the same
        // mutex.
        std::lock_guard senders(senders_.mutex);
        if (senders_.video) {
            const telemost::VideoSender::Stats stats = senders_.video->stats();
            doc["send"] = {{"frames", stats.frames}, {"bytes", stats.bytes},     {"plis", stats.plis},
                           {"w", stats.width},       {"h", stats.height},        {"kbps", stats.kbps},
                           {"loss", stats.loss},     {"encoder", stats.encoder}, {"askedKbps", askedKbps_},
                           {"askedFps", askedFps_}};
        }
        if (senders_.audio)
            doc["sendAudioPackets"] = senders_.audio->packetsSent.load();
    }
    doc["slots"] = std::move(slots);
    // These counters belong to the whole main connection, not to one slot, and are absent until
    // the leg has its demux.
    if (const auto& demux = call_->main.demux) {
        doc["packets"] = demux->packets.load();
        doc["unknown"] = demux->unknown.load();
    }
    return doc;
}

}  // namespace kvn::teams
