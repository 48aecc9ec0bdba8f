#pragma once
// The return video encoder of a call: the H.264 encoders tried in order
// (hardware first) with their low-latency options, the encoder record its
// thread owns, the rate that follows the peer's loss reports, and when the
// encoder changes its rate live or is opened again. The decisions are pure
// functions; the record belongs to one encoder thread.
#include "meetings/call/return_picture.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace kvn::call {

// The encoders of "h264_nvenc", "h264_qsv", "h264_amf", "h264_mf",
// "libx264", "libopenh264" that this FFmpeg build has, in that order.
std::vector<std::string> h264EncoderNames();
// The FFmpeg options an encoder opens with (libx264's preset follows the size).
std::map<std::string, std::string> h264EncoderOptions(const std::string& encoder, int width, int height);
// libx264 and NVENC take a new bit rate without a reopen.
bool takesLiveRate(const std::string& encoder);

// What an encoder was opened with.
struct EncoderShape {
    bool open = false;
    std::string name;
    int width = 0, height = 0, fps = 0, kbps = 0;
};

struct EncoderState {
    EncoderState() = default;
    EncoderState(const EncoderState&) = delete;
    EncoderState& operator=(const EncoderState&) = delete;
    ~EncoderState() { close(); }

    void close();
    EncoderShape shape() const { return {context != nullptr, name, width, height, fps, kbps}; }

    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::string name;
    int width = 0, height = 0, fps = 0, kbps = 0;
    std::int64_t lastPts = -1;  // 90 kHz; -1 after an open
    bool nv12 = false;          // else planar 4:2:0
};

// Tries every usable encoder in order; false with the last failure in
// `error` (kept when nothing was tried and it is already set).
bool openH264Encoder(EncoderState& state, int width, int height, int fps, int kbps, std::string& error);
// A new rate on an open encoder that takes live changes.
void setLiveRate(EncoderState& state, int kbps);
// The picture into the encoder's frame; false for a frame that cannot be
// written or a picture shorter than width x height x 3 / 2.
bool fillEncoderFrame(EncoderState& state, const ReturnPicture& picture);

// The return rate: the operator's rate at once, a fifth less at most once
// a second while the peer reports more than 10 % loss, held from 3 % to
// 10 %, and a tenth plus 1 kbit/s more every 4 s without such loss.
struct ReturnRate {
    int configuredKbps = 0;
    int targetKbps = 0;
    int lossPercent = 0;
    std::int64_t lastChangeUs = 0;
    std::int64_t lastReportUs = 0;
    std::int64_t lastDecreaseUs = 0;

    // One picture at `nowUs` with the call's rate and the newest report
    // about our video (its time, 0 before any, and fraction lost of 256);
    // true when the operator's rate changed with it.
    bool step(std::int64_t nowUs, int returnKbps, std::int64_t reportTimeUs, int fractionLost);
};

enum class EncoderAction { Keep, LiveRate, Reopen };
// What a picture of that size needs of the encoder.
EncoderAction encoderAction(const EncoderShape& encoder, int width, int height, int returnFps, int targetKbps,
                            int configuredKbps, bool operatorChanged, std::int64_t nowUs, std::int64_t lastOpenUs);

// A key frame is forced when one is wanted and 250 ms passed since the last
// forced one (`lastForcedKeyUs` moves then).
bool forceKeyNow(bool wanted, std::int64_t nowUs, std::int64_t& lastForcedKeyUs);

}  // namespace kvn::call
