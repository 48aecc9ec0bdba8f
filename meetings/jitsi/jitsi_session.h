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
#include "meetings/jitsi/link_resolution.h"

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

struct AVFrame;

namespace kvn::telemost {
class MediaClock;
class PlayoutMixer;
}

namespace kvn::jitsi {

class Xmpp;
struct Xml;

// One other occupant of the room.
struct Participant {
    std::string endpoint;  // its room nickname, also its endpoint id at the bridge
    std::string name;      // its nick element, else the endpoint
    bool audio = false;    // "<endpoint>-a0" announced and not muted
    bool video = false;    // a camera source announced and not muted
    bool share = false;    // a screen-share source announced and not muted
    bool talking = false;  // the dominant speaker when its presence was last handled

    bool operator==(const Participant&) const = default;
};

// The state of the media connection as its library reports it.
enum class MediaState { New, Connecting, Connected, Disconnected, Failed, Closed };

class Jitsi : public QObject {
public:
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
    // The remote pictures wanted and the largest height asked of each.
    void setWantedViews(const std::map<std::string, int>& wanted);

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
    bool direct = true;        // keep media off a VPN default route (read at the media start)
    std::string bindAddress;   // the local address the media binds to; empty for none

    // Handles one stanza the XMPP client passed on (pings, service
    // discovery, Jingle, room presence); public for tests.
    void handleStanza(const Xml& stanza);

private:
    void requestConference();
    void onConference(const Xml& reply);
    void sendPresence();
    void handlePresence(const Xml& presence);
    void onJingle(const Xml& iq, const Xml& jingle);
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
    int videoKbps_ = 1500;
    int videoFps_ = 30;
    std::shared_ptr<telemost::MediaClock> clock_;
};

// `n` lower-case hexadecimal digits, each bits 28 to 31 of a 64-bit draw
// from the system's random generator.
QString randomHex(int n);

}  // namespace kvn::jitsi
