// "rtc.echo": a WebRTC peer for tests of the transport with outside peers
// (aiortc, chromium). The hook's text is JSON:
//   {"offer": sdp}  -> {"id": n} at once; a worker thread answers it
//   {"answer": n}   -> {"sdp": ""} until gathering completes, then the
//                      answer; {"error": text} when the offer was refused
//   {"stats": n}    -> {"state", "rtpIn", "rtpOut", "peerFingerprint"}
//   {"close": n}    -> {"ok": true}
// Each offered audio or video section is taken send-and-receive with its
// first codec; every RTP packet that arrives on a track goes back on it
// under the answer's SSRC for that track.
#include "app/test_hooks.h"
#include "harness/harness_hooks.h"
#include "platform/rtc/rtc.h"

#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <random>

namespace kvn::harness {
namespace {

using Json = nlohmann::json;

struct EchoSession {
    std::mutex mutex;  // pc, answer, error, tracks
    std::unique_ptr<rtc::PeerConnection> pc;
    std::string answer;
    std::string error;
    std::vector<std::shared_ptr<rtc::Track>> tracks;
    std::atomic<uint64_t> rtpIn{0};
    std::atomic<uint64_t> rtpOut{0};
};

uint32_t randomSsrc()
{
    static std::mutex mutex;
    static std::mt19937 random{std::random_device{}()};
    std::lock_guard lock(mutex);
    uint32_t ssrc = 0;
    while (ssrc == 0)
        ssrc = random();
    return ssrc;
}

bool isRtp(const rtc::binary& packet)
{
    if (packet.size() < 12 || (uint8_t(packet[0]) >> 6) != 2)
        return false;
    const uint8_t type = uint8_t(packet[1]);
    return type < 192 || type > 223;  // RTCP shares the track (RFC 5761)
}

// The section as the echo answers it: its first codec, both directions,
// our own source, none of the peer's simulcast or stream names.
void takeTrack(const std::weak_ptr<EchoSession>& weak, const std::shared_ptr<rtc::Track>& track)
{
    rtc::Description::Media media = track->description();
    const std::vector<int> types = media.payloadTypes();
    const bool usable = (media.type() == "audio" || media.type() == "video") && !types.empty();
    if (!usable) {
        media.markRemoved();
        track->setDescription(std::move(media));
        return;
    }
    for (size_t i = 1; i < types.size(); ++i)
        media.removeRtpMap(types[i]);
    for (const std::string& attribute : std::vector<std::string>(media.attributes()))
        for (const char* prefix : {"rid:", "simulcast:", "msid:", "ssrc-group:"})
            if (attribute.rfind(prefix, 0) == 0)
                media.removeAttribute(attribute);
    media.setDirection(rtc::Description::Direction::SendRecv);
    const uint32_t ssrc = randomSsrc();
    media.addSSRC(ssrc, "kavren", "kavren", "kavren-" + media.type());
    track->setDescription(std::move(media));

    std::weak_ptr<rtc::Track> weakTrack = track;
    track->onMessage(
        [weak, weakTrack, ssrc](rtc::binary packet) {
            auto session = weak.lock();
            auto self = weakTrack.lock();
            if (!session || !self || !isRtp(packet))
                return;
            ++session->rtpIn;
            packet[8] = std::byte(ssrc >> 24);
            packet[9] = std::byte(ssrc >> 16);
            packet[10] = std::byte(ssrc >> 8);
            packet[11] = std::byte(ssrc);
            try {
                if (self->send(std::move(packet)))
                    ++session->rtpOut;
            } catch (const std::exception&) {
                // the track closed under us
            }
        },
        nullptr);
    if (auto session = weak.lock()) {
        std::lock_guard lock(session->mutex);
        session->tracks.push_back(track);
    }
}

// Worker thread: the connection, the offer, the answer.
void answer(const std::shared_ptr<EchoSession>& session, const std::string& offer)
{
    std::weak_ptr<EchoSession> weak = session;
    try {
        rtc::Configuration config;
        config.disableAutoNegotiation = true;
        auto pc = std::make_unique<rtc::PeerConnection>(config);
        rtc::PeerConnection* connection = pc.get();
        pc->onTrack([weak](std::shared_ptr<rtc::Track> track) { takeTrack(weak, track); });
        pc->onGatheringStateChange([weak, connection](rtc::PeerConnection::GatheringState state) {
            auto owner = weak.lock();
            if (!owner || state != rtc::PeerConnection::GatheringState::Complete)
                return;
            std::lock_guard lock(owner->mutex);
            if (owner->pc.get() == connection)
                if (auto local = connection->localDescription())
                    owner->answer = local->generateSdp();
        });
        {
            std::lock_guard lock(session->mutex);
            session->pc = std::move(pc);
        }
        connection->setRemoteDescription(rtc::Description(offer, rtc::Description::Type::Offer));
        connection->setLocalDescription(rtc::Description::Type::Answer);
    } catch (const std::exception& error) {
        std::lock_guard lock(session->mutex);
        session->error = error.what();
    }
}

class EchoSessions {
public:
    std::string handle(const std::string& argument)
    {
        const Json request = Json::parse(argument, nullptr, false);
        if (!request.is_object())
            return R"({"error":"rtc.echo takes a JSON object"})";
        if (request.contains("offer") && request["offer"].is_string())
            return start(request["offer"].get<std::string>());
        for (const char* key : {"answer", "stats", "close"}) {
            if (!request.contains(key))
                continue;
            if (!request[key].is_number_integer())
                return Json{{"error", std::string(key) + " takes a session number"}}.dump();
            const int id = request[key].get<int>();
            std::shared_ptr<EchoSession> session = find(id);
            if (!session)
                return Json{{"error", "no echo session " + std::to_string(id)}}.dump();
            if (std::string(key) == "answer")
                return answerOf(*session);
            if (std::string(key) == "stats")
                return statsOf(*session);
            return close(id, session);
        }
        return R"({"error":"rtc.echo knows offer, answer, stats and close"})";
    }

private:
    std::string start(const std::string& offer)
    {
        auto session = std::make_shared<EchoSession>();
        int id = 0;
        {
            std::lock_guard lock(mutex_);
            id = ++next_;
            sessions_[id] = session;
        }
        QThreadPool::globalInstance()->start([session, offer] { answer(session, offer); });
        return Json{{"id", id}}.dump();
    }

    std::shared_ptr<EchoSession> find(int id)
    {
        std::lock_guard lock(mutex_);
        auto found = sessions_.find(id);
        return found == sessions_.end() ? nullptr : found->second;
    }

    static std::string answerOf(EchoSession& session)
    {
        std::lock_guard lock(session.mutex);
        if (!session.error.empty())
            return Json{{"error", session.error}}.dump();
        return Json{{"sdp", session.answer}}.dump();
    }

    static std::string statsOf(EchoSession& session)
    {
        std::lock_guard lock(session.mutex);
        const char* state = session.pc ? rtc::stateName(session.pc->state()) : "new";
        const std::string fingerprint = session.pc ? session.pc->remoteFingerprint() : std::string();
        return Json{{"state", state},
                    {"rtpIn", session.rtpIn.load()},
                    {"rtpOut", session.rtpOut.load()},
                    {"peerFingerprint", fingerprint}}
            .dump();
    }

    std::string close(int id, const std::shared_ptr<EchoSession>& session)
    {
        {
            std::lock_guard lock(session->mutex);
            for (const auto& track : session->tracks)
                track->resetCallbacks();
            if (session->pc) {
                session->pc->resetCallbacks();
                session->pc->close();
            }
        }
        std::lock_guard lock(mutex_);
        sessions_.erase(id);
        return R"({"ok":true})";
    }

    std::mutex mutex_;
    std::map<int, std::shared_ptr<EchoSession>> sessions_;
    int next_ = 0;
};

}  // namespace

void addRtcEcho(TestHookRegistry& hooks)
{
    auto sessions = std::make_shared<EchoSessions>();
    hooks.add({"rtc.echo", [sessions](const std::string& argument) { return sessions->handle(argument); }});
}

}  // namespace kvn::harness
