#pragma once
// The program as an anonymous guest of one Teams meeting. The service
// makes one and reuses it for every attempt: join starts an attempt from a
// parsed link (the guest or visitor token first), leave ends it; every
// fatal condition goes through fail(), which leaves and reports "closed"
// with one user-facing sentence ("unreachable" when a request's host name
// has no address: the network failed, not Teams). Status: "idle",
// "connecting", "waiting", "connected", "closed", "unreachable".
//
// GUI thread, except sendAudio and sendVideo (any thread) and the picture
// and sound callbacks (media threads). Every reply handler carries the
// attempt's generation and is dropped when the attempt changed or the
// client is gone.
#include "meetings/common/capped_https.h"
#include "meetings/media/media_forward.h"
#include "meetings/media/sender_pair.h"
#include "meetings/teams/teams_link.h"
#include "model/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QThreadPool;
class QNetworkReply;
class QNetworkRequest;

namespace kvn::rtc {
class Description;
class PeerConnection;
class Track;
}

namespace kvn::teams {

struct CallMedia;
struct GuestToken;
struct OfferPlan;

// The client identification the service expects of a browser guest.
const char* clientIdentification();

class Teams : public QObject {
public:
    class Demux;  // a leg's connection-wide RTP handler (teams_demux.h)
    struct Leg;   // one peer connection of the call (teams_leg.h)
    struct Callbacks {
        std::function<void(const std::string& status, const std::string& message)> onState;  // GUI thread
        std::function<void()> onParticipants;                                                 // GUI thread
        std::function<void(const std::string& participantId, bool screenShare, AVFrame* frame)> onVideo;
        std::function<void(const float* samples, size_t frames)> onAudio;  // the meeting's mix, 48 kHz stereo
    };
    // One other participant as the conversation reports it.
    struct RosterEntry {
        std::string id;
        std::string displayName;
        bool videoSending = false;
        bool unmuted = false;
        bool screenSharing = false;
        bool dominant = false;        // set by the media-control channel, kept by roster updates
        std::int32_t videoSourceId = -1;   // the main camera stream
        std::int32_t screenSourceId = -1;  // the sending screen share
        std::int32_t audioSourceId = -1;
    };
    // status: the HTTP status, 0 after a transport error; reply: the body
    // as JSON (discarded when it is none); raw: the body.
    using Completion = std::function<void(int status, const Json& reply, const QByteArray& raw)>;

    // The join watchdog checks every 3 s on `clock` (the steady clock unless
    // a test steps one itself).
    Teams(Callbacks callbacks, QObject* parent, std::shared_ptr<telemost::MediaClock> clock = nullptr);
    ~Teams() override;

    static bool parseLink(const QString& text, Link& link) { return teams::parseLink(text, link); }
    static QString normalizeLink(const QString& text) { return teams::normalizeLink(text); }

    // A new attempt; the previous one is left first. An empty name joins as "Kavren".
    void join(const Link& link, const std::string& displayName, bool sendVideo, bool sendAudio);
    // Ends the attempt; status "idle", no report. Safe in any status.
    void leave();
    // The failure funnel: once per attempt, then `status` with the reason.
    void fail(const std::string& message, const char* status = "closed");
    // A service request with the client's headers and token. Only https://
    // addresses are asked; others complete with status 0.
    void request(const QString& method, const QString& url, const Json& body, Completion done);
    // The watchdog's tick: an attempt still connecting 40 s after it began fails.
    void watchdog();

    // Any thread: the return feed, dropped while no sender exists.
    void sendAudio(const float* samples, size_t frames);
    void sendVideo(telemost::Nv12Picture& picture);

    void setSending(bool video, bool audio);
    void setSendLimits(int kbps, int fps);
    // The streams the inputs show (key: participant id, or id + "#share")
    // with their heights; the slots follow at once.
    void setWanted(const std::map<std::string, int>& heights);
    // Assigns the wanted streams to the main leg's slots and asks for what changed.
    void requestVideos();
    // The media's state for the "teams" route: slots, counters, the sender.
    Json statusJson() const;
    // The others present, in order of first appearance.
    std::vector<RosterEntry> participants() const;

    // The push channel (teams_push.cpp): opened after the token; the
    // service's frames, requests and events.
    void openTrouter();
    void onTrouterText(const QByteArray& frame);
    // A pushed request, read on the push worker: answered, then its body
    // (already decoded there) goes to the callback dispatch at `path`.
    void onTrouterRequest(const Json& request, const std::string& path, const Json& body);
    void onTrouterClosed(const QString& reason);
    void sendTrouterEvent(const std::string& name, const Json& args, bool withId);
    void sendPing();
    // A fresh callback address under the channel's base for `path`.
    QString callbackUrl(const QString& path) const;

    // The conversation (teams_conversation.cpp): the join request with the
    // lobby leg's offer in the service's dialect, its reply, the callbacks.
    void sendJoin(const std::string& offer);
    void onJoinReply(int status, const Json& reply, const QByteArray& raw);
    void onCallback(const std::string& path, const Json& body);
    // A roster object holding "participants" (teams_roster.cpp).
    void applyRoster(const Json& roster);
    // Takes the call's media down; the roster empties without a report.
    void stopMedia();
    // The media-control channel's speaker report.
    void setDominant(const std::string& participantId, bool dominant);

    // The call's legs (teams_legs.cpp): the lobby leg's offer goes with the
    // conversation request; the service's offer builds the main leg.
    void startOfferingLeg();
    void startAnsweringLeg(const std::string& offer, const QString& answerUrl, const std::string& legId);
    std::shared_ptr<rtc::PeerConnection> makePeerConnection();
    void closeLeg(Leg& leg);
    // The negotiation (teams_negotiation.cpp).
    void onAcceptance(const Json& body);
    void onMediaRenegotiation(const Json& body);
    void sendAnswer(const QString& url, const std::string& answer, const std::string& legId);
    // The media-control channel (teams_control.cpp).
    void setupDataChannel(Leg& leg);
    void sendMcp(Leg& leg, const Json& messages);
    void onControlOpen(bool main);
    void onControlMessages(bool main, const Json& messages);
    void onMcpMessage(const Json& message);
    // A state of the main leg's connection (rtc::PeerConnection::State).
    void onMediaState(int state);
    void setStatus(const std::string& status, const std::string& message);
    // Test seams: the legs and their slots.
    CallMedia& callMedia() { return *call_; }

    // Test seams: the push channel's base address; the ping timer.
    const QString& surl() const { return surl_; }
    QTimer& pingTimer() { return pingTimer_; }
    // The request the next sendJoin builds, without sending it.
    Json joinBody(const std::string& offer);
    // The camera request's result, for the sender's limits.
    int askedKbps() const { return askedKbps_; }
    int askedFps() const { return askedFps_; }
    int askedFramePixels() const { return askedFramePixels_; }

    const std::string& status() const { return status_; }
    std::uint64_t generation() const { return generation_.load(); }
    const Link& link() const { return link_; }
    const std::string& skypeId() const { return skypeId_; }
    const std::string& mri() const { return mri_; }
    bool hasToken() const { return !token_.empty(); }

    std::string displayName;  // written by the service when the name changes in a meeting
    bool direct = true;       // keep the media off a VPN default route (written before each join)
    std::string bindAddress;  // the local address found for the media; empty for none
    int tokenTimeoutMs = 20000;  // the token request's transfer limit (tests shorten it)

private:
    using Finished = std::function<void(const meeting::HttpsAnswer& answer)>;
    // Sends over HTTPS only, reads at most 16 MiB, `read`s it beside the
    // GUI thread, and calls `done` once unless the attempt changed or the
    // client is gone.
    void send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body, meeting::HttpsRead read,
              Finished done);
    // error: the transport's text, empty when the transfer itself went well.
    void onTokenReply(const GuestToken& guest, const QString& error);
    void sendCapabilities(const Json& body);
    void applyCameraRequest(const Json& body);
    void endCall(const Json& body);
    // The leave request when there is somewhere to send it. awaitLeave gives
    // it at most 1.5 s without holding the caller (finishLeave ends the
    // wait); waitForLeave, at the client's end, spends what is left of it.
    QPointer<QNetworkReply> sendLeaveRequest();
    void awaitLeave(QPointer<QNetworkReply> reply);
    void finishLeave();
    void waitForLeave();
    std::int64_t sinceJoinMs() const;

    Callbacks callbacks_;
    std::shared_ptr<telemost::MediaClock> clock_;
    QNetworkAccessManager* network_;
    QTimer watchdog_;
    std::string status_ = "idle";
    std::atomic<std::uint64_t> generation_{0};
    std::int64_t joinStartUs_ = 0;
    Link link_;
    bool sendVideo_ = false;
    bool sendAudio_ = false;
    int kbps_ = 1500;
    int fps_ = 30;
    int askedKbps_ = 0;
    int askedFps_ = 0;
    // The attempt's identity.
    std::string endpointId_;
    std::string participantId_;
    std::string callAgentId_;
    std::string mediaLegId_;
    std::string token_;
    std::string skypeId_;
    std::string mri_;
    std::map<std::string, int> wanted_;
    std::map<std::string, RosterEntry> roster_;
    std::vector<std::string> rosterOrder_;
    std::map<int, std::string> audioSources_;  // audio source id -> participant
    // The push channel and the conversation.
    QPointer<telemost::WsClient> trouter_;
    // One thread, so the requests reach the GUI thread in their order.
    QThreadPool* pushWorker_;
    QString surl_;
    int eventId_ = 1;
    QTimer pingTimer_;
    JsonValue conversationLinks_;
    JsonValue callLinks_;
    bool inLobby_ = false;
    bool admitted_ = false;
    int capabilitySeq_ = 0;
    int askedFramePixels_ = 0;
    // The legs and the main leg's media; the leg builders' continuations
    // after a route probe.
    std::unique_ptr<CallMedia> call_;
    void buildOfferingLeg();
    void buildAnsweringLeg(const OfferPlan& plan, const rtc::Description& service, const std::string& offer,
                           const QString& answerUrl, const std::string& legId);
    // The main leg's track handler: our senders on the lines they serve.
    void onMainTrack(const std::shared_ptr<rtc::Track>& track, int opus, int h264, const std::string& videoMid);
    // Frames and sound from the main leg's receivers (their threads).
    void onSlotFrame(const std::string& mid, std::uint64_t generation, AVFrame* frame);
    void onMeetingSound(const float* samples, size_t frames);
    // Leave waits for its request; a join asked meanwhile runs after it.
    bool leaving_ = false;
    QPointer<QNetworkReply> pendingLeave_;
    QTimer leaveWait_;
    std::function<void()> joinAfterLeave_;
    std::unique_ptr<telemost::PlayoutMixer> mixer_;
    // Made by the call's media legs.
    telemost::SenderPair<std::shared_ptr<telemost::VideoSender>, std::shared_ptr<telemost::AudioSender>> senders_;
};

}  // namespace kvn::teams
