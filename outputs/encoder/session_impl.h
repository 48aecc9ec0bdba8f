#pragma once
// The inside of an encoder session, shared by its units (session.cpp: the
// thread, queue, sinks and statistics; video_encoder.cpp: choosing and
// opening the video encoder; video_frames.cpp: frame numbers, conversion and
// sending; audio_encoder.cpp: the audio tracks and clock). Only
// outputs/encoder/ includes it.
#include "outputs/encoder/audio_tracks.h"
#include "outputs/encoder/behind_spells.h"
#include "outputs/encoder/encoder_pace.h"
#include "outputs/encoder/frame_budget.h"
#include "outputs/encoder/frame_timeline.h"
#include "outputs/encoder/session.h"
#include "outputs/encoder/stream_list.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

struct AVBufferPool;
struct AVCodec;
struct AVBufferRef;
struct AVCodecContext;
struct AVDictionary;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace kvn::enc {

class Sink;

// The first format of `preference` the encoder supports; else its first
// format; the list's first when the encoder publishes none.
int pickPixelFormat(const AVCodec* encoder, const std::vector<int>& preference);

// Frames the clock passes are ready when due, not at a moment of their own.
inline constexpr std::int64_t kNoReadiness = std::numeric_limits<std::int64_t>::max();

// A picture in the session's queue and when it was queued (outputs' clock).
struct QueuedPicture {
    std::shared_ptr<const CapturedFrame> picture;
    std::int64_t queuedUs = 0;
};

struct AudioTrack {
    AVCodecContext* context = nullptr;
    int stream = 0;
    TrackLayout layout;
};

struct Session::Impl {
    Impl(std::string name, VideoSpec video, AudioSpec audio, std::shared_ptr<AudioTap> tap, bool globalHeader);

    const std::string name;
    VideoSpec video;
    AudioSpec audio;
    const std::shared_ptr<AudioTap> tap;
    const bool globalHeader;
    StatusCallback status;
    FinishedCallback finishedCallback;
    std::thread thread;

    // The frame queue.
    std::mutex frameMutex;
    std::condition_variable frameCond;
    std::deque<QueuedPicture> frames;
    std::atomic<std::int64_t> refused{0};  // pictures the full queue turned away
    std::atomic<bool> stop{false};
    std::atomic<bool> abort{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> started{false};
    std::atomic<bool> keyframeRequest{false};
    std::atomic<std::int64_t> stopUs{0};  // the take's end, on the outputs' clock
    std::atomic<std::int64_t> stopAskedUs{0};  // when stop was asked
    std::int64_t takeStartUs = 0;         // when the session was started, on the outputs' clock
    std::shared_ptr<SharedTake> sharedTake;  // the take it records with others (set before start)

    // The sinks.
    std::mutex sinksMutex;
    std::vector<std::pair<int, SinkSpec>> pending;
    std::vector<std::shared_ptr<Sink>> active;
    std::vector<std::shared_ptr<Sink>> retiring;
    int nextSink = 1;
    bool running = false;
    std::shared_ptr<const StreamList> streams;  // set before running

    // Video, encode thread only.
    AVCodecContext* videoContext = nullptr;
    AVBufferRef* hwDevice = nullptr;
    AVBufferRef* hwFrames = nullptr;
    int softwareFormat = -1;  // AVPixelFormat of the frames the CPU path fills
    bool cudaFrames = false;  // the encoder takes CUDA frames from hwFrames
    AVBufferPool* framePool = nullptr;
    SwsContext* scaler = nullptr;
    int scalerKey[5] = {};  // source width, height, format, target format, full range
    FrameTimeline timeline;
    EncoderPace pace;
    FrameBudget budget;
    BehindSpells spells;
    // When the work at hand became the encoder's: the arrival of the picture
    // being encoded, the stop for the frames it ends; none for the frames
    // the clock passes, which are due a lag after their time.
    std::int64_t readyUs = kNoReadiness;
    std::int64_t firstArrivalUs = 0;  // the first picture's: no frame was due before it
    int tailHold = 0;                 // the gap the stop's last frames can afford (0: none)
    int headHold = 0;                 // the gap before the first picture (0: every frame)
    bool stopPlanned = false;
    // The frames sent and not yet out, in order, whether each is a picture of
    // its own: what the flush still encodes.
    std::deque<bool> inEncoder;
    std::int64_t lastPacketFrame = -1;  // the frame of the encoder's last packet
    AVFrame* lastPicture = nullptr;  // the picture sent last, encoded again into holes
    bool intraOnly = false;          // every packet stands alone (set when the encoder opens)
    AVPacket* lastPacket = nullptr;  // an intra-only codec's last packet, repeated into holes
    // A newer picture the encoder passed over: the next frame encoded shows it.
    std::shared_ptr<const CapturedFrame> heldPicture;
    std::int64_t lastEncoded = -1;   // the frame number encoded last
    std::int64_t lastPictureFrame = -1;  // the frame number of lastPicture's own time
    std::int64_t originUs = 0;
    bool pictureSeen = false;
    std::int64_t freshPictures = 0;  // frame numbers filled by a picture of their own
    std::int64_t settledFrame = 0;   // holes before it are the take's start (statistics)
    std::int64_t refusedSeen = 0;

    // Audio, encode thread only.
    std::vector<AudioTrack> tracks;
    int frameSize = 1024;
    bool smallLastFrame = false;  // the encoder takes a shorter last frame
    std::vector<float> buffer;  // interleaved, audioChannels() wide
    bool clockStarted = false;
    std::int64_t clockStartUs = 0;
    std::int64_t framesTaken = 0;
    std::int64_t framesToDrop = 0;
    std::int64_t framesReplaced = 0;  // silence standing in for sound not yet arrived
    std::int64_t audioPts = 0;
    std::vector<float> pullScratch;
    AVFrame* audioFrame = nullptr;

    // Statistics.
    mutable std::mutex statsMutex;
    std::string encoderName;
    std::string audioEncoderName;
    std::int64_t frameCount = 0;
    std::int64_t takeFrameCount = 0;  // the frame numbers the take's timeline has passed
    std::int64_t droppedCount = 0;
    std::int64_t edgeCount = 0;  // of those, the take's ends repeating its first or last picture
    std::int64_t repeatCount = 0;  // encoded packets showing the picture before again
    std::int64_t byteCount = 0;
    double startMs = 0;
    std::string error;
    std::int64_t sampleUs = 0;
    std::int64_t sampleFrames = 0;
    std::int64_t sampleBytes = 0;
    double fps = 0;
    double kbps = 0;

    int audioChannels() const { return audio.channels < 2 ? 1 : audio.channels; }

    // session.cpp
    void encodeLoop();
    // Now on the outputs' clock, or the stop once one was asked.
    std::int64_t soundClockUs() const;
    void fail(const std::string& message);
    void freeEncoders();
    std::shared_ptr<Sink> makeSink(int index, const SinkSpec& config);
    void startPendingSinks();
    void finishSinks();
    void reapRetiring();
    void sampleRates();
    // Hands one packet to every active sink; `video` counts it as a frame.
    void deliver(const AVPacket* packet, int stream, int timeBaseNum, int timeBaseDen, bool video);
    bool buildStreams(std::string& error);

    // video_encoder.cpp
    bool openVideo(std::string& error);
    bool configureVideo(AVCodecContext* context, const std::string& encoder, AVDictionary** options, bool cbr);
    void releaseHardware();

    // video_frames.cpp
    // A picture that reached the queue at `queuedUs`.
    void encodeVideoFrame(const std::shared_ptr<const CapturedFrame>& picture, std::int64_t queuedUs);
    // Whether frame `n` is encoded (`fresh`: a new picture lands on it), as
    // the budget and the pace say, and the stop's time for encoding allows;
    // a spell behind the programme is noted.
    bool encodes(std::int64_t n, bool fresh);
    // How long frame `n` has waited for the encoder (since readyUs, or since
    // the clock made it due).
    std::int64_t behindUs(std::int64_t n) const;
    // What the stop may still encode for: its flush and sinks end within a second.
    std::int64_t stopWorkUs() const;
    // The spells behind the programme that ended, told (all at the end).
    void tellSpells(bool final);
    // Frames up to `last` are to be recorded: the last that may be, past
    // which the take this file shares with others has ended.
    std::int64_t recordable(std::int64_t last);
    // The picture converted (or copied on the GPU) into an encoder frame; null when it cannot be.
    AVFrame* pictureFrame(const CapturedFrame& picture);
    bool convertFrame(const CapturedFrame& picture, AVFrame* frame);
    // `freshPicture`: the frame shows a picture of its own (the counts of
    // what is lost should the flush be cut short).
    void sendVideo(AVFrame* frame, bool freshPicture);
    // The end of the encoder's frames: what it holds, encoded within the
    // stop's time for its work and the flush; false when it had to leave
    // some out, which then no longer count, the last picture standing to
    // the take's end.
    bool flushVideo();
    // The frames after the last one up to `end` show the last picture: each
    // encoded again while the encoder keeps up, else every few frames; the
    // last one always when `final`.
    void fillUpTo(std::int64_t end, bool final);
    void sendRepeat(std::int64_t frame);
    // Between pictures: the frames the clock has passed (beyond the
    // pictures' usual lateness) without one are filled.
    void followClock(std::int64_t nowUs);
    // The backlog a stop finds is thinned to what the stop may encode.
    void thinBacklog(std::vector<QueuedPicture>& taken);
    // Once a second: the operator is told when the encoder falls behind.
    void watchPace(std::int64_t nowUs);
    double frameRate() const;
    void countMissing();
    void countRepeat();
    // At the end: the last picture stands until the take's end at `endUs`
    // (the shared take's count, once it stopped).
    void finishVideoAt(std::int64_t endUs);
    // The frames of a take that ends at `endUs`; -1 when unknown (pictures
    // on another clock).
    std::int64_t takeEnd(std::int64_t endUs) const;
    // The gap the frames from `from` up to the take's `end` can afford in
    // what the stop may still encode (tailHold).
    void planStop(std::int64_t end, std::int64_t from);
    // Hands on every packet the encoder has ready; with a deadline, stops
    // waiting for the next one once it has passed (false) and a first
    // picture has come.
    bool drainVideo(std::int64_t deadlineUs = 0);
    // The packets of an intra-only codec's frames before `pts` that the
    // encoder left out: the last packet again.
    void repeatIntraPacketUpTo(std::int64_t pts);

    // audio_encoder.cpp
    bool openAudio(std::string& error);
    void startAudioClock(std::int64_t origin);
    // The take's start moved by under half a frame so that the first
    // picture's time is whole frames from it (the shared take's, by its
    // first), the sound's head cut or padded to match; nothing once sound
    // has been encoded from the old start.
    void alignTake(std::int64_t firstPictureUs);
    // Sound waits to be encoded until the first picture aligned the take.
    bool soundAwaitsAlignment() const;
    void pullAudio(std::int64_t now, bool flush);
    void encodeAudio(bool flush);
    // At the end of a session with pictures: the sound track is made exactly
    // as long as the video track (silence added, or the surplus cut).
    void fitSoundToVideo();
    void drainAudio(const AudioTrack& track);
    void flushAudioEncoders();
};

}  // namespace kvn::enc
