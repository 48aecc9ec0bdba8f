/*
 * Fixes the data layouts, numeric values and function signatures that cross the boundary to the
 * NDI runtime. The structures are plain records with borrowed pointers, so ownership lies in the
 * order of calls: a frame filled by the capture call goes back through the matching free call, and
 * an instance is ended by its destroy call. Integers have fixed widths so that both sides agree on
 * sizes, and the default member values give callers a starting record to override.
 */
#pragma once
// The NDI runtime's structures, values and entry points as this program
// calls them through kvn::ndi::Lib (ndi_lib.h). The runtime is loaded at run
// time; these declarations describe its binary interface as the program's
// stand-in runtime exports it. A build against a vendor's runtime takes the
// vendor's header in this one's place.
#include <cstdint>

namespace kvn::ndi {

// A four-character code, first character in the lowest byte.
constexpr std::uint32_t fourcc(char a, char b, char c, char d)
{
    // The inner cast to an unsigned byte stops a negative char from spreading its sign bits over
    // the higher bytes. 'U', 'Y', 'V', 'Y' are 0x55, 0x59, 0x56, 0x59 and give 0x59565955.
    return std::uint32_t(std::uint8_t(a)) | (std::uint32_t(std::uint8_t(b)) << 8) |
           (std::uint32_t(std::uint8_t(c)) << 16) | (std::uint32_t(std::uint8_t(d)) << 24);
}

namespace codes {
inline constexpr std::uint32_t UYVY = fourcc('U', 'Y', 'V', 'Y');
inline constexpr std::uint32_t UYVA = fourcc('U', 'Y', 'V', 'A');
inline constexpr std::uint32_t NV12 = fourcc('N', 'V', '1', '2');
inline constexpr std::uint32_t I420 = fourcc('I', '4', '2', '0');
// The same three planes as I420 but with the two chroma planes swapped, so taking one for the
// other gives wrong colours.
inline constexpr std::uint32_t YV12 = fourcc('Y', 'V', '1', '2');
inline constexpr std::uint32_t BGRA = fourcc('B', 'G', 'R', 'A');
inline constexpr std::uint32_t BGRX = fourcc('B', 'G', 'R', 'X');
inline constexpr std::uint32_t RGBA = fourcc('R', 'G', 'B', 'A');
inline constexpr std::uint32_t RGBX = fourcc('R', 'G', 'B', 'X');
inline constexpr std::uint32_t P216 = fourcc('P', '2', '1', '6');  // 16-bit 4:2:2, not taken
inline constexpr std::uint32_t FLTp = fourcc('F', 'L', 'T', 'p');  // planar 32-bit float sound
}  // namespace codes

using find_instance_t = void*;
using recv_instance_t = void*;
using send_instance_t = void*;

// The 32-bit underlying type sets the size of the capture call's return value. It also makes a
// number outside this list a valid value to switch on; NdiSource::recvLoop lets such a number fall
// into its default case.
enum frame_type_e : std::int32_t {
    frame_type_none = 0,
    frame_type_video = 1,
    frame_type_audio = 2,
    frame_type_metadata = 3,
    frame_type_error = 4,
    frame_type_status_change = 100,
};

// The frame record stores this as a plain 32-bit integer. NdiSource::onVideo reports the
// interleaved value as interlaced and any other value as not interlaced.
enum frame_format_type_e : std::int32_t {
    frame_format_type_interleaved = 0,
    frame_format_type_progressive = 1,
    frame_format_type_field_0 = 2,
    frame_format_type_field_1 = 3,
};

// The numbers do not follow the data rate: audio only is 10 while the lowest picture quality is 0.
// Compare them for equality, not by size.
enum recv_bandwidth_e : std::int32_t {
    recv_bandwidth_metadata_only = -10,
    recv_bandwidth_audio_only = 10,
    recv_bandwidth_lowest = 0,
    recv_bandwidth_highest = 100,
};

inline constexpr std::int32_t recv_color_format_UYVY_BGRA = 1;
inline constexpr std::int64_t send_timecode_synthesize = INT64_MAX;
// Equal in number to send_timecode_synthesize, but it applies to received frames: the time is
// unknown, and NdiSource::onVideo then takes the local clock.
inline constexpr std::int64_t recv_timestamp_undefined = INT64_MAX;

struct source_t {
    const char* p_ndi_name = nullptr;
    const char* p_url_address = nullptr;
};

// Member order and types are part of the binary interface. With 8-byte pointers the seven 4-byte
// members end at byte 28, four bytes of padding follow and timecode starts at 32; adding or moving
// a member shifts what the runtime reads and writes.
struct video_frame_v2_t {
    std::int32_t xres = 0;
    std::int32_t yres = 0;
    std::uint32_t FourCC = codes::UYVY;
    std::int32_t frame_rate_N = 30000;
    std::int32_t frame_rate_D = 1001;
    float picture_aspect_ratio = 0;
    std::int32_t frame_format_type = frame_format_type_progressive;
    std::int64_t timecode = send_timecode_synthesize;
    std::uint8_t* p_data = nullptr;
    // Bytes from the start of one row to the next. NdiSender gives the exact row size, 3840 for
    // 1920 pixels of UYVY; NdiSource::onVideo refuses zero and negative values.
    std::int32_t line_stride_in_bytes = 0;
    const char* p_metadata = nullptr;
    std::int64_t timestamp = 0;
};

struct audio_frame_v3_t {
    std::int32_t sample_rate = 48000;
    std::int32_t no_channels = 2;
    // Counted per channel: 480 samples on 2 channels are 960 floats.
    std::int32_t no_samples = 0;
    std::int64_t timecode = send_timecode_synthesize;
    std::uint32_t FourCC = codes::FLTp;
    std::uint8_t* p_data = nullptr;
    // Bytes, not floats, between the starts of two channel planes: 1920 for packed planes of 480
    // floats.
    std::int32_t channel_stride_in_bytes = 0;
    const char* p_metadata = nullptr;
    std::int64_t timestamp = 0;
};

struct metadata_frame_t {
    std::int32_t length = 0;  // bytes, the terminating zero included
    std::int64_t timecode = send_timecode_synthesize;
    // Not const, so NdiSource::sendMetadata makes a writable copy of its text to point this at.
    char* p_data = nullptr;
};

struct find_create_t {
    bool show_local_sources = true;
    const char* p_groups = nullptr;
    const char* p_extra_ips = nullptr;
};

struct recv_create_v3_t {
    source_t source_to_connect_to;
    std::int32_t color_format = recv_color_format_UYVY_BGRA;
    std::int32_t bandwidth = recv_bandwidth_highest;
    bool allow_video_fields = true;
    const char* p_ndi_recv_name = nullptr;
};

struct send_create_t {
    const char* p_ndi_name = nullptr;
    const char* p_groups = nullptr;
    bool clock_video = true;
    bool clock_audio = true;
};

struct tally_t {
    bool on_program = false;
    bool on_preview = false;
};

// The entry points, in the order of kvn::ndi::Lib.
using initialize_fn = bool();
using find_create_v2_fn = find_instance_t(const find_create_t*);
using find_wait_for_sources_fn = bool(find_instance_t, std::uint32_t timeoutMs);
using find_get_current_sources_fn = const source_t*(find_instance_t, std::uint32_t* count);
using find_destroy_fn = void(find_instance_t);
using recv_create_v3_fn = recv_instance_t(const recv_create_v3_t*);
using recv_destroy_fn = void(recv_instance_t);
using recv_capture_v3_fn = frame_type_e(recv_instance_t, video_frame_v2_t*, audio_frame_v3_t*, metadata_frame_t*,
                                        std::uint32_t timeoutMs);
using recv_free_video_v2_fn = void(recv_instance_t, const video_frame_v2_t*);
using recv_free_audio_v3_fn = void(recv_instance_t, const audio_frame_v3_t*);
using recv_free_metadata_fn = void(recv_instance_t, const metadata_frame_t*);
using recv_set_tally_fn = bool(recv_instance_t, const tally_t*);
using recv_send_metadata_fn = bool(recv_instance_t, const metadata_frame_t*);
using recv_get_no_connections_fn = int(recv_instance_t);
using recv_ptz_is_supported_fn = bool(recv_instance_t);
using recv_ptz_pan_tilt_speed_fn = bool(recv_instance_t, float panSpeed, float tiltSpeed);
using recv_ptz_pan_tilt_fn = bool(recv_instance_t, float pan, float tilt);
using recv_ptz_zoom_speed_fn = bool(recv_instance_t, float speed);
using recv_ptz_zoom_fn = bool(recv_instance_t, float zoom);
using recv_ptz_focus_speed_fn = bool(recv_instance_t, float speed);
using recv_ptz_auto_focus_fn = bool(recv_instance_t);
using recv_ptz_store_preset_fn = bool(recv_instance_t, int preset);
using recv_ptz_recall_preset_fn = bool(recv_instance_t, int preset, float speed);
using send_create_fn = send_instance_t(const send_create_t*);
using send_destroy_fn = void(send_instance_t);
using send_send_video_v2_fn = void(send_instance_t, const video_frame_v2_t*);
using send_send_audio_v3_fn = void(send_instance_t, const audio_frame_v3_t*);
using send_get_tally_fn = bool(send_instance_t, tally_t*, std::uint32_t timeoutMs);
using send_get_no_connections_fn = int(send_instance_t, std::uint32_t timeoutMs);
using version_fn = const char*();

}  // namespace kvn::ndi
