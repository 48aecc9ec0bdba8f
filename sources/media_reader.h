#pragma once
// The media thread of a MediaSource (private to the media source files):
// opens the media, reads packets, keeps video packets back while the picture
// queue is full, decodes (in hardware where it can), queues pictures and
// sound for the play clock (files) or hands them on as they come (streams),
// takes seeks and drains the decoders at the end. Everything here runs on
// the media thread; it meets the other threads only through
// MediaSource::State.
#include "sources/frame_conv.h"
#include "sources/hw_devices.h"
#include "sources/media_state.h"
#include "sources/resampler_fit.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct AVBufferRef;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVInputFormat;
struct AVIOContext;
struct AVPacket;
struct AVStream;
struct SwrContext;

namespace kvn {

class SrtReceiver;
struct SrtInputSettings;

// Whether a new seek waits for the previous one: the picture decoded
// towards the earlier target is shown first unless that takes too long.
struct SeekProgress {
    bool targetPending = false;   // a held target is set
    bool hasVideo = false;
    bool heldPicture = false;     // a picture decoded towards it is held
    bool reachedTarget = false;   // ... and it reached the target
    bool endOfInput = false;
    int packetsSinceSeek = 0;
};
bool seekDeferred(const SeekProgress& progress);

// A report that carries only an error text.
inline SourceInfo errorReport(std::string text)
{
    SourceInfo info;
    info.error = std::move(text);
    return info;
}

class MediaReader {
public:
    // Decoded pictures wait for the play clock at most this far ahead (by
    // time: a 1080p picture is 3 MB whatever the rate), and never more than
    // kQueuedPictures of them (timestamps may be wrong).
    static constexpr std::int64_t kQueuedSpanUs = 200000;
    static constexpr int kQueuedPictures = 30;
    // Frame threads of a software decoder, each holding pictures of its own:
    // a few are enough up to 1080p.
    static constexpr int kDecoderThreads = 2;
    static constexpr int kLargeDecoderThreads = 8;  // above 1080p
    static constexpr std::int64_t kSoundReadAheadUs = 1500000;
    static constexpr std::int64_t kPendingBytesLimit = 402653184;  // 384 MiB
    static constexpr int kSeekPatiencePackets = 600;
    static constexpr int kTrackWaitFrames = 24000;
    static constexpr std::int64_t kLinkUpdateUs = 999999;  // link figures at most once a second
    // A network stream's open and probe end here, and each read after it
    // after this long without a packet, whatever the protocol's own
    // time-outs (RTSP has none by default): a server that stalls, or sends
    // an endless description, shows its error instead of holding the input.
    static constexpr std::int64_t kStreamOpenUs = 8000000;
    static constexpr std::int64_t kStreamSilenceUs = 5000000;
    // What is read ahead of a loop's next pass: a few pictures and the
    // sound that goes with them, enough to bridge a busy moment of the
    // media thread at the restart.
    static constexpr int kNextPassPictures = 4;
    static constexpr std::int64_t kNextPassSoundUs = 200000;

    explicit MediaReader(MediaSource& source);
    ~MediaReader();
    MediaReader(const MediaReader&) = delete;
    MediaReader& operator=(const MediaReader&) = delete;

    // Passes until the stop flag is set.
    void run();

    int hwPixelFormat = -1;  // the format the video decoder's device gives; -1: none

private:
    struct Track {
        int index = -1;
        AVCodecContext* decoder = nullptr;
        SwrContext* resampler = nullptr;
        ResamplerInput input;
        int channels = 0;
        std::deque<float> fifo;
    };

    // media_open.cpp
    bool open();
    void close();
    AVCodecContext* openVideoDecoder(AVStream* stream);
    AVCodecContext* openAudioDecoder(AVStream* stream);
    void setUpAudio();
    bool openSrt(const SrtInputSettings& settings, const AVInputFormat*& demuxer);
    static int readSrtPacket(void* reader, std::uint8_t* buffer, int size);
    // FFmpeg's interrupt callback: the stop flag, or the stream's deadline passed.
    static int interrupted(void* reader);
    bool pastStreamDeadline() const;
    void report(const SourceInfo& info);

    // media_reader.cpp
    void pass();
    void wait(int ms);
    void readPacket(bool videoFull);
    void updateLinkFigures();
    void sendVideo(AVPacket* packet);
    void receiveVideo();
    void sendAudio(AVCodecContext* decoder, AVPacket* packet, int track);
    void receiveAudio(AVCodecContext* decoder, int track);
    void onPicture(AVFrame* picture);
    void onSound(AVFrame* frame, int track);
    void interleaveTracks();
    void queueSound(std::vector<float> samples, std::int64_t frames, std::int64_t pts);
    void takeSeek();
    void endOfInput();
    void startNextPass();
    void readNextPass();
    bool nextPassFull() const;
    void followLoop();
    void followLoopLocked();
    void noteEnded();
    void drain();
    void logVideoInfo(const AVFrame& picture);
    std::int64_t frameTimeUs(const AVFrame& frame, int streamIndex) const;
    void flushDecoders();
    void freePending();
    bool isStream() const;

    MediaSource& source_;
    MediaSource::State& s_;
    FrameConv conv_;
    HardwareFallback fallback_;

    AVFormatContext* format_ = nullptr;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    SwrContext* resampler_ = nullptr;
    ResamplerInput mainInput_;
    int mainChannels_ = 2;
    std::vector<Track> tracks_;
    AVBufferRef* device_ = nullptr;
    std::int64_t startTime_ = 0;
    std::int64_t pictureDuration_ = 40000;

    std::deque<AVPacket*> pending_;
    std::int64_t pendingBytes_ = 0;
    AVPacket* packet_ = nullptr;
    AVFrame* decoded_ = nullptr;
    AVFrame* held_ = nullptr;
    std::int64_t heldTarget_ = kNoTime;
    bool heldReachedTarget_ = false;
    int packetsSinceSeek_ = 0;

    bool opened_ = false;
    bool attempted_ = false;
    bool endOfInput_ = false;
    bool readEnded_ = false;
    // Reading the start of a loop's next pass into its own queues (the
    // file's end found with the loop on), and whether that read reached the
    // end again (a clip shorter than what is read ahead).
    bool prerolling_ = false;
    bool nextPassEnded_ = false;
    bool infoLogged_ = false;
    std::int64_t generation_ = 0;
    std::int64_t lastOpenAttempt_ = 0;
    std::atomic<std::int64_t> ioDeadlineUs_{0};  // av_gettime_relative; 0: none
    std::string path_;  // the path of the last open attempt
    std::int64_t lastLinkUpdate_ = 0;
    std::string loggedError_;  // the failure logged last
    std::unique_ptr<SrtReceiver> srt_;  // "srt://" through the program's own receiver
    AVIOContext* srtIo_ = nullptr;

    std::deque<float> mainFifo_;
    std::int64_t mainFifoStart_ = kNoTime;
};

}  // namespace kvn
