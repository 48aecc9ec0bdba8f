#pragma once
// The value types an encoder session is made from and reports with: what to
// encode (video, audio), where to send it (sinks), the pictures it is fed
// and the statistics it gives back.
#include "platform/srt_socket.h"
#include "render/capture_format.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvn {
class HeldFolder;
}

namespace kvn::enc {

// Wall-clock milliseconds since 1970.
double epochMs();

struct VideoSpec {
    int enabled = 1;
    int width = 1920;
    int height = 1080;
    int captureWidth = 0;  // 0: the encoded size
    int captureHeight = 0;
    int cropX = 0;  // top-left of the encoded region in the captured picture
    int cropY = 0;
    int fpsNum = 30000;
    int fpsDen = 1001;
    std::string codec = "h264";  // h264 hevc av1 mpeg2 prores dnxhd mjpeg rawvideo dvvideo wmv1 wmv2
    bool hardware = true;        // prefer hardware encoders
    bool lowPower = false;
    int bitrateKbps = 8000;
    bool cbr = false;
    double gopSeconds = 2.0;  // 0 or less: 2.0
    bool noSceneCut = false;
    bool gpuFrames = false;  // set by the owner: pictures may arrive as GPU frames
    int queueDepth = 8;      // at least 2 in effect
    bool interlaced = false; // top field first
    std::string profile;
    std::string preset = "veryfast";
    std::string level;
    bool lowLatency = false;
    int threads = 0;  // 0 or less: automatic
    int mjpegQuality = 3;
    std::string proresProfile = "standard";
    std::string dnxhdProfile = "dnxhr_sq";
    std::vector<std::string> encoders;  // tried before the built-in ones

    // The picture layout the compositor is asked for: UYVY 4:2:2 for the
    // intra codecs that store 4:2:2, NV12 for the rest.
    CaptureFormat captureFormat() const;
    // Whether the encoder that would be used takes GPU pictures (NVENC at
    // the captured size without crop). May run the hardware probe.
    bool wantsGpuFrames() const;
};

struct AudioSpec {
    bool enabled = true;
    int channels = 2;  // of the tap; less than 2 reads as 1
    std::string codec = "aac";
    int bitrateKbps = 128;  // per track; 0 or less: the encoder's default
    int channelMode = 0;    // 0 stereo pairs, 1 one folded stereo track, 2 one track of every channel
    double offsetMs = 0;    // negative moves the sound earlier
    float gain = 1.0f;
};

struct SinkSpec {
    std::string url;
    // A file's folder, held since the file was judged (app/write_judge.h),
    // and the file's name in it: the sink makes the file there, new
    // (O_EXCL), and the muxer writes it through the descriptor, never by
    // `url`, which then only names it. Every sink that writes a file has one.
    std::shared_ptr<const HeldFolder> folder;
    std::string fileName;
    std::string format;  // muxer short name
    std::map<std::string, std::string> muxerOptions;
    std::map<std::string, std::string> protocolOptions;
    bool live = false;
    bool reconnect = false;
    double delaySeconds = 0;
    double maxLagSeconds = 20.0;
    bool srtNative = false;
    SrtSettings srt;
    std::string label;
    std::string target;
    int tag = 0;
    std::string timecode;
};

// One picture for the encoders; shared by every session of a capture feed.
struct CapturedFrame {
    std::vector<std::uint8_t> pixels;  // CPU read-back; empty for a GPU picture
    std::shared_ptr<void> gpu;         // the compositor's GPU picture, or none
    int width = 0;
    int height = 0;
    CaptureFormat format = CaptureFormat::Nv12;
    std::int64_t pts = 0;  // capture time, microseconds of kvn::nowUs
};

struct SinkStats {
    int index = 0;
    int tag = 0;
    std::string label;
    std::string target;
    std::string status;
    std::int64_t bytes = 0;
    std::int64_t dropped = 0;
    int reconnects = 0;
    double connectedMs = 0;
    std::string error;
    double kbps = 0;
    double lossPct = -1;
    double rttMs = -1;
};

struct SessionStats {
    std::string encoder;
    std::string audioEncoder;
    std::int64_t frames = 0;       // encoded video packets
    std::int64_t takeFrames = 0;   // the frames of the take so far, those without a picture included
    std::int64_t dropped = 0;  // the session's and every active sink's
    // Of `dropped`, the frames at the take's two ends: before its first
    // picture and in the five frames after it (the capture feeding it is
    // being set up), and after its last picture that the stop filled. The
    // take lost nothing there.
    std::int64_t edgeDropped = 0;
    // Of `frames`, the packets that show the picture before again (the rest
    // of `dropped` are frames the file has no packet for: left out).
    std::int64_t repeated = 0;
    std::int64_t bytes = 0;
    double fps = 0;
    double kbps = 0;
    double startMs = 0;
    bool running = false;
    std::string error;
    std::vector<SinkStats> sinks;
};

}  // namespace kvn::enc
