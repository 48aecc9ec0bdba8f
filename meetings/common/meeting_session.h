#pragma once
// What the meeting service needs of a module's session object: join,
// leave, the name and what is sent, the wanted pictures, the return feed's
// pushes, statistics, the VPN route and the roster. Each module adapts its
// own client (kvn::jitsi::Jitsi, the Telemost Goloom, the Teams and MTS
// Link clients) to it. GUI thread, except the pushes (render and sound
// threads) and the picture and sound callbacks (media threads).
#include "model/json.h"

#include <QString>
#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct AVFrame;
class QNetworkAccessManager;
class QObject;

namespace kvn::telemost {
struct Nv12Picture;
}

namespace kvn::meeting {

struct MeetingSetup;

// One other occupant of the meeting, in the session's order.
struct MeetingParticipant {
    std::string id;      // the participant's id in the session, also its camera stream's key
    std::string name;
    bool video = false;  // camera on
    bool muted = false;  // microphone off
    bool share = false;  // screen share on
    bool talking = false;      // the dominant speaker (modules that know it)
    std::string network;       // the server's rating of its connection (modules that rate)

    bool operator==(const MeetingParticipant&) const = default;
};

// The largest picture asked of one stream; modules that ask by height
// read only `height`.
struct ViewSize {
    int width = 0;
    int height = 0;
    bool operator==(const ViewSize&) const = default;
};
using WantedViews = std::map<std::string, ViewSize>;

// The answer of a join-information request: opaque to the service.
struct Way {
    std::any info;
    QString error;         // empty on success
    bool waiting = false;  // the meeting keeps guests waiting (modules with a waiting room)
};

class MeetingSession {
public:
    struct Callbacks {
        // "connected", "waiting" (a lobby), "closed" (the call ended: a loss
        // when wanted) or "unreachable" (the session's own request found
        // no way to the service, its name without an address: counted as a
        // failing join-information request); the detail says why. GUI thread.
        std::function<void(const std::string& state, const std::string& detail)> onState;
        std::function<void()> onChanged;                                                    // GUI thread: the roster
        std::function<void(const std::string& id, bool share, AVFrame* frame)> onVideo;    // receiver threads
        std::function<void(const std::string& id, const float* samples, size_t frames)> onAudio;  // one participant
        std::function<void(const float* samples, size_t frames)> onMix;                    // the meeting's mix
    };

    virtual ~MeetingSession() = default;

    // Asks for the join information of the setup's link; `done` runs once
    // on `context`'s thread, never after it is gone.
    virtual void requestWay(QNetworkAccessManager& network, const MeetingSetup& setup, QObject* context,
                            std::function<void(const Way& way)> done) = 0;
    virtual void join(const Way& way, const std::string& name, bool sendVideo, bool sendAudio) = 0;
    virtual void leave() = 0;
    virtual void setName(const std::string& name) = 0;
    virtual void setVideoRate(int kbps, int fps) = 0;
    virtual void setSending(bool video, bool audio) = 0;
    virtual void setWantedViews(const WantedViews& wanted) = 0;
    // Render thread: the picture's buffer goes to the sender; `picture` may
    // take back a spent one to fill next.
    virtual void pushReturnVideo(telemost::Nv12Picture& picture) = 0;
    virtual void pushReturnAudio(const float* samples, size_t frames) = 0;  // sound thread
    virtual Json mediaStats() const = 0;
    // Keep the media off a VPN default route (read at the join).
    virtual void setDirect(bool direct) = 0;
    virtual bool direct() const = 0;
    // A physical adapter's address was found for the media.
    virtual bool hasBindAddress() const = 0;
    virtual std::vector<MeetingParticipant> roster() const = 0;
    // The server's rating of the program's own connection (modules that rate).
    virtual QString networkRating() const { return {}; }
};

}  // namespace kvn::meeting
