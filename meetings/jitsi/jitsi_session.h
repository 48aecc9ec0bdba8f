#pragma once
// The program's presence in one Jitsi Meet or Kontur Talk conference. The
// meeting service makes one and reuses it for every attempt: join starts
// an attempt from resolved join information (XMPP login, the focus's
// conference, the room presence), leave ends it; every fatal condition goes
// through fail(), which leaves and reports "closed" with one user-facing
// sentence. The state word is "idle", "connecting", "connected" or
// "closed".
//
// GUI thread. Work that arrives on other threads reaches it through the
// guarded posts: each carries the attempt's generation and is dropped when
// the attempt changed or the object is gone. The picture and sound
// callbacks run on media threads, without a lock of this object held.
#include "meetings/jitsi/focus_offer.h"
#include "meetings/jitsi/jingle_sdp.h"
#include "meetings/jitsi/link_resolution.h"
#include "meetings/jitsi/participant.h"
#include "meetings/media/media_forward.h"
#include "meetings/media/send_format.h"
#include "meetings/media/sender_pair.h"
#include "meetings/media/payload_map.h"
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

namespace kvn::jitsi {

using RtcpPump = telemost::RtcpPump;
struct MediaRoutes;
class Xmpp;
struct Xml;

// The state of the media connection as its library reports it.
enum class MediaState { New, Connecting, Connected, Disconnected, Failed, Closed };

class Jitsi : public QObject {
public:
    // The connection-wide media handler (demux.h).
    class Demux;
    // Any thread: one RTCP packet for the pump to send with the next
    // incoming batch; dropped when 400 are waiting. The Teams client uses
    // the same pump.
    static void queueRtcp(const std::shared_ptr<RtcpPump>& pump, std::vector<std::uint8_t> packet);

    struct Callbacks {
        std::function<void(const std::string& state, const std::string& detail)> onState;  // GUI thread
        std::function<void()> onParticipants;                                                // GUI thread
        std::function<void(const std::string& endpoint, bool screenShare, AVFrame* frame)> onVideo;
        std::function<void(const std::string& endpoint, const float* samples, size_t count)> onAudio;
        std::function<void(const float* samples, size_t count)> onMix;
    };

    // The join watchdog checks every 3 s on `clock` (the steady clock unless
    // a test steps one itself).
    Jitsi(Callbacks callbacks, QObject* parent, std::shared_ptr<telemost::MediaClock> clock = nullptr);
    ~Jitsi() override;

    // A new attempt; the previous one is left first. An empty name joins as "Kavren".
    void join(const JoinInfo& info, const std::string& displayName, bool sendVideo, bool sendAudio);
    // Ends the attempt (the unavailable presence when in the room); state "idle", no report.
    void leave();
    // A new display name, announced while in the room; empty or unchanged: nothing.
    void setName(const std::string& name);
    // What the program sends; announced while in the room; unchanged: nothing.
    void setSending(bool sendVideo, bool sendAudio);
    // The failure funnel: once per attempt, then "closed" with the reason.
    void fail(const std::string& reason);

    // The return picture's rate, kept for the video sender.
    void setVideoRate(int kbps, int fps);
    // The remote pictures wanted and the largest height asked of each
    // (key: the endpoint for its camera, "<endpoint>#share" for its
    // screen share). The same map again: nothing.
    void setWantedViews(const std::map<std::string, int>& wanted);
    // The return feed, to the senders while a media session runs (render
    // and sound threads).
    void pushReturnVideo(telemost::Nv12Picture& picture);
    void pushReturnAudio(const float* samples, size_t frames);

    // Receivers made per session at most; signalling naming more is
    // ignored past them, with one warning.
    static constexpr std::size_t kMaxReceivers = 256;

    // Any thread: the media connection's state, handled on the GUI thread
    // when the attempt is still the current one.
    void postMediaState(MediaState state);
    // The join watchdog's tick (every 3 s): an attempt still connecting
    // more than 30 s after it began fails.
    void onWatchdog();

    const std::string& state() const { return state_; }
    const QString& nick() const { return nick_; }
    const QString& roomJid() const { return roomJid_; }
    QString jid() const;
    const std::vector<Participant>& participants() const { return participants_; }
    const std::map<std::string, bool>& sourceTypes() const { return sourceTypes_; }
    const JoinInfo& info() const { return info_; }
    bool hasMedia() const { return pc_ != nullptr; }
    const std::string& sid() const { return sid_; }
    // The media snapshot of the state document's "media".
    Json mediaStats() const;
    // One video stream as the source map holds it.
    struct VideoRoute {
        std::string owner;
        bool desktop = false;
        bool active = false;
        std::uint64_t generation = 0;
        bool operator==(const VideoRoute&) const = default;
    };
    // Receivers made so far (video, audio), and one video stream's route
    // (empty owner and generation 0 when unknown).
    std::pair<std::size_t, std::size_t> receiverCount() const;
    VideoRoute videoRoute(std::uint32_t ssrc) const;
    std::string audioOwner(std::uint32_t ssrc) const;
    MediaRoutes& routes() { return *routes_; }
    bool direct = true;        // keep media off a VPN default route (read at the media start)
    std::string bindAddress;   // the local address the media binds to; empty for none

    // Handles one stanza the XMPP client passed on (pings, service
    // discovery, Jingle, room presence); public for tests.
    void handleStanza(const Xml& stanza);
    // Any thread: one text message of the bridge channel; only a JSON
    // object (nesting capped) reaches the GUI thread. Public for tests.
    void postBridgeMessage(const std::string& text);
    // The compact JSON the bridge channel carries (keys ascending, invalid
    // UTF-8 replaced). When `sentBridge` is set, every message built for
    // the channel is kept there, open or not (tests).
    static std::string bridgeText(const Json& message);
    std::vector<std::string>* sentBridge = nullptr;

private:
    void requestConference();
    void onConference(const Xml& reply);
    void sendPresence();
    void handlePresence(const Xml& presence);
    void onJingle(const Xml& iq, const Xml& jingle);
    bool fromFocus(const QString& from) const;
    void declineOffer(const Xml& iq, const Xml& jingle);
    void startSession(const Xml& jingle);
    void openMedia(const Xml& jingle, FocusOffer offer, const std::string& probe);
    void onLocalTrack(const std::shared_ptr<rtc::Track>& track, const std::string& nick, int opus, int vp8);
    void postLocalDescription(std::string sdp);
    void sendAccept(const std::string& sdp);
    void onAcceptReply(const Xml& reply);
    void postBridgeOpen();
    void onBridgeOpen();
    void onBridgeMessage(const Json& message);
    void sendBridge(const Json& message);
    void applySources(const Xml& jingle, bool add);
    void mapAudio(std::uint32_t ssrc, const std::string& owner);
    void mapVideo(std::uint32_t ssrc, std::uint32_t rtx, const std::string& owner, bool desktop,
                  const std::string& sourceName);
    void updateStreams();
    void applySourceTypes();
    bool isDesktopSource(const std::string& name, bool fallback) const;
    void onVideoDecoded(std::uint32_t ssrc, std::uint64_t generation, AVFrame* frame);
    void onAudioDecoded(std::uint32_t ssrc, const float* samples, size_t frames);
    bool receiverRoom(bool video);
    void sendConstraints();
    void onMediaState(MediaState state);
    void onConnectionLost(const QString& reason);
    void rosterChanged();
    void stopMedia();
    // Runs `work` on the GUI thread later when this object and the
    // attempt it was posted for are still there.
    void postGuarded(std::function<void()> work);

    Callbacks callbacks_;
    Xmpp* xmpp_ = nullptr;
    QTimer watchdog_;
    std::string state_ = "idle";
    JoinInfo info_;
    QString roomJid_;
    QString focusJid_;
    QString nick_;
    std::string displayName_;
    bool sendVideo_ = false;
    bool sendAudio_ = false;
    std::atomic<std::uint64_t> generation_{0};
    std::int64_t connectingSince_ = 0;
    std::vector<Participant> participants_;
    std::string dominantSpeaker_;
    std::map<std::string, bool> sourceTypes_;
    std::unique_ptr<telemost::PlayoutMixer> mixer_;
    std::map<std::string, int> wantedViews_;
    telemost::SendFormat videoFormat_;

    // The media session (jitsi_media.cpp): the focus's offer, the
    // connection and what hangs on it.
    std::string sid_;
    QString initiator_;
    std::vector<Content> offerContents_;
    telemost::PayloadMap audioPayloads_;
    telemost::PayloadMap videoPayloads_;
    bool starting_ = false;  // waiting for the route probe before the connection is made
    std::vector<std::pair<Xml, bool>> pendingSources_;  // source changes that came while starting
    std::shared_ptr<rtc::PeerConnection> pc_;
    std::shared_ptr<Demux> demux_;
    std::shared_ptr<rtc::DataChannel> bridgeChannel_;
    telemost::SenderPair<std::unique_ptr<telemost::VideoSender>, std::unique_ptr<telemost::AudioSender>> senders_;

    // The source map (source_map.cpp), under routes_->mediaMutex.
    struct VideoEntry {
        std::string owner;  // endpoint; empty: nobody's (removed or unknown)
        std::string sourceName;
        bool desktop = false;
        bool active = false;
        std::uint64_t generation = 0;  // 0: to be handed a new one
        std::uint32_t rtx = 0;
    };
    std::unique_ptr<MediaRoutes> routes_;
    std::map<std::uint32_t, VideoEntry> videoEntries_;
    std::map<std::uint32_t, std::string> audioOwners_;
    std::uint64_t streamCounter_ = 0;
    bool capWarned_ = false;
    std::shared_ptr<telemost::MediaClock> clock_;
};

// `n` lower-case hexadecimal digits, each bits 28 to 31 of a 64-bit draw
// from the system's random generator.
QString randomHex(int n);

}  // namespace kvn::jitsi
