#pragma once
// The meeting service: the one Zoom meeting the program is in. It owns the
// plug-in process (kvnzoom.exe, started with a new pipe per start), the pipe
// to it, the session from join to leave with failure and retry, the
// meeting's participants, chat and languages, and the status the windows
// and the "zoom" route show.
//
// GUI thread, except where a function says otherwise. The pipe reader
// thread (readerLoop) and the process's signals reach the service only by
// queued calls that carry the generation of the start they belong to; a
// call whose generation has moved on is dropped, so a plug-in the service
// stops itself never reports its own end. Stopping a plug-in never waits
// on the GUI thread: the quit message is queued on its pipe and the process
// is let go (killed after the grace time) while the program runs on.
//
// Locks: pipeMutex_ guards only the pipe pointer (senders on other threads
// take a copy under it); the pipe's own write mutex keeps frames whole; the
// picture blocks' mutex guards only their tables (the reader thread looks
// blocks up under it and copies outside it).
#include "meetings/common/retry_wait.h"
#include "meetings/zoom/input_routing.h"
#include "meetings/zoom/meeting_setup.h"
#include "meetings/zoom/participant.h"
#include "meetings/zoom/picture_blocks.h"
#include "meetings/zoom/return_feed.h"
#include "model/json.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QProcess;

namespace kvn {
class Engine;
struct AudioTap;
}

namespace kvn::zipc {
class Pipe;
}

namespace kvn::zoom {

struct ChatLine {
    std::int64_t time = 0;  // ms since 1970, UTC
    std::string from;       // empty for the service's own notes
    std::string text;
    bool mine = false;       // sent by the program
    bool isPrivate = false;  // sent to the program alone
};

// What the windows and the route read; without a service every text is
// empty, every flag false and the state "idle".
struct ServiceStatus {
    std::string pluginState;
    bool installed = false;
    bool hasSdk = false;
    bool simulatedPlugin = false;
    std::string state = "idle";
    std::string error;
    std::string meeting;
    std::string topic;
    bool host = false;
    bool permitted = false;
    bool selfMuted = false;
    std::string permissionReason;
    std::string statusText;
};

// The join authorisation of the account service.
struct JoinAuth {
    std::string jwt;       // the SDK signature the Kavren server issued for this meeting and role
    std::string zak;       // the user's ZAK
    std::string recToken;  // the meeting's local recording token; empty when not asked or refused
};
// Asks the account service for the join authorisation of a set-up; answers
// later on the GUI thread with the authorisation or an error text.
using AuthFetch = std::function<void(const MeetingSetup&, std::function<void(const JoinAuth&, const std::string&)>)>;

// How long the service waits for what; tests shorten them.
struct ServiceTimes {
    int acceptMs = 20000;  // the plug-in connects
    int authMs = 30000;    // "authed" answers "auth"
    int quitMs = 1500;     // a plug-in ends after "quit" before it is killed
    int killMs = 1000;     // ... and after the kill
    int stallMs = 2000;    // a write without progress closes the pipe
    // The wait before the n-th restart (n from 1): 2, 4, 6, 8, then 10 s.
    std::function<int(int)> retryMs = [](int n) { return meeting::retryWaitMs(n, 2000); };
};

class AudioConverters;
class ReturnSoundPass;

class Service : public QObject {
    Q_OBJECT

public:
    // `engine` fires the active speaker's triggers; none in tests that need none.
    explicit Service(ServiceTimes times = {}, Engine* engine = nullptr);
    // Stops the plug-in; here, at the end, it waits for the process (up to
    // the quit and kill times) so that none survives the program.
    ~Service() override;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // --- The session
    // Joins the meeting of the first Zoom input's set-up, or re-targets the
    // session; a join of the meeting it is in or joining does nothing.
    void join();
    // Leaves the meeting; the plug-in keeps running.
    void leave();
    // Stops any running plug-in and starts a new one.
    void startHelper();
    // The join authorisation, then "auth".
    void startJoin();
    // "sound" and "join".
    void sendJoin();
    // Stops the plug-in process (never waits for it).
    void quit();
    // Ends the session with `text`; keeps the process.
    void fail(const std::string& text);
    // The plug-in is lost: stopped, and restarted later while wanted.
    void pluginFailed(const std::string& text);
    // A changed set-up of the same meeting, applied to the running session.
    void applySetup(const MeetingSetup& setup);
    // Probes the plug-in again (installed, SDK, pluginState).
    void refreshPlugin();
    // Routes the meeting's participants to the Zoom inputs: one pass over
    // every Zoom input (input_routing.cpp).
    void refreshInputs();
    // The name of the participant routed to the input; empty for none.
    std::string routedParticipant(const std::string& inputKey) const;
    // The input's route; null before its first pass.
    const InputRoute* routeOf(const std::string& inputKey) const;
    // Any thread: the message on the current pipe; dropped without a pipe.
    void send(const Json& message);

    // --- What the plug-in says (GUI thread)
    void onMessage(const Json& message);
    void note(const std::string& text);
    void addChatLine(ChatLine line);
    void setActiveSpeaker(std::int32_t id);
    void setSelfMute(bool on);

    // --- Media (meeting_media.cpp)
    // A picture block for `stream` made, announced with "shm" and kept;
    // false, with the warning "Zoom: shared memory: …", when it cannot be made.
    bool provideShm(std::uint32_t stream, std::uint64_t bytes);
    // A route's picture or sound stream ends ("unsub", "unaudio").
    void releaseVideo(InputRoute& route);
    void releaseAudio(InputRoute& route);
    // The plug-in asks for a new block for one of its picture streams.
    void provideBlockFor(std::uint32_t stream, std::uint64_t bytes);
    // Reader thread: a block mapped, a picture noticed, a sound block.
    void onMapped(const std::string& name);
    void onPictureNotice(const std::vector<std::uint8_t>& payload);
    void onAudioBlock(const std::vector<std::uint8_t>& payload, AudioConverters& converters);
    const PictureBlocks& pictureBlocks() const { return blocks_; }

    // --- The return feed (return_service.cpp): the set-up's view and a
    // mix-minus of its bus, sent back into the meeting.
    // (Re)starts picture and sound and tells the plug-in ("ret").
    void startReturnFeed();
    // Stops both; the sound thread is joined.
    void stopReturnFeed();
    // Every rendered frame: view, size, block and pipe to the render thread.
    void updateReturnFeed();
    // The size the meeting asks for ("retsize"); at most 1920 x 1080, even.
    void setReturnSize(int width, int height);
    // The return sound's tap chosen again: the bus of the set-up without
    // every Zoom input (also after every routing pass).
    void updateReturnAudio();
    // The return picture's or sound's source changed in a running meeting:
    // a source switched on or off restarts the feed, another only re-chooses
    // the sound.
    void returnSourcesChanged(const MeetingSetup& old);
    int returnWidth() const { return returnWidth_; }
    int returnHeight() const { return returnHeight_; }
    std::string returnTapSource() const { return sound_.tapName(); }
    bool returnSoundRunning() const { return sound_.running(); }
    const ReturnFeed& returnFeed() const { return *feed_; }
    // Every picture block dropped and every input told it has no streams
    // (the plug-in stopped).
    void forgetStreams();

    // --- Reading
    ServiceStatus status() const;
    std::int64_t revision() const { return revision_; }
    // One step of the revision (something the windows show changed).
    void bumpRevision() { ++revision_; }
    std::uint64_t generation() const { return generation_; }
    // The plug-in's JSON frames read and dealt with (handled, or dropped:
    // stale or not an object), for a caller waiting on what it sent. Any
    // thread.
    std::uint64_t messagesDone() const { return messagesDone_.load(); }
    void noteMessageDone() { ++messagesDone_; }
    const std::vector<Participant>& participantList() const { return participants_; }
    const std::vector<std::string>& languageList() const { return languages_; }
    const std::vector<ChatLine>& chat() const { return chat_; }
    const MeetingSetup& setup() const { return setup_; }
    std::int32_t activeSpeaker() const { return activeSpeaker_; }
    bool wanted() const { return wanted_; }
    bool ready() const { return ready_; }
    // The running plug-in's process id, 0 when none.
    long long pluginPid() const;

    // The account service's join authorisation (the account module sets it)
    // and whether a Zoom login is under way (for the status line).
    void setAuthFetch(AuthFetch fetch) { authFetch_ = std::move(fetch); }
    void setLoginBusy(std::function<bool()> busy) { loginBusy_ = std::move(busy); }
    // A pipe of the caller's in place of a started plug-in (tests), in the
    // simulated mode or not; the service reads it on a reader thread of its
    // own and treats it as its running plug-in until it stops it.
    void attachPipe(std::shared_ptr<zipc::Pipe> pipe, bool simulated = true);

    static constexpr std::size_t kMaxChatLines = 500;

private:
    struct Retired;  // a plug-in let go, until its process has ended
    void retire(std::unique_ptr<Retired> retired);
    void endRetired(int id);
    void endRetiredNow(Retired& retired, bool atExit);
    void startReader(std::shared_ptr<zipc::Pipe> pipe);
    void connectProcess(QProcess& process, std::uint64_t generation);
    void onProbed();
    void takeProbe(bool keepFailure);
    void sendAuth(const std::string& signature);
    void fireSpeakerTriggers(std::int32_t id);
    // One input's steps of a routing pass.
    void routeVideo(InputRoute& route, const Participant* participant, const std::string& kind,
                    const std::string& resolution, bool active);
    void routeAudio(InputRoute& route, const Participant* participant, const std::string& audio, bool active);
    void showCard(const std::string& key, InputRoute& route, const CardFacts& facts, bool black);
    void followTitle(const std::string& key, InputRoute& route);
    // The return sound thread's round: what waits in the tap, in blocks of
    // 20 ms on stream 0.
    void returnAudioLoop(AudioTap& tap);
    friend void readerLoop(Service& service, std::shared_ptr<zipc::Pipe> pipe, std::uint64_t generation,
                           int acceptMs);

    // onMessage's handlers, one per "t".
    void onHello(const Json& m);
    void onAuthed(const Json& m);
    void onState(const Json& m);
    void onUsers(const Json& m);
    void onSpeaker(const Json& m);
    void onPerm(const Json& m);
    void onChat(const Json& m);
    void onLangs(const Json& m);
    void onRetsize(const Json& m);
    void onNeed(const Json& m);
    void onLog(const Json& m);
    using Handler = void (Service::*)(const Json&);
    static Handler handlerFor(const std::string& type);

    const ServiceTimes times_;
    Engine* const engine_;
    // The plug-in and the session.
    std::string pluginState_;
    bool installed_ = false;
    bool hasSdk_ = false;
    bool simulatedPlugin_ = false;
    std::string state_ = "idle";
    std::string error_;
    std::string meeting_;
    std::string topic_;
    bool host_ = false;
    bool permitted_ = false;
    bool selfMuted_ = false;
    std::string permissionReason_;
    std::int64_t revision_ = 1;
    std::atomic<std::uint64_t> messagesDone_{0};
    MeetingSetup setup_;
    bool wanted_ = false;
    QTimer refreshTimer_;
    QTimer retryTimer_;
    QTimer authTimer_;
    QProcess* process_ = nullptr;  // child of the service
    mutable std::mutex pipeMutex_;
    std::shared_ptr<zipc::Pipe> pipe_;  // under pipeMutex_
    std::thread readerThread_;
    std::uint64_t generation_ = 0;
    bool ready_ = false;
    bool authed_ = false;
    bool simulateMode_ = false;
    bool attached_ = false;  // the plug-in is a pipe of the caller's (attachPipe)
    bool startAfterProbe_ = false;  // a start waits for the plug-in's probe
    std::string joinedName_;
    int retryCount_ = 0;
    std::string zak_;
    std::string recToken_;
    // Meeting data.
    std::vector<Participant> participants_;
    std::vector<std::string> languages_;
    std::vector<ChatLine> chat_;
    std::int32_t activeSpeaker_ = 0;
    // Media and routing.
    PictureBlocks blocks_;
    std::map<std::string, InputRoute> routes_;  // by input key
    std::uint32_t nextStreamId_ = 1;            // 0 is the return feed's
    // The return feed.
    int returnWidth_ = 1280;
    int returnHeight_ = 720;
    int askedWidth_ = 0;  // the meeting's "retsize"; 0: none
    int askedHeight_ = 0;
    const std::shared_ptr<const meeting::ReturnPorts> ports_;
    meeting::ReturnViewUse viewUse_;  // the view this feed asks the engine to render
    std::shared_ptr<zipc::Shm> returnShm_;
    QMetaObject::Connection frameConnection_;
    std::shared_ptr<ReturnFeed> feed_;  // also held by the compositor's frame hook
    std::unique_ptr<ReturnSoundPass> soundPass_;  // the sound thread's
    meeting::ReturnSound sound_;
    // Plug-ins let go, by id.
    std::map<int, std::unique_ptr<Retired>> retired_;
    int nextRetired_ = 0;
    AuthFetch authFetch_;
    std::function<bool()> loginBusy_;
};

// A plug-in let go: its process (until it ended, or was killed), its pipe
// (so that the queued "quit" is written) and its reader thread.
struct Service::Retired {
    QProcess* process = nullptr;
    std::shared_ptr<zipc::Pipe> pipe;
    std::thread reader;
};

// The reader thread of one plug-in: accept (acceptMs), then every frame
// until the pipe fails or is closed. JSON objects go to the GUI thread
// (onMessage), "mapped", pictures and sound are handled here.
void readerLoop(Service& service, std::shared_ptr<zipc::Pipe> pipe, std::uint64_t generation, int acceptMs);

// --- The process-wide service: made by the module's init, gone from the
// application's about-to-quit on. The free functions do nothing without it.
Service* service();
void createService(ServiceTimes times = {}, Engine* engine = nullptr);
void destroyService();

std::vector<Participant> participants();
// The participant the input's route shows; the empty participant when none.
Participant participantOf(const std::string& inputKey);
std::vector<std::string> languages();
std::vector<ChatLine> chatLines();
ServiceStatus serviceStatus();
std::int64_t serviceRevision();  // 0 without a service
void setSelfMute(bool on);
void joinMeeting();
void leaveMeeting();
void requestPermission();
void sendChat(const std::string& text);
// Quit, probe again and one revision step (before the plug-in is replaced).
void stopPlugin();

// A simulated meeting is wanted: the set-up's simulate flag or
// KVN_ZOOM_SIMULATE=1.
bool simulationWanted(const MeetingSetup& setup);

}  // namespace kvn::zoom
