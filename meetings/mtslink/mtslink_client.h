#pragma once
// The program as a guest of one MTS Link meeting. The service makes one and
// reuses it for every attempt: join starts an attempt from a parsed link
// (event lookup, guest login, join token, configuration, conference entry),
// leave ends it; every fatal condition goes through fail(), which leaves
// and reports "closed" with one user-facing sentence. Status: "idle",
// "connecting", "connected", "closed".
//
// GUI thread, except pushAudio and pushVideo (any thread) and the picture
// and sound callbacks (media threads). Every reply handler carries the
// attempt's epoch and is dropped when the attempt changed or the client is
// gone. The tokens live in memory only and are never logged.
#include "meetings/common/capped_https.h"
#include "meetings/media/media_forward.h"
#include "meetings/media/send_format.h"
#include "meetings/media/sender_pair.h"
#include "meetings/mtslink/mtslink_calls.h"
#include "meetings/mtslink/mtslink_link.h"
#include "meetings/mtslink/mtslink_sdp.h"
#include "model/json.h"

#include <QObject>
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
class QNetworkReply;
class QNetworkRequest;

namespace kvn::mtslink {

struct Roster;

class MtsLink : public QObject {
public:
    struct Callbacks {
        std::function<void(const std::string& state, const std::string& message)> onState;  // GUI thread
        std::function<void()> onParticipants;                                                // GUI thread
        std::function<void(const std::string& participantId, bool screen, AVFrame* frame)> onVideo;
        std::function<void(const float* samples, size_t frames)> onAudio;  // the meeting's mix, 48 kHz stereo
    };
    // One other participant of the meeting, as the poll lists it.
    struct Participant {
        std::string id;
        std::string name;       // the nickname, or the id without one
        bool audio = false;     // its camera publication carries sound
        bool video = false;     // … and video
        bool sharing = false;   // it shares a screen with video
        bool speaking = false;  // one of its streams is the main speaker
        std::string cameraStream;
        std::string screenStream;
        bool operator==(const Participant&) const = default;
    };
    // Whose a stream key is.
    struct StreamOwner {
        std::string id;
        bool screen = false;
        bool operator==(const StreamOwner&) const = default;
    };
    // One video receive slot of the main connection; the media server
    // switches a stream onto it, the pins decide whose it is.
    struct Slot {
        std::string mid;
        std::shared_ptr<telemost::VideoReceiver> receiver;
        std::string stream;  // what the server forwards on it
        std::string owner;   // whose picture it shows; empty for nobody
        bool share = false;
        std::uint64_t generation = 0;  // at the last owner change
    };
    // One screen player: a connection of its own for one shared screen.
    struct Player {
        std::string owner;
        std::string session;  // the media server's name for it
        std::shared_ptr<rtc::PeerConnection> connection;
        std::shared_ptr<rtc::Track> track;
        std::shared_ptr<telemost::VideoReceiver> receiver;
    };
    // status: the HTTP status, 0 without an HTTP answer; json: the body,
    // neither object nor array when it is no JSON.
    using Handler = std::function<void(int status, const Json& json)>;

    // The connect watchdog checks every 3 s on `clock` (the steady clock
    // unless a test steps one itself).
    MtsLink(Callbacks callbacks, QObject* parent, std::shared_ptr<telemost::MediaClock> clock = nullptr);
    ~MtsLink() override;

    static bool parseLink(const QString& text, Link& link) { return mtslink::parseLink(text, link); }
    static QString canonicalLink(const QString& text) { return mtslink::canonicalLink(text); }
    // A JSON string as it is, a number in decimal (a fraction cut off), else empty.
    static std::string idText(const Json& value);

    // A new attempt; the previous one is left first. An empty name joins as "Kavren".
    void join(const Link& link, const std::string& name, bool sendVideo, bool sendAudio);
    // Ends the attempt (the goodbye requests go out); status "idle", no report.
    void leave();
    // The failure funnel: once per attempt, then "closed" with the reason.
    void fail(const std::string& message);
    // A REST call: `path` under the REST base unless it is an address.
    // HTTPS only; an answer read up to 16 MiB; 20 s at most.
    void request(const QByteArray& method, const QString& path, const QByteArray& body, Handler done);
    // One row of the request table with its ids (percent-encoded into the
    // path) and, for the media server's calls, a query. `done` may be empty.
    QNetworkReply* call(Call which, const std::string& first, const std::string& second, const QByteArray& body,
                        Handler done, const QString& query = {});
    // The media server's calls that answer an offer: a 2xx answer in SDP
    // ("v=0…") is read (parseAnswer, its candidates to `proxyPort` when above
    // 0) beside the GUI thread; `answer` is null for any other.
    using SdpHandler = std::function<void(int status, const QByteArray& body, ParsedAnswer* answer)>;
    QNetworkReply* callSdp(Call which, const std::string& first, const std::string& second, const QByteArray& body,
                           int proxyPort, SdpHandler done, const QString& query = {});
    // The watchdog's tick: an attempt still connecting after 40 s fails.
    void watchdog();

    // Own camera and microphone; the conference entry follows when it exists.
    void setSending(bool video, bool audio);
    // The streams the service wants: a participant id for its camera, id +
    // "#share" for its screen; the height is the service's own business.
    void setTargets(const std::map<std::string, int>& targets);
    void setVideoParams(int kbps, int fps);
    void pushAudio(const float* samples, size_t frames);
    void pushVideo(telemost::Nv12Picture& picture);
    // Diagnostics for the state document: state, route, peer, slots, screens.
    Json stats() const;

    const std::string& state() const { return state_; }
    std::int64_t epoch() const { return epoch_.load(); }
    const std::string& eventSessionId() const { return eventSessionId_; }
    const std::string& ownUserId() const { return ownUserId_; }
    const std::string& conferenceId() const { return conferenceId_; }
    const QString& apiBase() const { return apiBase_; }
    const QString& mediaBase() const { return mediaBase_; }
    bool hasTokens() const { return !joinToken_.empty() && !publishToken_.empty(); }

    std::string displayName;   // the guest name; the service writes it when the setup's name changes
    bool bypassVpn = true;     // bind media past a VPN (written before each join)
    std::string bindAddress;   // the local address media is bound to; empty for none
    std::vector<Participant> participants;  // own user left out, in the poll's order
    int requestTimeoutMs = 20000;  // REST transfers (tests shorten it)

private:
    // status: 0 without an HTTP answer.
    using AnswerHandler = std::function<void(int status, const meeting::HttpsAnswer& answer)>;
    // Sends over HTTPS only, reads at most 16 MiB, `read`s it beside the
    // GUI thread, and calls `done` once unless the attempt changed or the
    // client is gone. `done` may be empty (the goodbye requests).
    QNetworkReply* send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body, meeting::HttpsRead read,
                        AnswerHandler done);
    static AnswerHandler asJson(Handler done);
    QNetworkReply* callWith(Call which, const std::string& first, const std::string& second, const QByteArray& body,
                            meeting::HttpsRead read, AnswerHandler done, const QString& query);
    QNetworkRequest prepare(const QString& address, CallBody kind, const QByteArray& body, int timeoutMs,
                            bool userAgent) const;
    void setState(const std::string& state, const std::string& message);
    void guestLogin();
    void onEvent(int status, const Json& reply);
    void onGuestLogin(int status, const Json& reply);
    void onJoinToken(const Json& reply);
    void onConfiguration(const Json& reply);
    void onConference(int status, const Json& reply);
    // The media connection: the local address first (a route probe beside
    // the GUI thread when a VPN may be in the way), then openMedia.
    void startMedia();
    void openMedia(const std::string& probed);
    void buildTracks();
    void postOffer();
    void applyAnswer(const QByteArray& body, ParsedAnswer& parsed);
    void onConnectionState(int state);
    void routePicture(const std::string& mid, std::uint64_t generation, AVFrame* frame);
    void stopMedia();
    // One participant poll (conferences, then screen shares); while connected.
    void pollPeers();
    void pollScreens(const JsonValue& conferences);
    void onPoll(const Json& conferences, const Json& screens);
    void applyRoster(Roster roster);
    // One message of the media server's channel: which stream is on which slot.
    void onSwitchers(const Json& message);
    // Pins the wanted cameras (at most 8), opens and closes screen players,
    // and hands the slots to their owners.
    void applyTargets();
    void openPlayer(const std::string& stream, const std::string& owner);
    void closePlayer(const std::string& stream);
    static int traceLevel();

    friend struct MtsLinkProbe;  // tests

    Callbacks callbacks_;
    std::shared_ptr<telemost::MediaClock> clock_;
    QNetworkAccessManager* network_;
    QTimer watchdog_;
    QTimer poll_;
    std::string state_ = "idle";
    std::atomic<std::int64_t> epoch_{0};
    std::int64_t connectStart_ = 0;
    std::int64_t lastSeq_ = -1;
    Link link_;
    bool sendVideo_ = false;
    bool sendAudio_ = false;
    telemost::SendFormat videoFormat_;
    QString webOrigin_;
    QString apiBase_;
    QString mediaHost_;
    QString mediaBase_;
    std::string eventSessionId_;
    std::string ownUserId_;
    std::string joinToken_;
    std::string mediaPeerId_;
    std::string publishToken_;
    std::string conferenceId_;
    std::map<std::string, int> wanted_;
    std::map<std::string, StreamOwner> streamOwners_;
    std::string mainSpeaker_;
    std::vector<std::string> pinned_;
    bool mediaUp_ = false;  // the main connection exists
    mutable std::mutex slotsMutex_;
    std::vector<Slot> slots_;
    std::uint64_t slotGeneration_ = 0;
    std::map<std::string, Player> players_;
    std::unique_ptr<telemost::PlayoutMixer> mixer_;
    std::shared_ptr<rtc::PeerConnection> pc_;
    std::shared_ptr<rtc::DataChannel> channel_;                     // ours, "test"
    std::vector<std::shared_ptr<rtc::DataChannel>> serverChannels_;  // the media server's
    std::vector<std::shared_ptr<rtc::Track>> tracks_;
    std::shared_ptr<telemost::AudioReceiver> audioReceiver_;  // slots mutex
    telemost::SenderPair<std::unique_ptr<telemost::VideoSender>, std::unique_ptr<telemost::AudioSender>> senders_;
};

// A poll's answer merged: the participants (own user left out) and who owns each stream.
struct Roster {
    std::vector<MtsLink::Participant> participants;
    std::map<std::string, MtsLink::StreamOwner> streamOwners;
};
Roster readRoster(const Json& conferences, const Json& screens, const std::string& ownUserId,
                  const std::string& mainSpeaker);

// A message of the media channel: the stream each of the server's
// forwarded cameras now carries, in slot order, and the main speaker.
struct Switchers {
    std::int64_t seq = 0;              // 0 when not a whole number
    std::vector<std::string> streams;  // the switcher's "name" before "-alias"; empty when it is no object or sends no video
    std::string mainSpeaker;
};
// None when the message holds no "switchers" list.
std::optional<Switchers> readSwitchers(const Json& message);

// What the client asks of the media server for the wanted streams (the
// window's targets: "<id>" a camera, "<id>#share" a screen): the screens to
// play (screen stream -> owner) and the cameras to pin, in byte order, each
// once, at most kMostPins.
struct StreamTargets {
    static constexpr std::size_t kMostPins = 8;
    std::map<std::string, std::string> screens;
    std::vector<std::string> pins;
};
StreamTargets chooseTargets(const std::vector<MtsLink::Participant>& participants,
                            const std::map<std::string, int>& wanted);
// Whose picture a slot forwarding `stream` shows: the stream's owner when
// it is pinned; none else.
std::optional<MtsLink::StreamOwner> slotOwner(const std::map<std::string, MtsLink::StreamOwner>& owners,
                                              const std::vector<std::string>& pins, const std::string& stream);

// What the join reads of the replies, apart for tests.
// The event reply's session id: the first "sessions" entry's, else the first "eventSessions" entry's.
std::string eventSessionOf(const Json& reply);
// The guest login's refusal text; empty when the guest is let in (which
// still needs "isAccepted" and a user id).
std::string guestRefusal(int status, const Json& reply);

}  // namespace kvn::mtslink
