// "rtc.echo": a WebRTC peer for tests of the transport with outside peers
// (aiortc, chromium). The hook's text is JSON:
//   {"offer": sdp, "iceServers": [url...], "relayOnly": bool,
//    "negotiated": [{"id", "label"}...], "maxMessageSize": bytes}
//                   -> {"id": n} at once; a worker thread answers it, with
//                      the negotiated channels made on those streams
//   {"answer": n}   -> {"sdp": ""} until gathering completes, then the
//                      answer; {"error": text} when the offer was refused
//   {"stats": n}    -> {"state", "rtpIn", "rtpOut", "peerFingerprint",
//                       "localCandidate", "remoteCandidate" (the pair's
//                       types), "remoteAddress", "nackResent", "nackUnknown", "reports",
//                       "oversized", "channels": [{"label", "protocol",
//                       "stream", "ordered", "maxRetransmits",
//                       "maxPacketLifeTime", "in", "out"}]}
//   {"keyframe": n} -> {"ok": whether a PLI went to a video sender}
//   {"close": n}    -> {"ok": true}
// Each offered audio or video section is taken send-and-receive with its
// first codec; every RTP packet that arrives on a track goes back on it
// under the answer's SSRC for that track. Video tracks run the receiving
// session (receiver reports, PLI), the sender-report generator and the
// NACK responder. Every message on a data channel the peer opens goes back
// on it as it came, text as text and binary as binary.
#include "app/test_hooks.h"
#include "harness/harness_hooks.h"
#include "model/json.h"
#include "platform/rtc/rtc.h"
#include "platform/rtc/rtp_packets.h"

#include <QDebug>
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

// Held through unique_ptr in EchoSession because the message handler keeps a raw pointer to it,
// which must stay valid while the list grows. The counters are atomic since that handler raises
// them without the session's mutex while statsOf reads them.
struct EchoChannel {
    std::shared_ptr<rtc::DataChannel> channel;
    std::atomic<uint64_t> in{0};
    std::atomic<uint64_t> out{0};
};

// The handlers of an echoed video track.
struct VideoChain {
    // Both objects also sit in the track's handler chain; they are kept here so that statsOf can
    // read their counters.
    std::shared_ptr<rtc::RtcpReceivingSession> session;
    std::shared_ptr<rtc::RtcpNackResponder> nack;
};

// One echo peer. The session table and the running worker own it by shared_ptr, while callbacks
// hold only weak pointers: the session owns the connection and its tracks, so a strong capture
// would form a cycle and keep it alive after close.
struct EchoSession {
    std::mutex mutex;  // pc, answer, error, tracks, channels, chains
    std::unique_ptr<rtc::PeerConnection> pc;
    // Stays empty until gathering completes, and answerOf hands it out either way, so a caller
    // polls until the text is not empty.
    std::string answer;
    std::string error;
    std::vector<std::shared_ptr<rtc::Track>> tracks;
    std::vector<std::shared_ptr<rtc::Track>> videoTracks;
    std::vector<VideoChain> chains;
    std::vector<std::unique_ptr<EchoChannel>> channels;
    std::atomic<uint64_t> rtpIn{0};
    std::atomic<uint64_t> rtpOut{0};
};

struct EchoOptions {
    std::vector<std::string> iceServers;
    bool relayOnly = false;
    std::vector<std::pair<uint16_t, std::string>> negotiated;  // stream, label
    // Zero leaves the configuration untouched in answer().
    size_t maxMessageSize = 0;  // the layer's own unless told
};

uint32_t randomSsrc()
{
    // Several pool threads may answer offers at once and they share this generator, hence the
    // lock.
    static std::mutex mutex;
    static std::mt19937 random{std::random_device{}()};
    std::lock_guard lock(mutex);
    uint32_t ssrc = 0;
    // Zero is drawn again, so no track is announced with SSRC 0.
    while (ssrc == 0)
        ssrc = random();
    return ssrc;
}

bool isRtp(const rtc::binary& packet)
{
    // RTCP shares the track (RFC 5761).
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet.data());
    // The parsed header itself is not used; only the success counts, so that a packet too
    // malformed to parse is neither counted nor rewritten.
    rtc::RtpHeader header;
    return rtc::classifyPacket(bytes, packet.size()) == rtc::PacketKind::Rtp &&
           rtc::readRtpHeader(bytes, packet.size(), header);
}

// Receiver reports and PLI for what arrives, sender reports and NACK
// answers for what goes back.
void chainVideo(const std::weak_ptr<EchoSession>& weak, const std::shared_ptr<rtc::Track>& track, uint32_t ssrc,
                uint8_t payloadType, uint32_t clockRate)
{
    // Takes the same SSRC that takeTrack announces and writes into the returned packets, so the
    // sender reports describe the stream the peer actually receives.
    auto config = std::make_shared<rtc::RtpPacketizationConfig>(ssrc, "kavren", payloadType, clockRate);
    VideoChain chain{std::make_shared<rtc::RtcpReceivingSession>(), std::make_shared<rtc::RtcpNackResponder>(2048)};
    track->setMediaHandler(chain.session);
    track->chainMediaHandler(std::make_shared<rtc::RtcpSrReporter>(config));
    track->chainMediaHandler(chain.nack);
    // Takes the session's mutex itself, as takeTrack and takeChannel do. The mutex is not
    // recursive, so none of the three may be called with it held.
    if (auto session = weak.lock()) {
        std::lock_guard lock(session->mutex);
        session->videoTracks.push_back(track);
        session->chains.push_back(std::move(chain));
    }
}

// A channel the peer opened: what it sends comes back as it came.
void takeChannel(const std::weak_ptr<EchoSession>& weak, std::shared_ptr<rtc::DataChannel> channel)
{
    auto session = weak.lock();
    if (!session)
        return;
    auto entry = std::make_unique<EchoChannel>();
    // Stays valid inside the handler because entries are only ever appended to the session's list,
    // and the handler first locks the session. Erasing a single entry while its handler is
    // installed would leave this pointer dangling.
    EchoChannel* echo = entry.get();
    // The channel stores the handler, so a strong pointer to the channel in it would keep the
    // channel alive forever.
    std::weak_ptr<rtc::DataChannel> weakChannel = channel;
    channel->onMessage([weak, weakChannel, echo](rtc::message_variant data) {
        auto owner = weak.lock();
        auto self = weakChannel.lock();
        if (!owner || !self)
            return;
        // Counted before the send, so messages that could not go back show as a difference: with
        // five received and one over the peer's limit, "in" is 5 and "out" is 4.
        ++echo->in;
        try {
            if (self->send(std::move(data)))
                ++echo->out;
        } catch (const std::exception&) {
            // closed, or over the peer's limit: not echoed
        }
    });
    entry->channel = std::move(channel);
    std::lock_guard lock(session->mutex);
    session->channels.push_back(std::move(entry));
}

// The section as the echo answers it: its first codec, both directions,
// our own source, none of the peer's simulcast or stream names.
void takeTrack(const std::weak_ptr<EchoSession>& weak, const std::shared_ptr<rtc::Track>& track)
{
    // A copy: the edits below reach the track only through setDescription.
    rtc::Description::Media media = track->description();
    const std::vector<int> types = media.payloadTypes();
    const bool usable = (media.type() == "audio" || media.type() == "video") && !types.empty();
    // An SDP answer needs a section for each one offered, so an unusable section is marked removed
    // instead of being left out. It gets no handlers and does not join the session's tracks.
    if (!usable) {
        media.markRemoved();
        track->setDescription(std::move(media));
        return;
    }
    // Starts at 1 to keep the first codec. With offered types 96, 97 and 98, 97 and 98 go and 96
    // stays. The list is a copy, so removals do not disturb the loop.
    for (size_t i = 1; i < types.size(); ++i)
        media.removeRtpMap(types[i]);
    // Walks a copy because removeAttribute changes the list being read. The rfind at position 0 is
    // a prefix test, so "rid:h send" goes while "mid:1" stays.
    for (const std::string& attribute : std::vector<std::string>(media.attributes()))
        for (const char* prefix : {"rid:", "simulcast:", "msid:", "ssrc-group:"})
            if (attribute.rfind(prefix, 0) == 0)
                media.removeAttribute(attribute);
    media.setDirection(rtc::Description::Direction::SendRecv);
    const uint32_t ssrc = randomSsrc();
    media.addSSRC(ssrc, "kavren", "kavren", "kavren-" + media.type());
    const bool video = media.type() == "video";
    const rtc::Description::Media::RtpMap* codec = media.rtpMap(types.front());
    // Must be read before the description is moved into the track below, since codec points into
    // it. Without a mapping, or with a rate of zero, it falls back to 90000, the usual RTP clock
    // of video; only chainVideo uses the value.
    const uint32_t clockRate = codec && codec->clockRate > 0 ? uint32_t(codec->clockRate) : 90000;
    track->setDescription(std::move(media));
    if (video)
        chainVideo(weak, track, ssrc, uint8_t(types.front()), clockRate);

    std::weak_ptr<rtc::Track> weakTrack = track;
    track->onMessage(
        [weak, weakTrack, ssrc](rtc::binary packet) {
            auto session = weak.lock();
            auto self = weakTrack.lock();
            if (!session || !self || !isRtp(packet))
                return;
            // RTCP has already been turned away by isRtp, so this counts media packets alone;
            // rtpOut follows only when the send succeeds.
            ++session->rtpIn;
            // The packet goes back under the SSRC announced in the answer, by which the peer
            // assigns it to this track. It is patched in place and nothing else in the packet is
            // touched here.
            rtc::writeRtpSsrc(reinterpret_cast<uint8_t*>(packet.data()), ssrc);
            try {
                if (self->send(std::move(packet)))
                    ++session->rtpOut;
            } catch (const std::exception&) {
                // the track closed under us
            }
        },
        nullptr);
    // Video tracks are listed here as well as in videoTracks, because close() resets the callbacks
    // of this list only.
    if (auto session = weak.lock()) {
        std::lock_guard lock(session->mutex);
        session->tracks.push_back(track);
    }
}

// Worker thread: the connection, the offer, the answer.
void answer(const std::shared_ptr<EchoSession>& session, const std::string& offer, const EchoOptions& options)
{
    std::weak_ptr<EchoSession> weak = session;
    // An exception from any step, such as an unusable server URL or an offer that does not parse,
    // becomes the session's error text, which the next "answer" request returns.
    try {
        rtc::Configuration config;
        // The answer is made by the explicit setLocalDescription at the end, once the negotiated
        // channels exist.
        config.disableAutoNegotiation = true;
        for (const std::string& url : options.iceServers)
            config.iceServers.emplace_back(url);
        if (options.relayOnly)
            config.iceTransportPolicy = rtc::TransportPolicy::Relay;
        if (options.maxMessageSize)
            config.maxMessageSize = options.maxMessageSize;
        auto pc = std::make_unique<rtc::PeerConnection>(config);
        // Outlives the move of pc into the session below; the gathering callback also compares it
        // with the session's connection before storing an answer.
        rtc::PeerConnection* connection = pc.get();
        // The callbacks go in before the remote description is set, because applying the offer is
        // what brings up the tracks.
        pc->onTrack([weak](std::shared_ptr<rtc::Track> track) { takeTrack(weak, track); });
        pc->onDataChannel([weak](std::shared_ptr<rtc::DataChannel> channel) { takeChannel(weak, std::move(channel)); });
        pc->onGatheringStateChange([weak, connection](rtc::PeerConnection::GatheringState state) {
            auto owner = weak.lock();
            if (!owner || state != rtc::PeerConnection::GatheringState::Complete)
                return;
            // Only the description at completion is stored, so the answer carries the gathered
            // candidates and the caller need not trickle any.
            std::lock_guard lock(owner->mutex);
            if (owner->pc.get() == connection)
                if (auto local = connection->localDescription())
                    owner->answer = local->generateSdp();
        });
        {
            // Stored before negotiation begins, so that the gathering callback and statsOf find
            // it. The lock ends with this block because the callbacks raised by the calls below
            // take the same mutex.
            std::lock_guard lock(session->mutex);
            session->pc = std::move(pc);
        }
        connection->setRemoteDescription(rtc::Description(offer, rtc::Description::Type::Offer));
        for (const auto& [stream, label] : options.negotiated) {
            rtc::DataChannelInit init;
            init.negotiated = true;
            init.id = stream;
            // onDataChannel is for channels the peer opens; one created on this side has to be
            // handed to the echo directly.
            takeChannel(weak, connection->createDataChannel(label, init));
        }
        connection->setLocalDescription(rtc::Description::Type::Answer);
    } catch (const std::exception& error) {
        std::lock_guard lock(session->mutex);
        session->error = error.what();
    }
}

// Two levels of locking: mutex_ guards the table and the numbering, and each session has its own
// mutex. No method holds both at once, which rules out a lock-order deadlock between them.
class EchoSessions {
public:
    std::string handle(const std::string& argument)
    {
        const Json request = kvn::tryParseJson(argument);
        if (!request.is_object())
            return R"({"error":"rtc.echo takes a JSON object"})";
        // A text offer wins over any other key in the request. An offer of another type falls
        // through to the keys below.
        if (request.contains("offer") && request["offer"].is_string()) {
            EchoOptions options;
            if (request.contains("iceServers")) {
                if (!request["iceServers"].is_array())
                    return R"({"error":"iceServers takes a list of URLs"})";
                // A value that is not a list is refused, but entries in the list that are not text
                // are skipped.
                for (const Json& url : request["iceServers"])
                    if (url.is_string())
                        options.iceServers.push_back(url.get<std::string>());
            }
            options.relayOnly = request.value("relayOnly", false);
            // A negative or fractional size is ignored and leaves the default of zero.
            if (request.contains("maxMessageSize") && request["maxMessageSize"].is_number_unsigned())
                options.maxMessageSize = request["maxMessageSize"].get<size_t>();
            if (request.contains("negotiated") && request["negotiated"].is_array())
                for (const Json& channel : request["negotiated"])
                    if (channel.is_object() && channel.value("id", -1) >= 0 && channel.value("id", -1) < 65536)
                        options.negotiated.emplace_back(uint16_t(channel["id"].get<int>()), channel.value("label", ""));
            return start(request["offer"].get<std::string>(), options);
        }
        // The first key present in this order decides, so a request with both "stats" and "close"
        // only reads the statistics.
        for (const char* key : {"answer", "stats", "keyframe", "close"}) {
            if (!request.contains(key))
                continue;
            if (!request[key].is_number_integer())
                return Json{{"error", std::string(key) + " takes a session number"}}.dump();
            const int id = request[key].get<int>();
            // The shared pointer keeps the session alive until the request ends, even if another
            // request closes it meanwhile.
            std::shared_ptr<EchoSession> session = find(id);
            if (!session)
                return Json{{"error", "no echo session " + std::to_string(id)}}.dump();
            // Converted to std::string because comparing key itself would compare addresses.
            if (std::string(key) == "answer")
                return answerOf(*session);
            if (std::string(key) == "stats")
                return statsOf(*session);
            if (std::string(key) == "keyframe")
                return keyframe(*session);
            return close(id, session);
        }
        return R"({"error":"rtc.echo knows offer, answer, stats, keyframe and close"})";
    }

private:
    std::string start(const std::string& offer, const EchoOptions& options)
    {
        // The layer's own lines go to the program's log, for the runs' records.
        static std::once_flag logging;
        std::call_once(logging, [] {
            rtc::initLogger(rtc::LogLevel::Info, [](rtc::LogLevel level, std::string message) {
                // Less severe levels have higher values, so this branch takes warnings and worse,
                // whoever wrote them. Lines starting with "juice:" are dropped only below that
                // level.
                if (level <= rtc::LogLevel::Warning)
                    qWarning().noquote() << "rtc:" << QString::fromStdString(message);
                else if (message.rfind("juice:", 0) != 0)
                    qInfo().noquote() << "rtc:" << QString::fromStdString(message);
            });
        });
        auto session = std::make_shared<EchoSession>();
        int id = 0;
        {
            std::lock_guard lock(mutex_);
            // The first session is 1, and a number is not given out again after its session
            // closes.
            id = ++next_;
            sessions_[id] = session;
        }
        // Everything is captured by value, since start returns without waiting for the worker. The
        // session is already in the table, so the returned number can be polled at once.
        QThreadPool::globalInstance()->start([session, offer, options] { answer(session, offer, options); });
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
        // The error comes first: once it is set, polling ends with it whatever the answer holds.
        if (!session.error.empty())
            return Json{{"error", session.error}}.dump();
        return Json{{"sdp", session.answer}}.dump();
    }

    static std::string statsOf(EchoSession& session)
    {
        std::lock_guard lock(session.mutex);
        // There is no connection until the worker has stored one; until then the state reads "new"
        // and the fingerprint is empty.
        const char* state = session.pc ? rtc::stateName(session.pc->state()) : "new";
        const std::string fingerprint = session.pc ? session.pc->remoteFingerprint() : std::string();
        Json out{{"state", state},
                 {"rtpIn", session.rtpIn.load()},
                 {"rtpOut", session.rtpOut.load()},
                 {"peerFingerprint", fingerprint}};
        rtc::Candidate local, remote;
        // The three candidate fields are left out altogether until a pair has been selected.
        if (session.pc && session.pc->getSelectedCandidatePair(&local, &remote)) {
            out["localCandidate"] = candidateType(local);
            out["remoteCandidate"] = candidateType(remote);
            out["remoteAddress"] = remote.address() + ":" + std::to_string(remote.port());
        }
        // Sums over the video tracks: with 3 and 4 packets resent on two tracks, nackResent is 7.
        // Audio tracks have no chain and add nothing.
        uint64_t resent = 0, unknown = 0, reports = 0;
        for (const VideoChain& chain : session.chains) {
            resent += chain.nack->resent();
            unknown += chain.nack->unknownRequests();
            reports += chain.session->reportsSent();
        }
        out["nackResent"] = resent;
        out["nackUnknown"] = unknown;
        out["reports"] = reports;
        out["oversized"] = session.pc ? session.pc->stats().oversizedMessages : 0;
        Json channels = Json::array();
        for (const auto& echo : session.channels) {
            const rtc::Reliability reliability = echo->channel->reliability();
            // The stream reads 0 while the channel has none assigned.
            Json channel{{"label", echo->channel->label()},
                         {"protocol", echo->channel->protocol()},
                         {"stream", echo->channel->stream().value_or(0)},
                         {"ordered", !reliability.unordered},
                         {"in", echo->in.load()},
                         {"out", echo->out.load()}};
            // An absent limit is written as null, which keeps it apart from a limit of 0, meaning
            // no retransmission at all.
            channel["maxRetransmits"] = reliability.maxRetransmits ? Json(*reliability.maxRetransmits) : Json();
            channel["maxPacketLifeTime"] =
                reliability.maxPacketLifeTime ? Json(reliability.maxPacketLifeTime->count()) : Json();
            channels.push_back(std::move(channel));
        }
        out["channels"] = std::move(channels);
        return out.dump();
    }

    // The short names are those that SDP candidate lines and the browsers' WebRTC statistics use,
    // so both ends can be compared directly.
    static std::string candidateType(const rtc::Candidate& candidate)
    {
        switch (candidate.type()) {
        case rtc::Candidate::Type::Host:
            return "host";
        case rtc::Candidate::Type::ServerReflexive:
            return "srflx";
        case rtc::Candidate::Type::PeerReflexive:
            return "prflx";
        case rtc::Candidate::Type::Relayed:
            return "relay";
        default:
            return "unknown";
        }
    }

    static std::string keyframe(EchoSession& session)
    {
        std::vector<std::shared_ptr<rtc::Track>> tracks;
        {
            // The list is copied so that the requests to the tracks run without the mutex, which
            // the session's callbacks need.
            std::lock_guard lock(session.mutex);
            tracks = session.videoTracks;
        }
        bool sent = false;
        // The request stands before the "or" so that it runs for every track; the other way round,
        // the first success would skip the rest. Without video tracks the result is false.
        for (const auto& track : tracks)
            sent = track->requestKeyframe() || sent;
        return Json{{"ok", sent}}.dump();
    }

    std::string close(int id, const std::shared_ptr<EchoSession>& session)
    {
        {
            std::lock_guard lock(session->mutex);
            // Callbacks are detached from tracks, channels and connection before the connection
            // closes, so that closing does not call back into the session.
            for (const auto& track : session->tracks)
                track->resetCallbacks();
            for (const auto& echo : session->channels)
                echo->channel->resetCallbacks();
            if (session->pc) {
                session->pc->resetCallbacks();
                session->pc->close();
            }
        }
        // Drops only the table's share; the session itself goes when the last holder, such as the
        // caller of this request, lets go.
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
    // The hook's function owns the table through this pointer, so the sessions live as long as the
    // hook does.
    auto sessions = std::make_shared<EchoSessions>();
    hooks.add({"rtc.echo", [sessions](const std::string& argument) { return sessions->handle(argument); }});
}

}  // namespace kvn::harness
