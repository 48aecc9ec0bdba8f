#pragma once
// One WebRTC connection of a call: with a guest who joined an input of
// this host (open: the guest's offer answered) or, calling out, with
// another host (offer). It owns the peer connection, at most one H.264
// video track and one Opus audio track with their handler chains, the
// control data channel, and four threads: video decode and presentation,
// the return video encoder and the return audio.
//
// Threads: made and driven by the call service's worker (open, offer,
// close) and the GUI thread (settings, control messages); library
// callbacks run on the layer's thread and hold only a weak reference, so
// none runs once the session is gone. close() joins the workers: never
// from one of them or from a library callback.
#include "meetings/call/call_net.h"
#include "meetings/call/media_counters.h"
#include "meetings/call/media_settings.h"
#include "meetings/call/return_picture.h"
#include "meetings/media/picture_encoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvn {
struct AudioTap;
}

namespace kvn::rtc {
class DataChannel;
struct Message;
class PeerConnection;
class Track;
}  // namespace kvn::rtc

namespace kvn::telemost {
class AudioReceiver;
class SendFeedback;
}

namespace kvn::call {

class NackRequester;
class VideoReceiver;

struct SessionCallbacks {
    std::function<void()> onGathered;                  // local ICE gathering complete
    std::function<void(int state)> onState;            // 1 connected, 0 disconnected, -1 failed or closed
    std::function<void(std::string text)> onControl;   // a text message on the control channel
    std::function<void(int width, int height)> onVideoSize;  // the received picture size changed
};

// The settings message of a call: what this side asks the peer to send
// ("video") and the bit rate it sends back ("returnKbps"), keys sorted.
std::string settingsJson(const MediaSpec& wanted);

// The call port may be used for ICE: bound once on IPv4 and IPv6 (a port
// taken by another program is refused with a warning); the last port that
// passed is remembered. Any thread.
bool probeCallPort(int port);
void forgetCallPort();

class Session : public std::enable_shared_from_this<Session> {
public:
    static std::shared_ptr<Session> create(std::string inputKey, std::uint64_t connectionId, MediaSpec settings,
                                           SessionCallbacks callbacks, CallNet net);
    ~Session();  // close()
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Answers the peer's offer (throws std::runtime_error with the reason).
    void open(const std::string& offerSdp);
    // Offers a call (client side).
    void offer();
    // The current local description; empty before there is one or once closed.
    std::string localDescription() const;
    // Client side: the peer's answer; "The call was closed" once closed.
    void setRemoteAnswer(const std::string& answerSdp);
    // The return audio's mix-minus tap.
    void setReturnAudio(std::shared_ptr<AudioTap> tap);
    MediaSpec settings() const;
    // New settings; the peer hears of a change of what it is asked to send
    // or of the return bit rate, and a new guest bit rate is asked of its sender.
    void updateSettings(const MediaSpec& wanted);
    // The text on the control channel when it is open.
    bool sendControl(const std::string& text);
    void watchControl(std::shared_ptr<rtc::DataChannel> channel, bool answerer);
    // Idempotent; joins the workers.
    void close();

    const std::string& inputKey() const { return inputKey_; }
    std::uint64_t connectionId() const { return connectionId_; }
    bool usesFixedPort() const { return usesFixedPort_; }
    bool closed() const { return closed_.load(); }
    const MediaCounters& counters() const { return counters_; }
    // The received sound's recent peak, linear.
    float audioPeak() const { return audioPeak_.load(); }
    // The one-line statistics the call log carries at hang-up.
    std::string statsLine() const;
    // The peer asked for a key frame: the return encoder makes one.
    void onPictureLossIndication();
    // Render thread: the newest return picture for the encoder (one not yet
    // taken is replaced); never waits for the encoder.
    // The picture's buffer goes into the slot and `picture` takes back the
    // slot's former one to fill next: no copy, no allocation.
    void pushReturnPicture(ReturnPicture& picture);
    // The return encoder's name ("" until one opened).
    std::string encoderName() const;

private:
    Session(std::string inputKey, std::uint64_t connectionId, MediaSpec settings, SessionCallbacks callbacks,
            CallNet net);

    // Copies taken under the connection mutex.
    std::shared_ptr<rtc::PeerConnection> connection() const;
    std::shared_ptr<rtc::Track> videoTrack() const;
    void createPc();
    void acceptTrack(const std::shared_ptr<rtc::Track>& track);
    void setupVideo(const std::shared_ptr<rtc::Track>& track);
    void setupAudio(const std::shared_ptr<rtc::Track>& track);
    void startWorkers();
    void onVideoTrackOpen();
    void onAudioPacket(const std::shared_ptr<rtc::Message>& packet);
    bool requestKeyframe(bool force);
    bool sendKeyframeRequest();
    void returnVideoLoop();
    telemost::PictureEncoder::Events encoderEvents();
    void returnAudioLoop();

    const std::string inputKey_;
    const std::uint64_t connectionId_;
    const SessionCallbacks callbacks_;
    const CallNet net_;
    bool usesFixedPort_ = false;

    mutable std::mutex settingsMutex_;
    MediaSpec settings_;
    std::string encoderName_;

    mutable std::mutex connectionMutex_;
    std::shared_ptr<rtc::PeerConnection> pc_;
    std::shared_ptr<rtc::Track> videoTrack_;
    std::shared_ptr<rtc::Track> audioTrack_;
    std::shared_ptr<rtc::DataChannel> control_;
    std::shared_ptr<NackRequester> nackRequester_;
    std::shared_ptr<telemost::SendFeedback> sendFeedback_;
    std::shared_ptr<AudioTap> returnTap_;
    std::atomic<bool> tapChanged_{false};

    int videoPayloadType_ = -1;
    int audioPayloadType_ = -1;
    bool sendVideo_ = false;
    bool sendAudio_ = false;
    bool remoteVideoNotH264_ = false;
    const std::uint32_t videoSsrc_;
    const std::uint32_t audioSsrc_;

    std::atomic<bool> closed_{false};
    std::atomic<bool> gathered_{false};
    std::atomic<bool> closeStarted_{false};
    std::atomic<bool> forceKeyFrame_{true};

    MediaCounters counters_;
    std::unique_ptr<VideoReceiver> video_;  // the decode and presentation threads' state
    std::shared_ptr<telemost::AudioReceiver> audio_;  // made by setupAudio, stopped by close
    std::atomic<float> audioPeak_{0.0f};

    std::mutex encoderMutex_;
    std::condition_variable encoderReady_;
    ReturnPicture returnSlot_;  // under encoderMutex_
    bool returnPending_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace kvn::call
