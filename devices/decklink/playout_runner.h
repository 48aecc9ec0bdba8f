#pragma once
// One running DeckLink output. Its playout thread takes the production's
// pictures (read back by itself when the frame hook asks, or handed over
// ready by the hook on the GUI thread), turns them into card frames
// (output_frames.cpp) and hands them to the card: at once in synchronous
// mode ("Lowest" latency, progressive modes), else on the card's timeline
// a small lead ahead of it, with the matching blocks of sound from an
// audio tap. The driver reports every scheduled frame back
// (ScheduledFrameCompleted): statistics, and three late frames in a row
// raise the lead. An interlaced mode at the production's field rate weaves
// two rendered pictures into one frame.
//
// Threads and locks: open, stop and view changes on the GUI thread; the
// hand-off (running, the pending picture, read-back requested, the genlock
// stamp) under the hand-off mutex and its condition variable, with the
// frame hook; the view under the view mutex; the completion map under the
// completion mutex (never held while calling the driver or the SDI hooks);
// the frame pool under the pool mutex. No lock is taken while another of
// the runner's is held. The driver's callback thread runs
// ScheduledFrameCompleted. The render thread never waits for the runner.
#include "devices/decklink/decklink_outputs.h"
#include "platform/decklink/api.h"
#include "render/capture_format.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kvn {

struct AudioTap;

namespace sdi {
struct OutputDesc;
}

namespace decklink {

class PlayoutHost;

class Runner : public IDeckLinkVideoOutputCallback {
public:
    Runner(int index, PlayoutHost& host);
    ~Runner();  // the playout thread has been joined (stop)
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // --- GUI thread (decklink_outputs.cpp) ---
    // Opens the device: mode, formats, card features, keying, timecode,
    // ancillary data, sound, the preroll; starts the playout thread.
    bool open(const OutCfg& cfg, QString* error);
    // Stops playout and releases the device.
    void stop();
    ViewKind view() const;
    void setView(ViewKind view);
    // {"timecode", "ancillary", "tenBitFrames", "needsTenBitForAncillary",
    // "hdrMetadata", "highFrameRateTimecode"} as opening left them.
    Json capabilitiesJson() const;
    // The SDI data module's description of this output.
    sdi::OutputDesc outputDesc() const;

    // --- The frame hook, under the hand-off mutex (any thread) ---
    // The picture counts as rendered at the genlock stamp (the genlock
    // input's picture arrived then, and the render followed it) when there
    // is one, else at the call.
    // Render thread: the runner reads the picture back itself.
    void requestReadBack(double genlockStamp);
    // GUI thread (the compositor renders there): a picture read back
    // already, exchanged with the runner's pending one.
    void handPicture(std::vector<std::uint8_t>& picture, double genlockStamp);

    // --- What the status texts read (no lock) ---
    int index() const { return index_; }
    const OutCfg& config() const { return cfg_; }
    const QString& deviceName() const { return deviceName_; }
    const QString& modeName() const { return modeName_; }
    const std::string& captureName() const { return captureName_; }
    int width() const { return width_; }
    int height() const { return height_; }
    CaptureFormat readBackFormat() const { return readBackFormat_; }
    bool synchronous() const { return synchronous_; }
    double frameMilliseconds() const { return frameMs_; }
    int prerollCount() const { return preroll_; }
    std::int64_t frames() const { return frames_.load(); }
    std::int64_t dropped() const { return dropped_.load(); }
    std::int64_t late() const { return late_.load(); }
    // Slots the card played its last frame again because no new picture
    // had come for them: slots left behind on the timeline, or in
    // synchronous mode frame periods that passed without a frame.
    std::int64_t repeated() const { return repeated_.load(); }
    // Of the slots of about the last ten seconds, the share (0 to 1) that
    // repeated a frame or showed one late.
    double recentTroubleShare() const { return troubleShare_.load(); }
    std::int64_t packets() const { return packets_.load(); }
    // Of the last frame handed to the card: from its picture's rendering to
    // its slot on the card's timeline (the read-back, the conversion and the
    // frames it waits there, which the output latency sets); 0 before the
    // first frame (frames() counts them).
    double renderToCardMs() const { return renderToCard_.load(); }
    // Playout-thread state, for tests that drive present() themselves.
    double targetLead() const { return targetLead_; }
    std::int64_t nextSlot() const { return nextSlot_; }
    std::int64_t nextAudioBlock() const { return nextAudioBlock_; }

    // --- Playout thread ---
    // One picture of read-back row bytes × height, rendered at `renderedAt` (host_.nowMs()).
    void present(std::vector<std::uint8_t>& picture, double renderedAt);

    // --- IDeckLinkVideoOutputCallback (the driver's thread) ---
    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override { return 1; }  // owned by the output unit
    ULONG Release() override { return 1; }
    HRESULT ScheduledFrameCompleted(IDeckLinkVideoFrame* frame, CompletionResult result) override;
    HRESULT ScheduledPlaybackHasStopped() override { return S_OK; }

    // Sample frames of audio block k at 48 kHz on the mode's timeline.
    static std::int64_t audioBlockStart(std::int64_t k, std::int64_t frameDuration, std::int64_t timeScale);
    static int audioBlockLength(std::int64_t k, std::int64_t frameDuration, std::int64_t timeScale);

private:
    void loop();
    void readBackPaired(double renderedAt);
    bool readBackOne(std::vector<std::uint8_t>& picture);
    void weaveFields(const std::vector<std::uint8_t>& held, std::vector<std::uint8_t>& picture) const;
    void presentSynchronous(IDeckLinkMutableVideoFrame* frame);
    // False when the picture is not used (too early, or left out): the frame goes back.
    bool presentScheduled(IDeckLinkMutableVideoFrame* frame, double& ahead);
    void schedule(IDeckLinkMutableVideoFrame* frame);
    void leaveOut(double ahead);
    void resetWindow();
    void scheduleAudio(bool silent);
    void skipTo(std::int64_t target, std::int64_t cardFrame);
    void fillAudio(int sampleFrames, bool silent);
    void logEvent(const char* text, double ahead);
    // After a frame went to the card: the trouble share's window moves on.
    void sampleTrouble(double nowMs);
    // The card frames (output_frames.cpp): a free pool frame, one filled
    // with black, a picture copied or converted into one, and the frame as
    // the card gets it (itself, or an HDR wrapper around it).
    Ref<IDeckLinkMutableVideoFrame> takeFrame();
    Ref<IDeckLinkMutableVideoFrame> blackFrame();
    void fillFrame(IDeckLinkMutableVideoFrame* frame, std::vector<std::uint8_t>& picture);
    Ref<IDeckLinkVideoFrame> buildFrame(IDeckLinkMutableVideoFrame* frame, std::int64_t slot);
    void releasePool();

    // Configuration, set while opening.
    const int index_;
    PlayoutHost& host_;
    OutCfg cfg_;
    QString deviceName_;
    QString modeName_;
    std::int32_t width_ = 1920;
    std::int32_t height_ = 1080;
    mutable std::mutex viewMutex_;
    ViewKind view_;  // viewMutex_
    std::string captureName_;
    CaptureFormat readBackFormat_ = CaptureFormat::Uyvy;
    DisplayMode displayMode_{};
    double modeRate_ = 25;
    bool interlaced_ = false;
    std::int64_t frameDuration_ = 1;
    std::int64_t timeScale_ = 25;
    double frameMs_ = 40;
    PixelFormat cardFormat_ = PixelFormat::Yuv8Bit;
    std::int32_t readBackRowBytes_ = 1920 * 2;
    std::int32_t cardRowBytes_ = 1920 * 2;
    bool needsTenBitForAncillary_ = false;
    bool tenBitFrames_ = false;
    bool hdrMetadata_ = false;
    bool highFrameRateTimecode_ = false;
    bool timecode_ = false;
    bool ancillary_ = false;
    bool keying_ = false;
    bool straightAlpha_ = false;
    bool synchronous_ = false;
    int preroll_ = 2;
    int statsWindow_ = 75;
    int firstFieldRow_ = 0;
    int cardChannels_ = 2;
    int tapChannels_ = 2;
    Ref<IDeckLinkOutput> output_;
    Ref<IDeckLinkKeyer> keyer_;
    std::shared_ptr<AudioTap> tap_;
    std::vector<std::int32_t> audioBlock_;
    std::vector<float> audioFloats_;
    const bool trace_;

    // Hand-off with the frame hook.
    std::mutex handOffMutex_;
    std::condition_variable wake_;
    bool running_ = false;
    std::vector<std::uint8_t> pending_;
    bool pictureReady_ = false;
    bool readBackRequested_ = false;
    double renderedAt_ = 0;  // host_.nowMs() of the pending picture's rendering
    std::atomic<bool> pairing_{false};  // read by the frame hook
    std::atomic<bool> readBackSeen_{false};  // the capture has given a picture (before: it is being set up)

    // Playout thread.
    std::int64_t nextSlot_ = 0;
    std::int64_t nextAudioBlock_ = 0;
    double targetLead_ = 1.1;
    double smallestLead_ = 1e9;
    int windowCount_ = 0;
    double playbackStartMs_ = 0;
    std::uint64_t frameSequence_ = 0;
    std::vector<std::uint8_t> held_;
    std::int64_t heldNumber_ = -10;
    bool fieldPending_ = false;
    std::vector<std::uint8_t> picture_;  // the loop's buffer
    std::vector<std::vector<std::uint8_t>> woven_;  // read-backs paired into frames, reused
    std::int64_t readBackMisses_ = 0;
    int eventCount_ = 0;
    double lastShownMs_ = 0;  // synchronous mode: when the last frame went
    // Once a second: {time, slots (frames and repeats), repeats and late frames}.
    struct TroubleSample {
        double atMs;
        std::int64_t slots;
        std::int64_t trouble;
    };
    std::deque<TroubleSample> troubleWindow_;
    std::mutex completionMutex_;
    std::map<IDeckLinkVideoFrame*, std::uint64_t> completions_;  // completionMutex_
    std::mutex poolMutex_;
    std::vector<Ref<IDeckLinkMutableVideoFrame>> pool_;  // poolMutex_
    std::thread thread_;

    // The driver's callback thread.
    int completionsSeen_ = 0;
    int lateStreak_ = 0;
    int cooldown_ = 0;
    std::atomic<bool> lateFlag_{false};

    // Statistics.
    std::atomic<std::int64_t> frames_{0};
    std::atomic<std::int64_t> dropped_{0};
    std::atomic<std::int64_t> late_{0};
    std::atomic<std::int64_t> repeated_{0};
    std::atomic<double> troubleShare_{0};
    std::atomic<std::int64_t> packets_{0};
    std::atomic<double> renderToCard_{0};
};

}  // namespace decklink
}  // namespace kvn
