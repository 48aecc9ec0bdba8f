#pragma once
// The source of an "NDI" input: one NDI source received by name through the
// runtime (ndi_lib.h) on a receive thread of its own. Pictures are handed on
// without a copy where their layout allows (ndi_video.h), each keeping the
// receiver alive until its last user lets go; sound goes to the input's ring
// as 48 kHz stereo; the signal (size, rate, interlacing, sound) is reported
// when it changes; tally, metadata and PTZ go back to the source. Until the
// first picture, and whenever no receiver can run, a status picture says why.
//
// GUI thread: construction, start, setTally, sendMetadata, ptz and the
// destructor (which the engine runs aside: it joins the receive thread).
// Receive thread: the status pictures (the first text drawn loads fonts),
// opening the runtime and making the receiver (a file and
// a library's set-up, kept off the GUI thread), recvLoop, onVideo, onAudio,
// and every call into the receiver: the GUI thread's tally, metadata and
// PTZ wait in receiver_calls.h's queue for the next turn of the receive
// loop (at most its capture time-out away), so a source that stops reading
// never holds up the GUI thread. What those calls answer at once (a
// receiver, a connection, PTZ support) the receive thread publishes each
// turn.
#include "devices/netvideo/ndi_runtime.h"
#include "devices/netvideo/receiver_calls.h"
#include "devices/netvideo/stereo_audio.h"
#include "sources/source.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kvn {

namespace ndi {
struct Lib;
}

class NdiSource : public Source {
public:
    // The runtime's table, or null with the reason in *error.
    using Runtime = const ndi::Lib* (*)(std::string* error);

    // The receiver, shared by the source and by every picture that wraps one
    // of its buffers; the last holder destroys it.
    struct Handle {
        const ndi::Lib* lib = nullptr;
        ndi::recv_instance_t instance = nullptr;
        Handle(const ndi::Lib* table, ndi::recv_instance_t receiver) : lib(table), instance(receiver) {}
        ~Handle();
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
    };

    // Creates no receiver and draws nothing. `runtime` is the
    // process's NDI runtime unless a test gives another.
    explicit NdiSource(const InputState& input, Runtime runtime = nullptr);
    ~NdiSource() override;

    // Starts the receive thread, which shows the first status picture, then
    // makes the receiver or shows why not.
    void start() override;
    bool isLive() override { return true; }
    bool isPlaying() override { return true; }
    bool endsOffGuiThread() const override { return true; }

    // Each returns at once; the receive thread makes the runtime's call.
    // A tally told twice reaches the runtime once; one told before the
    // receiver exists is told when it is made.
    void setTally(bool program, bool preview);
    // What became of a metadata text or a PTZ command.
    enum class Sent {
        Queued,    // on its way
        Declined,  // nothing sent: see each call
        HeldUp,    // the queue is full: the source stopped taking what is sent
    };
    // Declined without a receiver connected to its source, or with a
    // runtime that lacks the metadata entry point.
    Sent sendMetadata(const std::string& text);
    // Queued for a PTZ command of the table when the connected source
    // supports PTZ (whether or not the runtime has the entry point it
    // needs); Declined otherwise.
    Sent ptz(const std::string& name, double speed);

    // The receive thread's steps, public for the tests: each owns the
    // release of its frame.
    void onVideo(const ndi::video_frame_v2_t& frame);
    void onAudio(const ndi::audio_frame_v3_t& frame);

private:
    void recvLoop();
    // Receive thread: the runtime and the receiver; false (with the reason
    // shown and reported) when there is none.
    bool connect();
    // Receive thread, each turn: the waiting calls, then what the GUI
    // thread's calls answer from.
    void serveCalls();
    void showPlaceholder(const QString& message);
    void fail(const std::string& error);

    const std::string sourceName_;
    const bool lowBandwidth_;
    const bool audioOnly_;
    const Runtime runtime_;
    std::shared_ptr<Handle> handle_;  // the receive thread's, then the destructor's
    ReceiverCalls calls_;
    ToldValue tally_;  // bit 0 program, bit 1 preview
    // Published by the receive thread each turn:
    std::atomic<bool> metadataEntry_{false};  // a receiver whose runtime sends metadata
    std::atomic<int> connections_{0};
    std::atomic<bool> ptzSupported_{false};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Receive thread only:
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    double lastFps_ = 0;
    bool audioSeen_ = false;
    bool lastInterlaced_ = false;
    StereoResampler resampler_;
    std::vector<float> interleaved_;
    std::vector<float> resampled_;
};

}  // namespace kvn
