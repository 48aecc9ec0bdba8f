#pragma once
// The source of a "Zoom" input and the per-input slots through which the
// meeting reaches it. The source never talks to the plug-in: the meeting
// service routes a video and an audio stream to each input key
// (bindStreams) and sets its status picture (setCard); the pipe reader
// thread hands pictures and sound to the input bound to their stream
// (pushVideo, pushAudio). A slot lives apart from the source, so the
// service can fill it before the engine has made the source and while a
// source is made again; a new source shows the slot's picture at once.
//
// Threads and locks: slotMutex() guards both maps, every slot and every
// call from a slot into its source (deliver, the ring write, the report
// callback), so no picture or sound reaches a source after its destructor
// has detached it. Lock order: slotMutex(), then the source's frame feed
// mutex inside Source::deliver. GUI thread: the source's construction,
// start and destruction, bindStreams, setCard, forgetInput and the
// counters; reader thread: pushVideo and pushAudio.
#include "meetings/common/participant_source.h"

#include <QImage>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace kvn::zoom {

class ZoomSource;

struct SourceSlot {
    ZoomSource* source = nullptr;  // the input's running source, or none (not owned)
    std::uint32_t videoStream = 0;  // 0: none
    std::uint32_t audioStream = 0;  // 0: none
    QImage picture;                 // the status picture last set; null until one is
    std::uint64_t videoFrames = 0;  // pictures received on videoStream since it was bound
    std::uint64_t audioFrames = 0;  // sound frames received on audioStream since it was bound
};

// The process-wide tables, made on first use; hold slotMutex() to touch them.
std::mutex& slotMutex();
std::map<std::string, SourceSlot>& sourceSlots();           // by input key
std::map<std::uint32_t, std::string>& streamInputs();       // stream id -> input key

// The reports, the measured rate, the cards and the sound's prefill are
// the meeting input's (meeting::ParticipantSource).
class ZoomSource : public meeting::ParticipantSource {
public:
    // Takes (or makes) the input's slot and shows its picture, or the
    // "Not connected" card while the slot has none. GUI thread.
    explicit ZoomSource(const InputState& input);
    // Detaches from the slot; the slot and its picture stay.
    ~ZoomSource() override;

    // Joins the slot (from now on the slot's pictures and sound reach the
    // source) and reports 1280 x 720 at 30 frames per second. The report
    // callback is installed by then, so no report is lost.
    void start() override;
};

// Routes streams to an input (0: none); a stream given anew restarts its
// counter. GUI thread.
void bindStreams(const std::string& inputKey, std::uint32_t videoStream, std::uint32_t audioStream);
// One received picture, to the input bound to `stream`; dropped (not
// counted) when none is. Reader thread.
void pushVideo(std::uint32_t stream, FramePtr frame);
// `frames` frames of interleaved stereo 48 kHz float sound, likewise. A ring
// nearly empty gets 40 ms of silence first. Reader thread.
void pushAudio(std::uint32_t stream, const float* samples, std::uint64_t frames);
// The input's status picture; shown at once by a running source. Draw it
// before calling: only the hand-over runs under the lock. GUI thread.
void setCard(const std::string& inputKey, const QImage& image);
// The input left the production: its streams are unmapped; the slot goes
// unless a source still runs on it. GUI thread.
void forgetInput(const std::string& inputKey);
// The slot's counters; 0 without a slot.
std::uint64_t videoFramesOf(const std::string& inputKey);
std::uint64_t audioFramesOf(const std::string& inputKey);

}  // namespace kvn::zoom
