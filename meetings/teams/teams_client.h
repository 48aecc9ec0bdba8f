#pragma once
// The program as an anonymous guest of one Teams meeting. The service
// makes one and reuses it for every attempt: join starts an attempt from a
// parsed link (the guest or visitor token first), leave ends it; every
// fatal condition goes through fail(), which leaves and reports "closed"
// with one user-facing sentence. Status: "idle", "connecting", "waiting",
// "connected", "closed".
//
// GUI thread, except sendAudio and sendVideo (any thread) and the picture
// and sound callbacks (media threads). Every reply handler carries the
// attempt's generation and is dropped when the attempt changed or the
// client is gone.
#include "meetings/teams/teams_link.h"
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

struct AVFrame;
class QNetworkAccessManager;
class QNetworkRequest;

namespace kvn::telemost {
class AudioSender;
class MediaClock;
class PlayoutMixer;
class VideoSender;
struct Nv12Picture;
}

namespace kvn::teams {

class Teams : public QObject {
public:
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
        bool dominant = false;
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
    // The failure funnel: once per attempt, then "closed" with the reason.
    void fail(const std::string& message);
    // A service request with the client's headers and token. Only https://
    // addresses are asked; others complete with status 0.
    void request(const QString& method, const QString& url, const Json& body, Completion done);
    // The watchdog's tick: an attempt still connecting 40 s after it began fails.
    void watchdog();

    // Any thread: the return feed, dropped while no sender exists.
    void sendAudio(const float* samples, size_t frames);
    void sendVideo(const telemost::Nv12Picture& picture);

    void setSending(bool video, bool audio);
    void setSendLimits(int kbps, int fps);
    void setWanted(const std::map<std::string, int>& heights);
    Json statusJson() const;
    std::vector<RosterEntry> participants() const;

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
    // error: the transport's text, empty when the transfer itself went well.
    using Finished = std::function<void(int status, const QByteArray& raw, const QString& error)>;
    // Sends over HTTPS only, reads at most 16 MiB, and calls `done` once
    // unless the attempt changed or the client is gone.
    void send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body, Finished done);
    void onTokenReply(int status, const QByteArray& raw, const QString& error);
    void setStatus(const std::string& status, const std::string& message);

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
    std::vector<RosterEntry> roster_;
    std::unique_ptr<telemost::PlayoutMixer> mixer_;
    std::mutex senderMutex_;
    std::shared_ptr<telemost::AudioSender> audioSender_;  // made by the call's media legs
    std::shared_ptr<telemost::VideoSender> videoSender_;
};

}  // namespace kvn::teams
