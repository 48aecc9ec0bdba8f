/*
 * Keeps the ordered encoder names of each codec family, filters them by what the FFmpeg build has,
 * and finds working hardware encoders by opening them. The H.264 and HEVC results sit in one
 * process-wide cache behind a mutex, which the probe, the query and the seeding share. VideoSpec's
 * methods build on this to pick the capture format and to decide whether frames may stay on the
 * GPU.
 */
#include "outputs/encoder/encoder_choice.h"
#include "outputs/encoder/encoder_params.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <array>
#include <mutex>
#include <string_view>

namespace kvn::enc {

namespace {

struct EncoderList {
    std::string_view codec;
    std::vector<std::string_view> hardware;
    std::vector<std::string_view> software;
};

// Order is preference: defaultEncoders keeps it, and the probe takes the first name that opens.
const std::vector<EncoderList>& encoderLists()
{
    static const std::vector<EncoderList> lists = {
        {"h264", {"h264_nvenc", "h264_qsv", "h264_amf", "h264_mf"}, {"libx264", "libopenh264"}},
        {"hevc", {"hevc_nvenc", "hevc_qsv", "hevc_amf", "hevc_mf"}, {"libx265"}},
        {"av1", {"av1_nvenc", "av1_qsv", "av1_amf", "av1_vaapi"}, {"libsvtav1", "librav1e", "libaom-av1"}},
        {"mpeg2", {}, {"mpeg2video"}},
        {"prores", {}, {"prores_aw", "prores_ks", "prores"}},
        {"dnxhd", {}, {"dnxhd"}},
        {"mjpeg", {}, {"mjpeg"}},
        {"rawvideo", {}, {"rawvideo"}},
        {"dvvideo", {}, {"dvvideo"}},
        {"wmv1", {}, {"wmv1", "wmv2"}},
        {"wmv2", {}, {"wmv2", "wmv1"}},
    };
    return lists;
}

constexpr std::string_view kHardwareSuffixes[] = {"_nvenc", "_qsv", "_amf", "_mf", "_videotoolbox", "_vaapi", "_v4l2m2m"};

struct ProbeCache {
    std::mutex mutex;
    bool probed = false;
    HardwareEncoders names;
};

// A function-local static, so the cache is built on first use and its construction is thread-safe.
ProbeCache& probeCache()
{
    static ProbeCache cache;
    return cache;
}

// Relies on the hardware names coming first and on the H.264 and HEVC software names all starting
// with "lib": the first of those ends the search. Empty when no hardware encoder opens.
std::string firstWorkingHardware(const std::string& codec)
{
    for (const std::string& name : defaultEncoders(codec, true)) {
        if (name.starts_with("lib"))
            break;
        if (canOpenEncoder(name))
            return name;
    }
    return {};
}

}  // namespace

// The other list follows as a fallback, so `preferHardware` changes the order and never the set of
// names. An unknown codec gives an empty list.
std::vector<std::string> defaultEncoders(const std::string& codec, bool preferHardware)
{
    std::vector<std::string> names;
    for (const EncoderList& list : encoderLists()) {
        if (list.codec != codec)
            continue;
        for (const auto* part : preferHardware ? std::array{&list.hardware, &list.software}
                                               : std::array{&list.software, &list.hardware})
            for (std::string_view name : *part)
                if (hasEncoder(std::string(name)))
                    names.emplace_back(name);
    }
    return names;
}

bool isHardwareEncoder(const std::string& name)
{
    for (std::string_view suffix : kHardwareSuffixes)
        if (name.ends_with(suffix))
            return true;
    return false;
}

bool hasEncoder(const std::string& name) { return avcodec_find_encoder_by_name(name.c_str()) != nullptr; }

// Being in the build does not mean that the driver or device is there, so only a real open tells.
bool canOpenEncoder(const std::string& name)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (!codec || name.ends_with("_vaapi"))
        return false;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return false;
    context->width = 640;
    context->height = 360;
    context->time_base = AVRational{1, 30};
    context->framerate = AVRational{30, 1};
    context->bit_rate = 1000000;
    context->pix_fmt = AV_PIX_FMT_NV12;
    // NV12 stays when the encoder lists it or lists no formats; otherwise its first listed format
    // is used, so that the open does not fail over the pixel format alone.
    if (codec->pix_fmts) {
        bool nv12 = false;
        for (const AVPixelFormat* format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
            nv12 = nv12 || *format == AV_PIX_FMT_NV12;
        if (!nv12)
            context->pix_fmt = codec->pix_fmts[0];
    }
    const bool opened = avcodec_open2(context, codec, nullptr) >= 0;
    // Frees the context whether or not the open succeeded.
    avcodec_free_context(&context);
    return opened;
}

HardwareEncoders probeHardwareEncoders()
{
    ProbeCache& cache = probeCache();
    // Held through the whole probe, so a second caller waits for the answer instead of opening
    // encoders too. The mutex is not recursive: nothing called while probing may come back to this
    // cache.
    std::lock_guard lock(cache.mutex);
    if (!cache.probed) {
        cache.names = {firstWorkingHardware("h264"), firstWorkingHardware("hevc")};
        cache.probed = true;
    }
    return cache.names;
}

bool cachedHardwareEncoders(std::optional<HardwareEncoders>* names)
{
    ProbeCache& cache = probeCache();
    std::lock_guard lock(cache.mutex);
    // `names` is left as it was when nothing has been probed yet.
    if (names && cache.probed)
        *names = cache.names;
    return cache.probed;
}

void seedHardwareProbe(std::optional<HardwareEncoders> names)
{
    ProbeCache& cache = probeCache();
    std::lock_guard lock(cache.mutex);
    // With nullopt the next probeHardwareEncoders call probes the machine again.
    cache.probed = names.has_value();
    cache.names = names.value_or(HardwareEncoders{});
}

CaptureFormat VideoSpec::captureFormat() const
{
    const bool packed422 = codec == "prores" || codec == "dnxhd" || codec == "mjpeg" || codec == "rawvideo";
    return packed422 ? CaptureFormat::Uyvy : CaptureFormat::Nv12;
}

// True only for H.264 or HEVC on NVENC with the picture neither scaled nor cropped. May run the
// probe, and so block, when none of the configured encoders is in the build.
bool VideoSpec::wantsGpuFrames() const
{
    if (!hardware || (codec != "h264" && codec != "hevc"))
        return false;
    // A capture size below 1 counts as not given and does not rule GPU frames out.
    if ((captureWidth >= 1 && captureWidth != width) || (captureHeight >= 1 && captureHeight != height))
        return false;
    if (cropX != 0 || cropY != 0)
        return false;
    // The first configured name the build has decides, without being opened: with h264_qsv before
    // h264_nvenc, both in the build, the answer is false.
    for (const std::string& name : encoders)
        if (hasEncoder(name))
            return name.ends_with("_nvenc");
    const HardwareEncoders probed = probeHardwareEncoders();
    return (codec == "h264" ? probed.first : probed.second).ends_with("_nvenc");
}

}  // namespace kvn::enc
