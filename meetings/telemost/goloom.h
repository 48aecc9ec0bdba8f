#pragma once
// The program's client session with a Telemost media server ("Goloom"):
// it joins a meeting as a guest with the conference connection's join
// information, keeps one WebSocket to the media server for the signalling,
// answers the server's subscriber offers (the participants' pictures and
// sound come in there) and offers a publisher connection (the program's
// return picture and sound go out there). The owner makes one for its
// lifetime and joins, leaves and joins again.
//
// Threads: every operation runs on the GUI thread except pushVideo and
// pushAudio (the return feed's threads). The WebRTC layer's callbacks are
// handed to the GUI thread stamped with the session's generation and
// dropped when it changed; a large signalling message is parsed beside
// the GUI thread, in its turn (MessageReader). onVideo runs on a video receiver's thread with
// no lock held; onAudio on the playout mixer's clock thread. routeMutex
// and the senders' lock are never held together, and no receiver is called
// under either.
#include "meetings/media/media_forward.h"
#include "meetings/media/send_format.h"
#include "meetings/media/sender_pair.h"
#include "meetings/media/message_reader.h"
#include "meetings/telemost/conference.h"
#include "meetings/telemost/endpoints.h"
#include "meetings/telemost/goloom_messages.h"
#include "model/json.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kvn::telemost {

class Goloom : public QObject {
public:
    struct Callbacks {
        // "connecting" and "connected" (empty detail), "closed" with the failure text; never "idle".
        std::function<void(const std::string& state, const std::string& detail)> onState;
        // The participants, a network score or the video slots changed.
        std::function<void()> onChanged;
        // One decoded picture of a wanted stream, lent for the call (a receiver's thread).
        std::function<void(const std::string& participantId, bool screenShare, AVFrame* frame)> onVideo;
        // 10 ms of the meeting's mixed sound: 480 interleaved stereo frames at 48 kHz.
        std::function<void(const float* samples, size_t frames)> onAudio;
    };

    // One other participant, and one video slot of the server's last
    // assignment, as the signalling readers give them (goloom_messages.h).
    using Participant = GoloomParticipant;
    using Slot = GoloomSlot;
    // What one received video media line shows now.
    struct Route {
        std::string participantId;
        bool screenShare = false;
        uint64_t generation = 0;  // routeGeneration when it last changed; 0 before the first
        bool wanted = false;
    };
    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };
    // Stream key (the participant id, "#share" after it for the screen share) to its size.
    using Wanted = std::map<std::string, Size>;

    // `clock` measures the server's silence (the steady clock unless a test steps one).
    Goloom(Callbacks callbacks, QObject* parent, std::shared_ptr<MediaClock> clock = nullptr);
    ~Goloom() override;

    // Starts a session (leaving the previous one silently): "connecting".
    // An empty name joins as "Kavren"; video and sound are sent only when
    // publishing. The VPN route probe runs on a pool thread first.
    void join(const JoinInfo& info, const std::string& displayName, bool publish, bool sendVideo, bool sendAudio);
    // Ends the session ("leaveRoom" while connected); "idle", no report.
    void leave();

    void setSendFormat(int kbps, int fps);
    void setSending(bool video, bool audio);
    void setDisplayName(const std::string& name);
    void setWanted(const Wanted& wanted);
    std::vector<Participant> participants() const { return participants_; }
    // Any thread: the return picture and sound to the senders; dropped without one.
    void pushVideo(Nv12Picture& picture);
    void pushAudio(const float* samples, size_t frames);
    // The session's media figures (state, rating, receivers, senders, slots).
    Json statistics() const;

    // Whether join may look for a route past a VPN; set before each join.
    bool bypassVpn = true;
    // The local address the peer connections bind to; empty for the system's choice.
    const std::string& bindAddress() const { return bindAddress_; }
    const std::string& state() const { return state_; }
    const std::string& selfScore() const { return selfScore_; }
    // The web origin and STUN probe host of later joins (test sessions).
    void setEndpoints(const Endpoints& endpoints) { endpoints_ = endpoints; }

    // The keep-alive check the 3 s timer runs; public for a stepped clock.
    void checkAlive();
    int pingIntervalMs() const { return pingTimer_.isActive() ? pingTimer_.interval() : 0; }
    const std::vector<Slot>& slots() const { return slots_; }
    int slotKey() const { return slotKey_; }
    std::map<std::string, Route> routes() const;
    // The picture callback of every video receiver (a receiver's thread):
    // onVideo only for the current generation of a wanted route.
    void deliverPicture(const std::string& mid, uint64_t generation, AVFrame* frame);

private:
    friend struct GoloomSignalling;

    // What the WebRTC layer's callbacks reach from its threads: the
    // session generation and this object, cleared under its mutex when
    // the object goes.
    struct Handoff {
        std::mutex mutex;
        Goloom* owner = nullptr;
        std::atomic<uint64_t> generation{0};
    };

    // Session (goloom_session.cpp).
    void fail(const std::string& text);
    void onSocketLost(const QString& reason);
    void send(const std::string& name, const Json& payload);
    void sendAck(const std::string& uid);
    void onMessage(const Json& message);
    void resetMedia();
    // The bind address from KVN_TELEMOST_BIND; true when the route probe
    // must give it.
    bool chooseBindAddress();
    void openSocket(uint64_t session);
    // Connections (goloom_connections.cpp).
    std::shared_ptr<rtc::PeerConnection> createPc(bool subscriber);
    void onPcState(bool subscriber, int state);
    // Runs `work` on this object's thread later, when the object and the
    // session of `generation` are still there; from any thread.
    static void postGuarded(const std::weak_ptr<Handoff>& handoff, uint64_t generation, std::function<void()> work);
    uint64_t generation() const { return handoff_->generation.load(); }
    void closePc(std::shared_ptr<rtc::PeerConnection>& pc, bool logErrors);
    // Signalling (goloom_signalling.cpp).
    void handleMessage(const std::string& name, const Json& payload);
    void onServerHello(const Json& payload);
    void onServerAck(const Json& ack);
    void sendHello();
    void sendLocalDescription(bool subscriber, const std::string& sdp);
    void sendLocalCandidate(bool subscriber, const std::string& target, const std::string& candidate,
                            const std::string& mid);
    void onSubscriberOffer(const Json& offer, bool retry);
    void onPublisherAnswer(const Json& payload);
    void onRemoteCandidate(const Json& payload);
    void onSelfQuality(const Json& payload);
    Json ownMeta(bool withFlags) const;
    // Participants and slots (goloom_participants.cpp).
    void onUpdateDescription(const Json& payload);
    void onUpsertDescription(const Json& payload);
    void onRemoveDescription(const Json& payload);
    void onQualityReport(const Json& payload);
    void onSlotsConfig(const Json& payload);
    void sendSlots(bool force);
    void applySlots();
    // Tracks and the publisher (goloom_tracks.cpp).
    void onSubscriberTrack(const std::shared_ptr<rtc::Track>& track);
    void dropReceivers();
    void startPublisher();
    void sendTrackDescriptions();
    void sendUpdateMe();

    Callbacks callbacks_;
    WsClient* ws_ = nullptr;  // a child of this
    MessageReader reader_;    // the socket's messages and end, in order
    QTimer pingTimer_;
    QTimer aliveTimer_;
    std::string state_ = "idle";
    std::string roomId_, peerId_, credentials_, mediaServerUrl_, serviceName_ = "telemost";
    std::string displayName_;
    bool publish_ = false;
    bool sendVideo_ = false;
    bool sendAudio_ = false;
    const std::shared_ptr<Handoff> handoff_ = std::make_shared<Handoff>();
    int64_t lastReceived_ = 0;  // microseconds of clock_
    std::unique_ptr<Json> iceServers_;  // the last greeting's list; none before it
    int subscriberSeq_ = 1;
    std::vector<Participant> participants_;
    std::string selfScore_;
    std::shared_ptr<rtc::PeerConnection> subscriberPc_;
    std::shared_ptr<rtc::DataChannel> subscriberChannel_;
    std::map<std::string, std::shared_ptr<VideoReceiver>> videoReceivers_;
    std::map<std::string, std::shared_ptr<AudioReceiver>> audioReceivers_;
    std::unique_ptr<PlayoutMixer> playout_;
    mutable std::mutex routeMutex_;
    std::map<std::string, Route> routes_;
    std::vector<Slot> slots_;
    Wanted wanted_;
    int slotKey_ = 0;
    std::vector<Size> lastSlotSizes_;
    uint64_t routeGeneration_ = 0;
    std::shared_ptr<rtc::PeerConnection> publisherPc_;
    SenderPair<std::unique_ptr<VideoSender>, std::unique_ptr<AudioSender>> senders_;
    telemost::SendFormat videoFormat_;
    std::string bindAddress_;
    std::set<std::string> loggedTypes_;
    Endpoints endpoints_;
    std::shared_ptr<MediaClock> clock_;
};

// The slots a "setSlots" asks for: the participants, 2, one more per
// screen share, up to a multiple of 4, within 4..48.
int slotCount(int participants, int sharers);

}  // namespace kvn::telemost
