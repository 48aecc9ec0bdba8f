#pragma once
#include "sources/video_frame.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QImage;

namespace kvn {

struct InputState;
struct FrameFeed;
class AudioRing;

// What a source reports about its signal through onInfo.
struct SourceInfo {
    std::optional<double> duration;  // ms
    int width = 0;                   // 0 = not reported
    int height = 0;                  // 0 keeps the old height
    double fps = 0;                  // 0 = not reported
    std::optional<bool> interlaced;
    std::optional<bool> hasAudio;
    std::optional<std::string> error;
    bool clearError = false;
    // It plays no more until asked again (a file that did not open).
    bool stopped = false;
    std::optional<int> audioChannels;
};

// Link figures of a network source; negative = unknown.
struct SourceTiming {
    double durationMs = 0;  // since the link was established
    std::int64_t bytes = 0;
    double mbps = -1;
    double lossPct = -1;
    double rttMs = -1;
};

// Fill and key pairing figures of a capture card input.
struct SourceStatus {
    std::string keyFrom;
    std::string state;
    std::string clock;  // "hardware" or "host"
    std::int64_t pairs = 0;
    std::int64_t fillDropped = 0;
    std::int64_t keyDropped = 0;
    std::int64_t withoutKey = 0;
    double skewMeanMs = 0;
    double skewMaxMs = 0;
    bool keyAlive = false;
};

// The items of a source: one picture file per item or, when that list is
// empty, a document whose pages are the items.
struct ItemList {
    QStringList itemFiles;
    QString document;
};

// A picture size and rate a source asked its sender for.
struct AskedFormat {
    int width = 0;
    int height = 0;
    double fps = 0;
};

// Called by deliver() on the producer's thread for each picture of the
// genlock input; installed once by the engine before any source exists.
using GenlockHook = void (*)(const std::string& inputKey);
void setGenlockHook(GenlockHook hook);

// The running object behind one input. Producers call deliver() from any
// thread; everything else is driven by the engine on the GUI thread.
// Classes that also need QObject derive from QObject first.
class Source {
public:
    explicit Source(const InputState& input);
    virtual ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    std::string id;    // key of the input
    std::string type;  // input type name
    std::function<void(const SourceInfo&)> onInfo;
    std::function<void()> onCompleted;
    std::function<void(int)> onIndex;
    std::atomic<bool> paused{false};
    std::atomic<bool> genlock{false};
    std::atomic<bool> queued{false};
    // GUI thread, set before each tick: how long after its frame was due the
    // tick runs (the frame timer fires late on a busy machine; below zero
    // when it fires early), so that a source picks the picture of the
    // frame's own moment.
    std::int64_t tickLateUs = 0;
    std::shared_ptr<FrameFeed> feed;
    std::atomic<std::int64_t> lastArrivalUs{0};
    std::atomic<double> avgIntervalMs{0};
    std::atomic<double> jitterMs{0};
    std::atomic<int> intervals{0};
    std::shared_ptr<AudioRing> audio;  // read and replaced atomically

    virtual std::int64_t sourceDropped();
    virtual std::int64_t rendererDropped();
    virtual bool timingInfo(SourceTiming& out);
    virtual bool statusDetail(SourceStatus& out);
    virtual void resetStats();
    virtual void play();
    virtual void pause();
    virtual void restart();
    virtual void seek(double ms);
    virtual void setLoop(bool loop);
    virtual void setRate(double rate);
    virtual double position();
    virtual double duration();
    virtual bool isPlaying();
    virtual bool isLive();
    // What the source asked its sender to send (a call asks its guest for a
    // size and rate); none when it asks nothing, so that the production's
    // format is what its pictures are measured against. GUI thread.
    virtual std::optional<AskedFormat> askedFormat();
    virtual void selectIndex(int index);
    virtual int itemCount();
    virtual ItemList items();
    virtual void start();
    virtual void tick(double nowMs, const InputState& input);
    virtual void apply(const InputState& input);
    // True when the source may be destroyed on another thread than the GUI
    // thread (it owns no Qt object): the engine then ends it aside, so that
    // a reader stuck in an open never holds the GUI thread.
    virtual bool endsOffGuiThread() const { return false; }

    // Any thread. An empty pointer means "no picture": the input shows
    // nothing, and it counts neither as an arrival nor as a genlock picture.
    void deliver(FramePtr frame);
    void deliverImage(const QImage& image);

    void noteArrival();
    void noteArrivalAt(std::int64_t nowUs);
    double measuredRate() const;
    double measuredRateAt(std::int64_t nowUs) const;

    // Gives the source a ring of `channels` (limited to 1..64) unless it
    // already has one with that many; a replaced ring lives on with its
    // last holder.
    void ensureAudioRing(int channels, std::size_t frames);

    // Microseconds on the steady clock, the time base of the arrival figures.
    static std::int64_t steadyUs();

protected:
    // Reports through onInfo when one is installed.
    void report(const SourceInfo& info);
};

}  // namespace kvn
