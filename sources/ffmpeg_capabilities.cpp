/*
 * Asks the loaded FFmpeg libraries for their version, device types, encoders and input protocols,
 * and collects the names in one result.
 */
#include "sources/ffmpeg_capabilities.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avio.h>
#include <libavutil/avutil.h>
#include <libavutil/hwcontext.h>
}

namespace kvn {

namespace {
// The order here is the order reported; an encoder not named here is left out even if FFmpeg has
// it.
constexpr const char* kKnownEncoders[] = {
    "h264_videotoolbox", "hevc_videotoolbox", "h264_nvenc", "hevc_nvenc", "h264_qsv", "hevc_qsv",
    "h264_amf",          "hevc_amf",          "h264_vaapi", "hevc_vaapi", "libx264",  "libx265",
};
}  // namespace

FfmpegCapabilities ffmpegCapabilities()
{
    FfmpegCapabilities caps;
    if (const char* version = av_version_info())
        caps.version = version;
    // NONE both starts the walk and ends it. A listed type is built in, which does not prove that
    // a device is present.
    for (AVHWDeviceType type = av_hwdevice_iterate_types(AV_HWDEVICE_TYPE_NONE); type != AV_HWDEVICE_TYPE_NONE;
         type = av_hwdevice_iterate_types(type))
        if (const char* name = av_hwdevice_get_type_name(type))
            caps.hwDeviceTypes.emplace_back(name);
    for (const char* name : kKnownEncoders)
        if (avcodec_find_encoder_by_name(name))
            caps.encoders.emplace_back(name);
    // The cursor keeps the walk's place; the 0 asks for input protocols, not output ones.
    void* cursor = nullptr;
    while (const char* name = avio_enum_protocols(&cursor, 0))
        caps.inputProtocols.emplace_back(name);
    return caps;
}

}  // namespace kvn
