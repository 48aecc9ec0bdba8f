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
// Receive thread: opening the runtime and making the receiver (a file and
// a library's set-up, kept off the GUI thread), recvLoop, onVideo, onAudio.
// The receiver's handle is published under the source's mutex; the GUI
// thread's calls take a copy under it.
#include "devices/netvideo/ndi_runtime.h"
#include "devices/netvideo/stereo_audio.h"
#include "sources/source.h"

#include <atomic>
#include <memory>
#include <mutex>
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

    // Shows the first status picture; creates no receiver. `runtime` is the
    // process's NDI runtime unless a test gives another.
    explicit NdiSource(const InputState& input, Runtime runtime = nullptr);
    ~NdiSource() override;

    // Starts the receive thread, which makes the receiver or shows why not.
    void start() override;
    bool isLive() override { return true; }
    bool isPlaying() override { return true; }
    bool endsOffGuiThread() const override { return true; }

    void setTally(bool program, bool preview);
    // True when the runtime took the text.
    bool sendMetadata(const std::string& text);
    // True for a PTZ command of the table when the source supports PTZ
    // (whether or not the runtime has the entry point it needs).
    bool ptz(const std::string& name, double speed);

    // The receive thread's steps, public for the tests: each owns the
    // release of its frame.
    void onVideo(const ndi::video_frame_v2_t& frame);
    void onAudio(const ndi::audio_frame_v3_t& frame);

private:
    void recvLoop();
    // Receive thread: the runtime and the receiver; false (with the reason
    // shown and reported) when there is none.
    bool connect();
    std::shared_ptr<Handle> handle();
    void showPlaceholder(const QString& message);
    void fail(const std::string& error);

    const std::string sourceName_;
    const bool lowBandwidth_;
    const bool audioOnly_;
    const Runtime runtime_;
    std::mutex mutex_;  // handle_ and lastTally_
    std::shared_ptr<Handle> handle_;  // written by the receive thread only
    int lastTally_ = -1;  // bit 0 program, bit 1 preview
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
