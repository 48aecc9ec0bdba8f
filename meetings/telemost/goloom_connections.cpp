// The two peer connections: their configuration from the server's ICE
// list, and the hand-over of the WebRTC layer's callbacks to the GUI
// thread, stamped with the session they were made for.
#include "meetings/media/video_receiver.h"
#include "meetings/telemost/goloom.h"
#include "platform/rtc/rtc.h"

#include <QDebug>
#include <QMetaObject>
#include <nlohmann/json.hpp>

namespace kvn::telemost {

namespace {

// Asked of the video receivers in onPcState, once the receive connection is up.
constexpr uint32_t kReceiveBitrate = 20000000;

// rfind with a start of 0 can match at the very beginning and nowhere else, so this is a prefix
// test. It is case-sensitive.
bool isTurn(const std::string& url) { return url.rfind("turn:", 0) == 0 || url.rfind("turns:", 0) == 0; }

// The ICE servers of the server's list, each URL on its own. A TURN URL
// counts only with a user name; entries of other types are passed over.
std::vector<rtc::IceServer> iceServersOf(const Json& list)
{
    // Stays empty for a list that is not an array, and the connection is then made without ICE
    // servers.
    std::vector<rtc::IceServer> servers;
    if (!list.is_array())
        return servers;
    for (const Json& element : list) {
        if (!element.is_object())
            continue;
        const auto text = [&](const char* key) {
            const auto member = element.find(key);
            return member != element.end() && member->is_string() ? member->get<std::string>() : std::string();
        };
        const std::string username = text("username");
        const std::string credential = text("credential");
        // The member may be a single string or an array of strings. A lone string is wrapped into
        // an array of one, so the loop below handles both; an absent member gives an empty array
        // and adds nothing.
        Json urls = element.contains("urls") ? element["urls"] : Json::array();
        if (urls.is_string())
            urls = Json::array({urls});
        if (!urls.is_array())
            continue;
        for (const Json& url : urls) {
            if (!url.is_string())
                continue;
            const std::string address = url.get<std::string>();
            if (isTurn(address) && username.empty())
                continue;
            // The constructor parses the URL and throws on a malformed one. Catching inside the
            // loop means a bad URL costs that one entry, not the rest of the list.
            try {
                rtc::IceServer server(address);
                if (server.type == rtc::IceServer::Type::Turn) {
                    server.username = username;
                    server.password = credential;
                } else {
                    // The entry's user name and password belong to TURN. A STUN server goes into
                    // the list without them, even if the URL itself carried some.
                    server.username.clear();
                    server.password.clear();
                }
                servers.push_back(std::move(server));
            } catch (const std::exception& error) {
                qWarning().noquote() << "Telemost: ICE server ignored -" << error.what();
            }
        }
    }
    return servers;
}

const char* sideWord(bool subscriber) { return subscriber ? "receive" : "send"; }

}  // namespace

// Brings work from another thread to the owner's thread, and drops it if its session is over. The
// generation is compared twice: here, to avoid posting stale work, and again when the event runs,
// since leave() may have come in between. For example, work stamped 3 and queued just before
// leave() raises the counter to 4 is discarded on arrival.
void Goloom::postGuarded(const std::weak_ptr<Handoff>& handoff, uint64_t generation, std::function<void()> work)
{
    const std::shared_ptr<Handoff> shared = handoff.lock();
    if (!shared)
        return;
    // The destructor clears the owner under this same mutex, so the owner cannot go away between
    // the test and the post.
    std::lock_guard lock(shared->mutex);
    if (!shared->owner || shared->generation.load() != generation)
        return;
    // Queued even when the caller already is on the owner's thread, so the work never runs inside
    // a library callback or with the mutex held.
    QMetaObject::invokeMethod(
        shared->owner,
        [handoff, generation, work = std::move(work)] {
            const std::shared_ptr<Handoff> now = handoff.lock();
            if (now && now->owner && now->generation.load() == generation)
                work();
        },
        Qt::QueuedConnection);
}

// Makes a connection whose callbacks carry the generation current at this moment. They capture
// `this`, but use it solely inside work that postGuarded has admitted, so a callback arriving
// after the session's end does no harm.
std::shared_ptr<rtc::PeerConnection> Goloom::createPc(bool subscriber)
{
    rtc::Configuration config;
    // Set by onServerHello, so a connection made before the greeting would have no ICE servers.
    if (iceServers_)
        config.iceServers = iceServersOf(*iceServers_);
    if (!bindAddress_.empty())
        config.bindAddress = bindAddress_;
    // Descriptions are made by explicit setLocalDescription calls, as in onSubscriberOffer. With
    // automatic negotiation the library would also start its own.
    config.disableAutoNegotiation = true;
    auto pc = std::make_shared<rtc::PeerConnection>(config);
    const std::weak_ptr<Handoff> handoff = handoff_;
    const uint64_t session = generation();
    pc->onStateChange([this, handoff, session, subscriber](rtc::PeerConnection::State state) {
        postGuarded(handoff, session, [this, subscriber, state] { onPcState(subscriber, int(state)); });
    });
    pc->onLocalDescription([this, handoff, session, subscriber](rtc::Description description) {
        // Turned into text on the library's thread, so the posted work carries its own copy.
        const std::string sdp = description.generateSdp();
        postGuarded(handoff, session, [this, subscriber, sdp] { sendLocalDescription(subscriber, sdp); });
    });
    pc->onLocalCandidate([this, handoff, session, subscriber](rtc::Candidate candidate) {
        const std::string text = candidate.candidate();
        const std::string mid = candidate.mid();
        postGuarded(handoff, session, [this, subscriber, text, mid] {
            sendLocalCandidate(subscriber, subscriber ? "SUBSCRIBER" : "PUBLISHER", text, mid);
        });
    });
    return pc;
}

// Runs on the owner's thread by way of postGuarded. Failed ends the session; Connected on the
// receive side asks for the bitrate; other states are just logged.
void Goloom::onPcState(bool subscriber, int state)
{
    const auto pcState = rtc::PeerConnection::State(state);
    qInfo().noquote() << "Telemost:" << sideWord(subscriber) << "connection" << rtc::stateName(pcState);
    if (pcState == rtc::PeerConnection::State::Failed) {
        // fail() goes through leave(), which closes both connections and clears the receivers, so
        // nothing may be touched after it.
        fail(subscriber ? "The media connection to Telemost failed (receive)"
                        : "The media connection to Telemost failed (send)");
        return;
    }
    if (pcState == rtc::PeerConnection::State::Connected && subscriber)
        for (auto& [mid, receiver] : videoReceivers_)
            receiver->requestBitrate(kReceiveBitrate);
}

// Takes the pointer by reference and leaves the caller's member null, also when closing throws. A
// null pointer is accepted, so it can be called repeatedly.
void Goloom::closePc(std::shared_ptr<rtc::PeerConnection>& pc, bool logErrors)
{
    if (!pc)
        return;
    try {
        // Callbacks go first, so that the close does not report its own state change as news of
        // the connection.
        pc->resetCallbacks();
        pc->close();
    } catch (const std::exception& error) {
        if (logErrors)
            qWarning().noquote() << "Telemost: close:" << error.what();
    }
    pc.reset();
}

}  // namespace kvn::telemost
