#pragma once
// The video sender's encoder (its encoder thread alone uses it): VP8
// through libvpx, or H.264 through the first encoder of a fixed list that
// this FFmpeg build has and that opens; and the copy of an NV12 picture
// into the encoder's input frame.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace kvn::telemost {

// The picture a sender takes: NV12 (the full-size luma plane, then the
// interleaved chroma plane of half height, rows of `width` bytes).
struct Nv12Picture {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    int64_t timestampUs = 0;  // steady-clock capture time
};

struct VideoEncoder {
    VideoEncoder() = default;
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;
    ~VideoEncoder() { close(); }

    bool isOpen() const { return context != nullptr; }
    void close();

    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::string name;  // "libvpx VP8" or "<encoder> H.264"
    int width = 0, height = 0, fps = 0, kbps = 0;
    int64_t lastPts = -1;  // 90 kHz
    bool nv12Input = false;
    bool fixedRate = false;  // no live rate changes: reopened instead
};

// Both first close the record; false with `error` set when nothing opens.
bool openVp8Encoder(VideoEncoder& encoder, int width, int height, int fps, int kbps, std::string& error);
bool openH264Encoder(VideoEncoder& encoder, int width, int height, int fps, int kbps, std::string& error);
// False when the frame cannot be written or the picture is short.
bool fillEncoderFrame(VideoEncoder& encoder, const Nv12Picture& picture);
// FFmpeg's text for an error code.
std::string avErrorText(int code);
// A new rate on an open encoder that takes live changes (bit rate,
// maximum and minimum, buffer).
void setLiveRate(VideoEncoder& encoder, int kbps);

// The settings both families share, as pure values.
int encoderThreads(unsigned hardwareThreads);  // half, from 2 to 6
int64_t rateBufferBits(int kbps);              // at least 64,000
std::map<std::string, std::string> vp8Options(int width, int height);

// The H.264 encoders in the order they are tried.
struct H264Candidate {
    const char* encoder;
    bool nv12;  // fed NV12, else planar 4:2:0
    std::map<std::string, std::string> options;
};
const std::vector<H264Candidate>& h264Candidates();

}  // namespace kvn::telemost
