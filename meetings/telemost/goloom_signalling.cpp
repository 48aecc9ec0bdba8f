// The media server's messages: the greeting, the acknowledgements, the
// offers, answers and candidates of both connections, the ratings and the
// server's errors.
#include "meetings/common/json_members.h"
#include "meetings/media/audio_receiver.h"
#include "meetings/media/video_receiver.h"
#include "meetings/telemost/conference.h"
#include "meetings/telemost/endpoints.h"
#include "meetings/telemost/goloom.h"
#include "meetings/telemost/signalling_text.h"
#include "platform/rtc/rtc.h"

#include <QDebug>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>

namespace kvn::telemost {

using meeting::textOf;

namespace {

// Keeps a large unknown payload from flooding the log.
constexpr int kLoggedPayloadChars = 400;

// Names the server sends that need nothing from the client.
bool quietName(const std::string& name)
{
    // Already acknowledged and counted as a sign of life by onMessage; listed here to keep them
    // out of the log.
    static const char* const kQuiet[] = {"slotsMeta", "vadActivity", "pong", "setActiveCodecs", "notification"};
    return std::any_of(std::begin(kQuiet), std::end(kQuiet), [&](const char* quiet) { return name == quiet; });
}

}  // namespace

// Picks the handler by name. It runs after the acknowledgement, and a handler may end the session,
// so nothing follows the chain.
void Goloom::handleMessage(const std::string& name, const Json& payload)
{
    if (name == "serverHello")
        onServerHello(payload);
    else if (name == "subscriberSdpOffer")
        onSubscriberOffer(payload, false);
    else if (name == "publisherSdpAnswer")
        onPublisherAnswer(payload);
    else if (name == "webrtcIceCandidate")
        onRemoteCandidate(payload);
    else if (name == "updateDescription")
        onUpdateDescription(payload);
    else if (name == "upsertDescription")
        onUpsertDescription(payload);
    else if (name == "removeDescription")
        onRemoveDescription(payload);
    else if (name == "upsertParticipantsQualityReport")
        onQualityReport(payload);
    else if (name == "selfQualityReport")
        onSelfQuality(payload);
    else if (name == "slotsConfig")
        onSlotsConfig(payload);
    else if (name == "error" || name == "serverError")
        fail("Telemost: " + serverErrorText(payload));
    else if (!quietName(name) && loggedTypes_.insert(name).second) {
        // insert() reports true the first time a name is seen, so an unknown kind of message is
        // logged once, however often it comes.
        qInfo().noquote() << "Telemost: message" << QString::fromStdString(name)
                          << QString::fromStdString(wireText(payload)).left(kLoggedPayloadChars);
    }
}

// The greeting completes the join. The ICE list is stored first because createPc reads it, and the
// state is set before sendSlots, which does nothing unless "connected".
void Goloom::onServerHello(const Json& payload)
{
    const ServerHello hello = readServerHello(payload);
    iceServers_ = std::make_unique<Json>(hello.iceServers.isNull() ? Json::array() : hello.iceServers.get());
    // A second greeting restarts the timer with its new interval.
    pingTimer_.start(hello.pingMs);
    if (state_ != "connected") {
        state_ = "connected";
        if (callbacks_.onState)
            callbacks_.onState("connected", "");
    }
    // Forced, so the server gets a request even if the sizes match the last ones. With nobody
    // described yet it asks for slotCount(0, 0), which is 4 slots.
    sendSlots(true);
    if (publish_)
        startPublisher();
}

void Goloom::onServerAck(const Json& ack)
{
    // A refusal is logged and the session goes on; it does not lead to fail().
    if (const auto refusal = ackRefusal(ack))
        qWarning().noquote() << "Telemost: the server refused a message:" << QString::fromStdString(refusal->first)
                             << QString::fromStdString(refusal->second);
}

// The greeting uses both forms: with the flags as the participant's meta, without them as its
// attributes.
Json Goloom::ownMeta(bool withFlags) const
{
    Json meta{{"name", displayName_}, {"role", "SPEAKER"}, {"description", ""}};
    if (withFlags) {
        meta["sendAudio"] = sendAudio_;
        meta["sendVideo"] = sendVideo_;
    }
    return meta;
}

// The first message on a new socket, sent from onOpen. The server's "serverHello" is what moves
// the state to "connected".
void Goloom::sendHello()
{
    const unsigned threads = std::thread::hardware_concurrency();
    Json sdkInfo = Json::object();
    sdkInfo["implementation"] = "browser";
    sdkInfo["version"] = "6.8.0";
    sdkInfo["userAgent"] = kBrowserUserAgent;
    // hardware_concurrency() may return 0 when the number is unknown, so 0 and 1 both give 1.
    sdkInfo["hwConcurrency"] = threads < 2 ? 1 : int(threads);
    // Receiving stays enabled in any case, while publishing follows publish_. With publish_ false,
    // both send flags are false as well, by the way join() sets them.
    send("hello", Json{{"participantMeta", ownMeta(true)},
                       {"participantAttributes", ownMeta(false)},
                       {"sendAudio", sendAudio_},
                       {"sendVideo", sendVideo_},
                       {"sendSharing", false},
                       {"participantId", peerId_},
                       {"roomId", roomId_},
                       {"serviceName", serviceName_},
                       {"credentials", credentials_},
                       {"capabilitiesOffer", capabilitiesOffer()},
                       {"sdkInfo", std::move(sdkInfo)},
                       {"sdkInitializationId", randomUuid().toStdString()},
                       {"disablePublisher", !publish_},
                       {"disableSubscriber", false},
                       {"disableSubscriberAudio", false}});
}

// Reached from onLocalDescription through postGuarded. The answer repeats the number of the offer
// last received; the publisher connection uses 1 throughout.
void Goloom::sendLocalDescription(bool subscriber, const std::string& sdp)
{
    if (subscriber)
        send("subscriberSdpAnswer", Json{{"pcSeq", subscriberSeq_}, {"sdp", sdp}});
    else
        send("publisherSdpOffer", Json{{"pcSeq", 1}, {"sdp", sdp}});
}

void Goloom::sendLocalCandidate(bool subscriber, const std::string& target, const std::string& candidate,
                                const std::string& mid)
{
    const std::shared_ptr<rtc::PeerConnection>& pc = subscriber ? subscriberPc_ : publisherPc_;
    std::string ufrag;
    if (pc) {
        // There may be no local description yet, or none with a fragment; the field is then sent
        // empty.
        if (const std::optional<rtc::Description> local = pc->localDescription())
            ufrag = local->iceUfrag().value_or("");
    }
    // The prefix is added if it is missing, so the server gets the same form either way.
    const bool prefixed = candidate.size() > 9 && candidate.rfind("candidate:", 0) == 0;
    send("webrtcIceCandidate", Json{{"candidate", prefixed ? candidate : "candidate:" + candidate},
                                    {"sdpMid", mid},
                                    {"sdpMlineIndex", 0},
                                    {"usernameFragment", ufrag},
                                    {"target", target},
                                    {"pcSeq", subscriber ? subscriberSeq_ : 1}});
}

// Applies the offer to the existing receive connection, or to a new one if there is none. If an
// existing connection refuses it, that connection is replaced and the offer tried once more with
// `retry` set; a second refusal ends the session.
void Goloom::onSubscriberOffer(const Json& offer, bool retry)
{
    const SubscriberOffer read = readSubscriberOffer(offer);
    const std::string& sdp = read.sdp;
    // Set before the answer is made, since sendLocalDescription and sendLocalCandidate put it into
    // their messages.
    subscriberSeq_ = read.seq;
    try {
        if (!subscriberPc_) {
            subscriberPc_ = createPc(true);
            subscriberPc_->onTrack([this](std::shared_ptr<rtc::Track> track) { onSubscriberTrack(track); });
            const std::weak_ptr<Handoff> handoff = handoff_;
            const uint64_t session = generation();
            subscriberPc_->onDataChannel([this, handoff, session](std::shared_ptr<rtc::DataChannel> channel) {
                // Kept in a member because the channel would otherwise be released, and closed,
                // when the callback's pointer goes.
                postGuarded(handoff, session, [this, channel] { subscriberChannel_ = channel; });
            });
        }
        // The offer has to be in place before an answer can be made to it. The answer's text comes
        // back through onLocalDescription, which posts sendLocalDescription.
        subscriberPc_->setRemoteDescription(rtc::Description(sdp, rtc::Description::Type::Offer));
        subscriberPc_->setLocalDescription(rtc::Description::Type::Answer);
    } catch (const std::exception& error) {
        const std::string reason = error.what();
        // A null pointer here means the connection could not even be created, and trying again
        // would run into the same thing.
        if (retry || !subscriberPc_) {
            fail("Telemost's media offer was not accepted: " + reason);
            return;
        }
        qInfo().noquote() << "Telemost: new receive connection (" + QString::fromStdString(reason) + ")";
        // The receivers belong to the old connection and go before it is closed. Errors of that
        // close are not logged, as the connection has already failed.
        dropReceivers();
        closePc(subscriberPc_, false);
        subscriberChannel_.reset();
        // subscriberPc_ is null now, so this call builds a new one. `retry` limits the recursion
        // to this one step.
        onSubscriberOffer(offer, true);
        return;
    }
    // The slots may have arrived before the lines they name, so the routes are worked out again
    // after an offer.
    applySlots();
}

void Goloom::onPublisherAnswer(const Json& payload)
{
    // An answer without a publisher connection has nothing to apply to and is ignored.
    if (!publisherPc_)
        return;
    try {
        publisherPc_->setRemoteDescription(rtc::Description(textOf(payload, "sdp"), rtc::Description::Type::Answer));
    } catch (const std::exception& error) {
        qWarning().noquote() << "Telemost: publisher answer:" << error.what();
        // The track descriptions are sent just for an accepted answer. A refused one is logged and
        // receiving continues.
        return;
    }
    sendTrackDescriptions();
}

void Goloom::onRemoteCandidate(const Json& payload)
{
    const RemoteCandidate candidate = readRemoteCandidate(payload);
    const std::shared_ptr<rtc::PeerConnection>& pc = candidate.publisher ? publisherPc_ : subscriberPc_;
    // A candidate for a connection that does not exist yet is dropped, not kept for later.
    if (!pc)
        return;
    try {
        pc->addRemoteCandidate(rtc::Candidate(candidate.candidate, candidate.mid));
    } catch (const std::exception& error) {
        // One unusable candidate is no reason to end the session; others may still connect.
        qWarning().noquote() << "Telemost: remote candidate:" << error.what();
    }
}

void Goloom::onSelfQuality(const Json& payload)
{
    const std::string score = textOf(payload, "networkScore");
    // The server may repeat a rating; the log and onChanged are for changes. resetMedia clears the
    // score, so a new session reports its first one again.
    if (score == selfScore_)
        return;
    selfScore_ = score;
    qInfo().noquote() << "Telemost: the server rates Kavren's connection" << QString::fromStdString(score);
    if (callbacks_.onChanged)
        callbacks_.onChanged();
}

}  // namespace kvn::telemost
