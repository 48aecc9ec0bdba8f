#pragma once
// The return video encoder of a call: the H.264 encoders tried in order
// (hardware first) with their low-latency options, and the values the
// media layer's one picture encoder (meetings/media/picture_encoder.h)
// runs with for a call: its rate rules (a fifth less at most once a second
// while the peer reports more than 10 % loss, held from 3 % to 10 %, never
// below a sixth of the call's rate nor 150 kbit/s) and forced key frames
// at most every 250 ms.
#include "meetings/media/picture_encoder.h"
#include "meetings/media/video_encoder.h"

#include <map>
#include <string>
#include <vector>

namespace kvn::call {

// The encoder record the return thread owns.
using EncoderState = telemost::VideoEncoder;

// The encoders of "h264_nvenc", "h264_qsv", "h264_amf", "h264_mf",
// "libx264", "libopenh264" that this FFmpeg build has, in that order.
std::vector<std::string> h264EncoderNames();
// The FFmpeg options an encoder opens with (libx264's preset follows the size).
std::map<std::string, std::string> h264EncoderOptions(const std::string& encoder, int width, int height);
// libx264 and NVENC take a new bit rate without a reopen.
bool takesLiveRate(const std::string& encoder);

// A 10 s key-frame interval, at least 1 s between the encoder's own key
// frames, sliced threads from the CPU set (nothing waits).
telemost::EncoderSettings callEncoderSettings();
inline constexpr telemost::RateRules kCallRateRules{10, 3, 80, 6, 150};
inline constexpr std::int64_t kCallKeySpacingUs = 250000;

// Tries every usable encoder in order; false with the last failure in
// `error` (kept when nothing was tried and it is already set).
bool openH264Encoder(EncoderState& state, int width, int height, int fps, int kbps, std::string& error);

}  // namespace kvn::call
