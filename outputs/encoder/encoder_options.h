#pragma once
// How a video config configures one candidate encoder: the keyframe interval
// and the encoder's own options, one row per encoder (family).
#include <string>
#include <utility>
#include <vector>

namespace kvn::enc {

struct VideoSpec;

// Frames between keyframes: round(gopSeconds (2.0 when not positive) × rate), at least 1.
int gopFrames(const VideoSpec& config);

// The processors an encoder may use: how many, and whether they leave out
// some of the machine's (x265 pins its pools to the whole machine itself).
struct EncoderCpus {
    int threads = 1;
    bool narrowed = false;
};
// This process's, from its CPU set.
EncoderCpus processEncoderCpus();

struct EncoderOptions {
    std::vector<std::pair<std::string, std::string>> entries;  // FFmpeg option dictionary, in order
    int threads = 1;          // the context's thread count
    int profileNumber = -99;  // the context's profile number when set (ProRes encoders)
    bool nvencGpuFrames = false;  // an NVENC candidate tries a CUDA frames pool first
    bool vaapi = false;           // a VAAPI device and frames pool are needed
    bool mjpeg = false;           // fixed quality, full range
    bool mpeg2 = false;           // GOP of half a second
};

// The first row of the option table that matches `encoder`; `cbr` is passed
// separately so a retry can configure as though it were off.
EncoderOptions encoderOptions(const VideoSpec& config, const std::string& encoder, bool cbr,
                              EncoderCpus cpus = processEncoderCpus());

}  // namespace kvn::enc
