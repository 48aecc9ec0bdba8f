/*
 * Keeps one ordered table of H.264 encoders and their options, and opens the first that works for
 * a call. The name list, the option lookup and the candidate list are drawn from that table, so
 * its order is also the order of preference. Opening goes through the shared openFirstEncoder,
 * after which the name of the chosen encoder decides whether its rate counts as fixed.
 */
#include "meetings/call/return_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>

namespace kvn::call {

namespace {

using Options = std::map<std::string, std::string>;

struct EncoderRow {
    const char* name;
    Options options;
};

// The candidates in the order they are tried, each with the lowest latency it offers.
const std::vector<EncoderRow>& encoderRows()
{
    static const std::vector<EncoderRow> rows = {
        {"h264_nvenc",
         {{"preset", "p3"}, {"tune", "ll"}, {"zerolatency", "1"}, {"profile", "baseline"}, {"forced-idr", "1"}}},
        {"h264_qsv", {{"preset", "veryfast"}, {"profile", "baseline"}, {"forced_idr", "1"}}},
        {"h264_amf", {{"usage", "lowlatency"}, {"profile", "constrained_baseline"}, {"quality", "speed"}}},
        {"h264_mf", {{"hw_encoding", "1"}, {"scenario", "live_streaming"}}},
        {"libx264",
         {{"preset", "veryfast"}, {"tune", "zerolatency"}, {"profile", "baseline"}, {"forced-idr", "1"}}},
        {"libopenh264", {{"profile", "constrained_baseline"}}},
    };
    return rows;
}

// libx264 above this many pixels (1280 x 720) takes the faster preset.
constexpr std::int64_t kSuperfastAbovePixels = 921600;
constexpr int kGopSeconds = 10;
constexpr int kMinKeySeconds = 1;

}  // namespace

std::vector<std::string> h264EncoderNames()
{
    std::vector<std::string> names;
    for (const EncoderRow& row : encoderRows())
        if (avcodec_find_encoder_by_name(row.name))
            names.emplace_back(row.name);
    return names;
}

std::map<std::string, std::string> h264EncoderOptions(const std::string& encoder, int width, int height)
{
    for (const EncoderRow& row : encoderRows()) {
        if (encoder != row.name)
            continue;
        // A copy, so the preset change below leaves the shared table as it is.
        Options options = row.options;
        // 1280 x 720 is exactly 921600 and keeps veryfast, while 1920 x 1080 gives 2073600 and
        // takes superfast. Widening before the product keeps it from overflowing int.
        if (encoder == "libx264" && std::int64_t(width) * height > kSuperfastAbovePixels)
            options["preset"] = "superfast";
        return options;
    }
    // A name outside the table gets no options.
    return {};
}

bool takesLiveRate(const std::string& encoder) { return encoder == "libx264" || encoder == "h264_nvenc"; }

telemost::EncoderSettings callEncoderSettings()
{
    return {.gopSeconds = kGopSeconds,
            .minKeySeconds = kMinKeySeconds,
            .threads = telemost::latencyThreads(),
            .latency = telemost::EncoderLatency::Sliced};
}

bool openH264Encoder(EncoderState& state, int width, int height, int fps, int kbps, std::string& error)
{
    std::vector<telemost::H264Candidate> candidates;
    // Rows are not filtered here by what the build has, unlike in h264EncoderNames.
    for (const EncoderRow& row : encoderRows())
        candidates.push_back({row.name, telemost::EncoderInput::Nv12WhenListed, h264EncoderOptions(row.name, width, height)});
    switch (telemost::openFirstEncoder(state, candidates, callEncoderSettings(), width, height, fps, kbps, error)) {
    case telemost::OpenOutcome::Opened:
        // Set after opening, since state.name then tells which candidate won; h264_qsv, for one,
        // is marked fixed.
        state.fixedRate = !takesLiveRate(state.name);
        return true;
    case telemost::OpenOutcome::NoneInBuild:
        if (error.empty())
            error = "no H.264 encoder in this FFmpeg build";
        return false;
    case telemost::OpenOutcome::Failed:
        break;
    }
    return false;
}

}  // namespace kvn::call
