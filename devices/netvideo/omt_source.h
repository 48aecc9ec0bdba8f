#pragma once
// The source of an "OMT" input: one OMT source received by name through the
// library (omt_lib.h) on a receive thread of its own. Pictures are copied
// into pooled pictures (omt_video.h); sound goes to the input's ring as 48
// kHz stereo; the format is reported when it changes; tally and the preview
// stream go back to the source. Until the first picture, and whenever no
// receiver can run, a status picture says why.
//
// GUI thread: construction, start, setTally, setPreview, the statistics and
// the destructor (which the engine runs aside: it joins the receive thread).
// Receive thread: the status pictures (the first text drawn loads fonts),
// opening the library and making the receiver (a file and a
// library's set-up, kept off the GUI thread), recvLoop, onVideo, onAudio,
// and telling the library the tally and the preview flag (receiver_calls.h)
// at the next turn of the receive loop, so a source that stops reading
// never holds up the GUI thread. The library's statistics are read there
// too, each turn, and published for the GUI thread.
#include "devices/netvideo/omt_runtime.h"
#include "devices/netvideo/receiver_calls.h"
#include "devices/netvideo/stereo_audio.h"
#include "sources/source.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kvn {

namespace omt {
struct Lib;
}

class OmtSource : public Source {
public:
    // The library's table, or null with the reason in *error.
    using Library = const omt::Lib* (*)(std::string* error);

    // Creates no receiver and draws nothing. `library` is the
    // process's OMT library unless a test gives another.
    explicit OmtSource(const InputState& input, Library library = nullptr);
    ~OmtSource() override;

    // Starts the receive thread, which shows the first status picture, then
    // makes the receiver or shows why not.
    void start() override;
    bool isLive() override { return true; }
    bool isPlaying() override { return true; }
    bool endsOffGuiThread() const override { return true; }
    // The library's count of dropped frames, as the receive thread last read
    // it; -1 without a receiver or the statistics entry point.
    std::int64_t sourceDropped() override;
    // The connected time and the bytes received (as last read); false
    // without a receiver or the statistics entry point.
    bool timingInfo(SourceTiming& out) override;

    // Either thread, returning at once; the receive thread tells the
    // library the latest value, once, and a value set before the receiver
    // exists when it is made.
    void setTally(bool program, bool preview);
    // Receive the sender's low-bandwidth preview stream (or not).
    void setPreview(bool on);

    const std::string& sourceName() const { return sourceName_; }

    // The receive thread's steps, public for the tests.
    void onVideo(const omt::MediaFrame& frame);
    void onAudio(const omt::MediaFrame& frame);

private:
    void recvLoop();
    // Receive thread: the library and the receiver; false (with the reason
    // shown and reported) when there is none.
    bool connect();
    void showPlaceholder(const QString& message);
    void fail(const std::string& error);
    // Receive thread, each turn: the tally and flags that changed since the
    // last, and the statistics.
    void serveTurn();

    const std::string sourceName_;
    const int suggestedQuality_;
    const Library library_;
    // The receive thread's, then the destructor's (after joining it):
    const omt::Lib* lib_ = nullptr;
    omt::receive_t* receiver_ = nullptr;
    ToldValue tally_;     // bit 0 programme, bit 1 preview
    ToldValue flags_{0};  // omt::kReceivePreview or 0; a new receiver has none
    // Published by the receive thread each turn; -1 until there are any.
    std::atomic<std::int64_t> startUs_{0};
    std::atomic<std::int64_t> dropped_{-1};
    std::atomic<std::int64_t> bytes_{-1};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Receive thread only:
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    double lastFps_ = 0;
    bool audioSeen_ = false;
    StereoResampler resampler_;
    std::vector<float> interleaved_;
    std::vector<float> resampled_;
};

}  // namespace kvn
