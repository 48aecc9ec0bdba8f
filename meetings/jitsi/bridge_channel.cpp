// The data channel to the video bridge: the streams we want and at what
// height, our own video's type, and what the bridge tells us (which SSRC
// is whose, the dominant speaker).
#include "meetings/jitsi/bridge_messages.h"
#include "meetings/jitsi/demux.h"
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/jitsi/xmpp.h"
#include "model/json.h"
#include "platform/rtc/data_channel.h"

#include <QLoggingCategory>
#include <nlohmann/json.hpp>

namespace kvn::jitsi {

namespace {

// A limit of zero or less turns tracing off; otherwise it is the greatest number of bytes logged
// from one message.
void trace(const char* label, const std::string& text)
{
    if (traceLimit() > 0)
        qInfo().noquote() << label << QString::fromStdString(text.substr(0, std::size_t(traceLimit())));
}

}  // namespace

// The one place where a bridge message becomes text, so what is sent and what is traced have the
// same form.
std::string Jitsi::bridgeText(const Json& message)
{
    return dumpJson(message);
}

void Jitsi::sendBridge(const Json& message)
{
    const std::string text = bridgeText(message);
    // Recorded before the channel is looked at, so the record also holds messages that never went
    // out.
    if (sentBridge)
        sentBridge->push_back(text);
    // Nothing is queued for later: a message for a closed channel is dropped. That is why
    // onBridgeOpen sends the constraints afresh.
    if (!bridgeChannel_ || !bridgeChannel_->isOpen())
        return;
    trace("Jitsi bridge >>", text);
    try {
        bridgeChannel_->send(text);
    } catch (const std::exception&) {
        // the channel closed under the send
    }
}

// Sends the whole wish list each time, not a change to the last one. A key in wantedViews_ is an
// endpoint, or an endpoint with "#share" for its screen share, and each is turned into the source
// names the bridge knows.
void Jitsi::sendConstraints()
{
    // Made as an empty object explicitly: with no view wanted it is sent as {}, where a default
    // Json would be null.
    Json constraints = Json::object();
    Json onStage = Json::array();
    for (const auto& [key, height] : wantedViews_) {
        if (height <= 0)
            continue;
        const auto mark = key.find("#share");
        const bool share = mark != std::string::npos;
        const std::string base = share ? key.substr(0, mark) : key;
        std::vector<std::string> names;
        if (!share) {
            for (const auto& [name, desktop] : sourceTypes_)
                if (!desktop && name.rfind(base + "-v", 0) == 0)
                    names.push_back(name);
            // Until the camera's source is known, its usual name is asked for, so the picture need
            // not wait for the announcement.
            if (names.empty())
                names.push_back(base + "-v0");
        } else {
            {
                // Held just while the video entries are read, and released before anything is
                // sent.
                std::lock_guard lock(routes_->mediaMutex);
                for (const auto& [ssrc, entry] : videoEntries_)
                    if (entry.owner == base && entry.desktop && !entry.sourceName.empty())
                        names.push_back(entry.sourceName);
            }
            if (names.empty())
                names.push_back(base + "-v1");
        }
        for (const std::string& name : names) {
            // Two views can lead to the same source, and the greater height wins: 180 and then 720
            // leaves 720. Heights here are above zero, so a current value of 0 means the name is
            // new, and it goes on stage just once.
            const int current = constraints.contains(name) ? constraints[name].value("maxHeight", 0) : 0;
            if (current < height)
                constraints[name] = {{"maxHeight", height}};
            if (current == 0)
                onStage.push_back(name);
        }
    }
    // The default height of 0 means that a source not named here is not wanted.
    sendBridge({{"colibriClass", "ReceiverVideoConstraints"},
                {"lastN", -1},
                {"onStageSources", onStage},
                {"selectedSources", Json::array()},
                {"constraints", constraints},
                {"defaultConstraints", {{"maxHeight", 0}}}});
}

// Constraints asked for while the channel was closed were lost, so they go out first, followed by
// the type of our own video source.
void Jitsi::onBridgeOpen()
{
    qInfo() << "Jitsi: bridge channel open";
    sendConstraints();
    sendBridge({{"colibriClass", "SourceVideoTypeMessage"},
                {"sourceName", nick_.toStdString() + "-v0"},
                {"videoType", "camera"}});
}

void Jitsi::onBridgeMessage(const Json& message)
{
    const BridgeMessage read = readBridgeMessage(message);
    // These two classes are kept out of the trace; they still go through the switch below.
    if (read.colibriClass != "EndpointStats" && read.colibriClass != "EndpointMessage")
        trace("Jitsi bridge <<", bridgeText(message));
    switch (read.kind) {
    case BridgeMessage::Kind::VideoSources:
        for (const BridgeSource& source : read.sources)
            mapVideo(source.ssrc, source.rtx, source.owner, isDesktopSource(source.name, source.desktop), source.name);
        // The constraints go again after the mapping because a share's name is looked up in the
        // video entries, so a guessed "-v1" can give way to the announced name.
        updateStreams();
        sendConstraints();
        rosterChanged();
        break;
    case BridgeMessage::Kind::AudioSources:
        for (const BridgeSource& source : read.sources)
            mapAudio(source.ssrc, source.owner);
        break;
    case BridgeMessage::Kind::DominantSpeaker:
        // At most the named endpoint's participants are marked as talking and the rest are
        // cleared, so the flag moves from one speaker to the next.
        dominantSpeaker_ = read.speaker;
        for (Participant& participant : participants_)
            participant.talking = participant.endpoint == dominantSpeaker_;
        rosterChanged();
        break;
    case BridgeMessage::Kind::Other:
        break;
    }
}

}  // namespace kvn::jitsi
