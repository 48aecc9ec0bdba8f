#pragma once
// The one video encoder record of the program's returns (the guest calls'
// and the meetings' alike; its encoder thread alone uses it) and the one
// opening of it: a list of FFmpeg encoders tried in order with their
// options, on settings a service chooses (key-frame interval, threads,
// latency); VP8 through libvpx and the meetings' H.264 list on it; and the
// copy of an NV12 picture into the encoder's input frame.
#include "meetings/media/nv12_picture.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace kvn::telemost {

// What an encoder was opened with, for the decisions on it (send_rate.h).
struct EncoderShape {
    bool open = false;
    bool fixedRate = false;
    int width = 0, height = 0, fps = 0, kbps = 0;
};

struct VideoEncoder {
    VideoEncoder() = default;
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;
    ~VideoEncoder() { close(); }

    bool isOpen() const { return context != nullptr; }
    void close();
    EncoderShape shape() const;

    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::string name;  // what the opener calls it ("libvpx VP8", "libx264 H.264", "libx264")
    int width = 0, height = 0, fps = 0, kbps = 0;
    int64_t lastPts = -1;  // 90 kHz; -1 after an open
    bool nv12Input = false;  // else planar 4:2:0
    bool fixedRate = false;  // no live rate changes: reopened instead
};

// How long a picture may wait inside the encoder.
enum class EncoderLatency {
    FrameThreads,  // each thread takes a whole picture: throughput, a picture of delay a thread
    Sliced,        // the threads share the slices of each picture: nothing waits
};

// What a service opens its encoders with.
struct EncoderSettings {
    int gopSeconds = 100;       // the encoder's own key-frame interval
    int minKeySeconds = 0;      // the least interval between its own key frames; 0 FFmpeg's default
    int threads = 0;            // 0: FFmpeg's (or the encoder's) own choice
    EncoderLatency latency = EncoderLatency::FrameThreads;
};

// The input an encoder candidate is fed.
enum class EncoderInput {
    Nv12,
    Planar,          // YUV420P
    Nv12WhenListed,  // NV12 when the encoder lists it or lists no formats, else planar
};

struct H264Candidate {
    const char* encoder;
    EncoderInput input;
    std::map<std::string, std::string> options;
};

enum class OpenOutcome {
    Opened,
    Failed,       // every candidate of the build failed; the error names the last
    NoneInBuild,  // this FFmpeg build has none of them; the error is left as it was
};

// Each candidate this FFmpeg build has, in order, until one opens: the
// record takes it (its name is the candidate's encoder) with a frame and a
// packet. A failed opening sets `error` to "<encoder>: <FFmpeg's text>";
// "frame allocation" ends the search.
OpenOutcome openFirstEncoder(VideoEncoder& encoder, const std::vector<H264Candidate>& candidates,
                             const EncoderSettings& settings, int width, int height, int fps, int kbps,
                             std::string& error);

// The meeting senders' openers. Both first close the record; false with
// `error` set when nothing opens.
bool openVp8Encoder(VideoEncoder& encoder, int width, int height, int fps, int kbps, std::string& error);
bool openH264Encoder(VideoEncoder& encoder, int width, int height, int fps, int kbps, std::string& error);
// False when the frame cannot be written or the picture is short.
bool fillEncoderFrame(VideoEncoder& encoder, const Nv12Picture& picture);
// FFmpeg's text for an error code.
std::string avErrorText(int code);
// A new rate on an open encoder that takes live changes (bit rate,
// maximum, the minimum of a constant-rate one, buffer).
void setLiveRate(VideoEncoder& encoder, int kbps);

// The threads a return encoder shares each picture's slices among: those
// of the CPU set this process may use, at most kMostSliceThreads.
inline constexpr int kMostSliceThreads = 4;
int latencyThreads();
// The settings the meeting senders share, as pure values.
EncoderSettings meetingEncoderSettings();  // 100 s, latencyThreads, sliced
int64_t rateBufferBits(int kbps);              // at least 64,000
std::map<std::string, std::string> vp8Options(int width, int height);
// libx264's "x264-params" with its sliced-threads item following `latency`.
std::string x264Params(const std::string& params, EncoderLatency latency);

// The meeting senders' H.264 encoders in the order they are tried.
const std::vector<H264Candidate>& h264Candidates();

}  // namespace kvn::telemost
