#include "outputs/encoder/encoder_options.h"
#include "model/text.h"
#include "outputs/encoder/encoder_params.h"
#include "platform/cpu_set.h"

#include <algorithm>
#include <cmath>

namespace kvn::enc {

namespace {

struct OptionsInput {
    const VideoSpec& config;
    const std::string& encoder;
    std::string profile;  // lower case
    bool cbr;
    EncoderCpus cpus;
};

// A software encoder holds frames before it gives their packets (its
// lookahead, its B-frames and one a frame thread), and an encoder that
// cannot keep up takes frames further apart (EncoderPace): what it holds
// then spans that many times more of the take, all of it lost when the
// program is killed and all of it for the stop to flush. x264 and x265
// encode every take and stream without that delay (zero latency: no
// lookahead, no B-frames, x264's threads on slices of each frame).

std::string presetOf(const VideoSpec& config) { return config.preset.empty() ? std::string("veryfast") : config.preset; }

using OptionsFill = void (*)(const OptionsInput& in, EncoderOptions& out);

bool endsWith(const std::string& text, std::string_view suffix) { return text.ends_with(suffix); }

void add(EncoderOptions& out, std::string key, std::string value)
{
    out.entries.emplace_back(std::move(key), std::move(value));
}

// Text parameters joined by ":" as x264 and x265 read them.
void addParam(std::string& params, const std::string& param) { params += (params.empty() ? "" : ":") + param; }

void videotoolboxOptions(const OptionsInput& in, EncoderOptions& out)
{
    add(out, "realtime", "1");
    const std::string& codec = in.config.codec;
    if (codec == "h264") {
        add(out, "profile", in.profile.empty() ? std::string("high") : in.profile);
    } else if (codec == "hevc") {
        add(out, "profile", "main");
    } else if (codec == "prores") {
        add(out, "profile", in.config.proresProfile == "4444xq" ? std::string("xq") : in.config.proresProfile);
        add(out, "allow_sw", "1");
    }
    if (in.cbr)
        add(out, "constant_bit_rate", "1");
    if (in.config.lowLatency)
        add(out, "prio_speed", "1");
}

void x264Options(const OptionsInput& in, EncoderOptions& out)
{
    // Half as many slices again as there are processors keeps them busy
    // (x264's own rule for its threads, from our set).
    if (in.config.threads < 1)
        out.threads = std::max(1, in.cpus.threads * 3 / 2);
    add(out, "preset", presetOf(in.config));
    add(out, "tune", "zerolatency");
    if (!in.profile.empty())
        add(out, "profile", in.profile);
    if (!in.config.level.empty())
        add(out, "level", in.config.level);
    std::string params;
    if (in.cbr)
        addParam(params, "nal-hrd=cbr:force-cfr=1");
    if (in.config.noSceneCut)
        addParam(params, "scenecut=0");
    // x264's profile only limits: the fastest presets drop CABAC and would
    // send Baseline where Main or High was asked for.
    if (in.profile == "main" || in.profile == "high")
        addParam(params, "cabac=1");
    if (!params.empty())
        add(out, "x264-params", params);
}

void x265Options(const OptionsInput& in, EncoderOptions& out)
{
    add(out, "preset", presetOf(in.config));
    add(out, "tune", "zerolatency");
    std::string params = in.cbr ? "log-level=error:strict-cbr=1" : "log-level=error";
    if (in.config.noSceneCut)
        addParam(params, "scenecut=0");
    // x265's pool workers pin themselves to their NUMA node, the whole
    // machine on most: held to fewer processors, it runs without them.
    if (in.cpus.narrowed)
        addParam(params, "pools=none");
    add(out, "x265-params", params);
}

void nvencOptions(const OptionsInput& in, EncoderOptions& out)
{
    out.nvencGpuFrames = true;
    add(out, "preset", "p4");
    add(out, "tune", in.config.lowLatency ? "ll" : "hq");
    add(out, "rc", in.cbr ? "cbr" : "vbr");
    if (in.config.noSceneCut)
        add(out, "no-scenecut", "1");
    if (in.config.lowLatency)
        add(out, "zerolatency", "1");
    if (in.config.codec == "h264" && !in.profile.empty())
        add(out, "profile", in.profile);
    add(out, "spatial-aq", "1");
    if (in.cbr)
        add(out, "multipass", "qres");
}

void qsvOptions(const OptionsInput& in, EncoderOptions& out)
{
    add(out, "preset", "veryfast");
    if (in.config.lowPower)
        add(out, "low_power", "1");
    if (in.config.codec == "h264" && !in.profile.empty())
        add(out, "profile", in.profile);
}

void amfOptions(const OptionsInput& in, EncoderOptions& out)
{
    add(out, "usage", in.config.lowLatency ? "lowlatency" : "transcoding");
    add(out, "quality", "speed");
    add(out, "rc", in.cbr ? "cbr" : "vbr_peak");
    if (in.config.codec == "h264" && !in.profile.empty())
        add(out, "profile", in.profile == "baseline" ? std::string("constrained_baseline") : in.profile);
}

void mfOptions(const OptionsInput& in, EncoderOptions& out)
{
    add(out, "rate_control", in.cbr ? "cbr" : "pc_vbr");
    add(out, "hw_encoding", "1");
    if (in.config.lowLatency)
        add(out, "scenario", "live_streaming");
}

void vaapiOptions(const OptionsInput& in, EncoderOptions& out)
{
    add(out, "rc_mode", in.cbr ? "CBR" : "VBR");
    if (in.config.lowPower)
        add(out, "low_power", "1");
    out.vaapi = true;
}

void svtav1Options(const OptionsInput& in, EncoderOptions& out) { add(out, "preset", in.config.lowLatency ? "10" : "8"); }
void rav1eOptions(const OptionsInput&, EncoderOptions& out) { add(out, "speed", "10"); }

void aomOptions(const OptionsInput&, EncoderOptions& out)
{
    add(out, "cpu-used", "8");
    add(out, "usage", "realtime");
}

// The ProRes profile names in profile-number order; any other name is "standard" (2).
constexpr std::string_view kProresProfiles[] = {"proxy", "lt", "standard", "hq", "4444", "4444xq"};

void proresNumberOptions(const OptionsInput& in, EncoderOptions& out)
{
    out.profileNumber = 2;
    for (int i = 0; i < int(std::size(kProresProfiles)); ++i)
        if (in.config.proresProfile == kProresProfiles[i])
            out.profileNumber = i;
    add(out, "vendor", "apl0");
}

void proresNamedOptions(const OptionsInput& in, EncoderOptions& out)
{
    add(out, "profile", in.config.proresProfile);
    if (in.encoder == "prores_ks")
        add(out, "vendor", "apl0");
}

void dnxhdOptions(const OptionsInput& in, EncoderOptions& out) { add(out, "profile", in.config.dnxhdProfile); }
void mjpegOptions(const OptionsInput&, EncoderOptions& out) { out.mjpeg = true; }
void mpeg2Options(const OptionsInput&, EncoderOptions& out) { out.mpeg2 = true; }

enum class Match { Exact, Suffix, Prefix };

struct OptionsRow {
    Match match;
    std::string_view name;
    OptionsFill fill;
};

// The first matching row applies.
constexpr OptionsRow kOptionRows[] = {
    {Match::Suffix, "_videotoolbox", &videotoolboxOptions},
    {Match::Exact, "libx264", &x264Options},
    {Match::Exact, "libx265", &x265Options},
    {Match::Suffix, "_nvenc", &nvencOptions},
    {Match::Suffix, "_qsv", &qsvOptions},
    {Match::Suffix, "_amf", &amfOptions},
    {Match::Suffix, "_mf", &mfOptions},
    {Match::Suffix, "_vaapi", &vaapiOptions},
    {Match::Exact, "libsvtav1", &svtav1Options},
    {Match::Exact, "librav1e", &rav1eOptions},
    {Match::Exact, "libaom-av1", &aomOptions},
    {Match::Exact, "prores_aw", &proresNumberOptions},
    {Match::Exact, "prores", &proresNumberOptions},
    {Match::Prefix, "prores", &proresNamedOptions},
    {Match::Exact, "dnxhd", &dnxhdOptions},
    {Match::Exact, "mjpeg", &mjpegOptions},
    {Match::Exact, "mpeg2video", &mpeg2Options},
};

bool rowMatches(const OptionsRow& row, const std::string& encoder)
{
    switch (row.match) {
    case Match::Exact:
        return encoder == row.name;
    case Match::Suffix:
        return endsWith(encoder, row.name);
    case Match::Prefix:
        return encoder.starts_with(row.name);
    }
    return false;
}

}  // namespace

int gopFrames(const VideoSpec& config)
{
    const double seconds = config.gopSeconds > 0 ? config.gopSeconds : 2.0;
    const double rate = config.fpsDen > 0 ? double(config.fpsNum) / config.fpsDen : 0.0;
    return std::max(1, int(std::lround(seconds * rate)));
}

EncoderCpus processEncoderCpus() { return EncoderCpus{codecThreads(), cpuSetNarrowed()}; }

EncoderOptions encoderOptions(const VideoSpec& config, const std::string& encoder, bool cbr, EncoderCpus cpus)
{
    EncoderOptions out;
    out.threads = config.threads >= 1 ? config.threads : std::max(1, cpus.threads);
    const OptionsInput in{config, encoder, lower(config.profile), cbr, cpus};
    for (const OptionsRow& row : kOptionRows) {
        if (rowMatches(row, encoder)) {
            row.fill(in, out);
            break;
        }
    }
    return out;
}

}  // namespace kvn::enc
