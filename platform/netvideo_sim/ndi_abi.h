/*
 * Fixes the binary contract between a program that loads the runtime and the library behind it:
 * structure layouts, enumerator values and unmangled function names. A caller creates a finder,
 * receiver or sender, passes the returned handle to the other calls of that group and ends with
 * its destroy function. Captured frames go back through the free function of their kind. Field
 * order, types and values have to stay as they are, since a separately built caller would not
 * notice a change.
 */
#pragma once
// The binary interface of the stand-in NDI runtime (libndi.so.6): the C
// structures and entry points it exports, as a runtime's own header states
// them. The program declares the same interface in its own header
// (devices/netvideo/ndi_runtime.h); a test holds the two layouts together.
#include <cstdint>

// Keeps a function exported even when the library is built with hidden visibility.
#define KVN_NETSIM_API __attribute__((visibility("default")))

extern "C" {

// Packs the first character into the lowest byte, as fourccOf does, but from four separate
// characters and usable as a constant: ('N', 'V', '1', '2') gives 0x3231564E.
#define KVN_NETSIM_FOURCC(a, b, c, d) \
    (std::uint32_t(std::uint8_t(a)) | (std::uint32_t(std::uint8_t(b)) << 8) | (std::uint32_t(std::uint8_t(c)) << 16) | \
     (std::uint32_t(std::uint8_t(d)) << 24))

// All three handles are plain void pointers, so the compiler accepts a finder where a receiver is
// expected.
typedef void* NDIlib_find_instance_t;
typedef void* NDIlib_recv_instance_t;
typedef void* NDIlib_send_instance_t;

// The fixed 32-bit base makes the size of a returned value part of the interface and not the
// compiler's choice.
enum NDIlib_frame_type_e : std::int32_t {
    NDIlib_frame_type_none = 0,
    NDIlib_frame_type_video = 1,
    NDIlib_frame_type_audio = 2,
    NDIlib_frame_type_metadata = 3,
    NDIlib_frame_type_error = 4,
    NDIlib_frame_type_status_change = 100,
};

enum NDIlib_frame_format_type_e : std::int32_t {
    NDIlib_frame_format_type_interleaved = 0,
    NDIlib_frame_format_type_progressive = 1,
    NDIlib_frame_format_type_field_0 = 2,
    NDIlib_frame_format_type_field_1 = 3,
};

// The numbers do not rank by amount of data: audio_only is 10, above lowest at 0. Test for
// equality, not with less-than.
enum NDIlib_recv_bandwidth_e : std::int32_t {
    NDIlib_recv_bandwidth_metadata_only = -10,
    NDIlib_recv_bandwidth_audio_only = 10,
    NDIlib_recv_bandwidth_lowest = 0,
    NDIlib_recv_bandwidth_highest = 100,
};

// Both markers are the largest 64-bit value, so test for them before doing arithmetic on a time:
// adding even 1 would overflow.
inline constexpr std::int64_t NDIlib_send_timecode_synthesize = INT64_MAX;
inline constexpr std::int64_t NDIlib_recv_timestamp_undefined = INT64_MAX;

struct NDIlib_source_t {
    const char* p_ndi_name;
    const char* p_url_address;
};

// On a 64-bit platform the seven 32-bit fields take 28 bytes and four bytes of padding follow, so
// timecode starts at 32, p_data at 40 and timestamp at 64, 72 bytes in all.
struct NDIlib_video_frame_v2_t {
    std::int32_t xres;
    std::int32_t yres;
    std::uint32_t FourCC;
    std::int32_t frame_rate_N;
    std::int32_t frame_rate_D;
    float picture_aspect_ratio;
    std::int32_t frame_format_type;
    std::int64_t timecode;
    std::uint8_t* p_data;
    std::int32_t line_stride_in_bytes;
    const char* p_metadata;
    std::int64_t timestamp;
};

// The order is not that of the video frame: FourCC follows timecode here. On a 64-bit platform
// timecode starts at 16 and p_data at 32.
struct NDIlib_audio_frame_v3_t {
    std::int32_t sample_rate;
    std::int32_t no_channels;
    std::int32_t no_samples;
    std::int64_t timecode;
    std::uint32_t FourCC;
    std::uint8_t* p_data;
    std::int32_t channel_stride_in_bytes;
    const char* p_metadata;
    std::int64_t timestamp;
};

// The text "abc" has length 4.
struct NDIlib_metadata_frame_t {
    std::int32_t length;  // bytes with the terminating zero
    std::int64_t timecode;
    char* p_data;
};

struct NDIlib_find_create_t {
    bool show_local_sources;
    const char* p_groups;
    const char* p_extra_ips;
};

// The source is held by value as two pointers, so on a 64-bit platform color_format starts at 16.
struct NDIlib_recv_create_v3_t {
    NDIlib_source_t source_to_connect_to;
    std::int32_t color_format;
    std::int32_t bandwidth;
    bool allow_video_fields;
    const char* p_ndi_recv_name;
};

struct NDIlib_send_create_t {
    const char* p_ndi_name;
    const char* p_groups;
    bool clock_video;
    bool clock_audio;
};

struct NDIlib_tally_t {
    bool on_program;
    bool on_preview;
};

KVN_NETSIM_API bool NDIlib_initialize(void);
KVN_NETSIM_API const char* NDIlib_version(void);
KVN_NETSIM_API NDIlib_find_instance_t NDIlib_find_create_v2(const NDIlib_find_create_t* settings);
KVN_NETSIM_API bool NDIlib_find_wait_for_sources(NDIlib_find_instance_t finder, std::uint32_t timeoutMs);
KVN_NETSIM_API const NDIlib_source_t* NDIlib_find_get_current_sources(NDIlib_find_instance_t finder, std::uint32_t* count);
KVN_NETSIM_API void NDIlib_find_destroy(NDIlib_find_instance_t finder);
KVN_NETSIM_API NDIlib_recv_instance_t NDIlib_recv_create_v3(const NDIlib_recv_create_v3_t* settings);
KVN_NETSIM_API void NDIlib_recv_destroy(NDIlib_recv_instance_t receiver);
// The returned type tells which of the three structures to read, and so which free function has to
// follow.
KVN_NETSIM_API NDIlib_frame_type_e NDIlib_recv_capture_v3(NDIlib_recv_instance_t receiver, NDIlib_video_frame_v2_t* video,
                                           NDIlib_audio_frame_v3_t* audio, NDIlib_metadata_frame_t* metadata,
                                           std::uint32_t timeoutMs);
// The strict ledger knows a frame by its data pointer, a stamp field and the receiver handle, so
// the structure has to come back unchanged and through the receiver that captured it.
KVN_NETSIM_API void NDIlib_recv_free_video_v2(NDIlib_recv_instance_t receiver, const NDIlib_video_frame_v2_t* frame);
KVN_NETSIM_API void NDIlib_recv_free_audio_v3(NDIlib_recv_instance_t receiver, const NDIlib_audio_frame_v3_t* frame);
KVN_NETSIM_API void NDIlib_recv_free_metadata(NDIlib_recv_instance_t receiver, const NDIlib_metadata_frame_t* frame);
KVN_NETSIM_API bool NDIlib_recv_set_tally(NDIlib_recv_instance_t receiver, const NDIlib_tally_t* tally);
KVN_NETSIM_API bool NDIlib_recv_send_metadata(NDIlib_recv_instance_t receiver, const NDIlib_metadata_frame_t* frame);
KVN_NETSIM_API int NDIlib_recv_get_no_connections(NDIlib_recv_instance_t receiver);
KVN_NETSIM_API bool NDIlib_recv_ptz_is_supported(NDIlib_recv_instance_t receiver);
KVN_NETSIM_API bool NDIlib_recv_ptz_pan_tilt_speed(NDIlib_recv_instance_t receiver, float panSpeed, float tiltSpeed);
KVN_NETSIM_API bool NDIlib_recv_ptz_pan_tilt(NDIlib_recv_instance_t receiver, float pan, float tilt);
KVN_NETSIM_API bool NDIlib_recv_ptz_zoom_speed(NDIlib_recv_instance_t receiver, float speed);
KVN_NETSIM_API bool NDIlib_recv_ptz_zoom(NDIlib_recv_instance_t receiver, float zoom);
KVN_NETSIM_API bool NDIlib_recv_ptz_focus_speed(NDIlib_recv_instance_t receiver, float speed);
KVN_NETSIM_API bool NDIlib_recv_ptz_auto_focus(NDIlib_recv_instance_t receiver);
KVN_NETSIM_API bool NDIlib_recv_ptz_store_preset(NDIlib_recv_instance_t receiver, int preset);
KVN_NETSIM_API bool NDIlib_recv_ptz_recall_preset(NDIlib_recv_instance_t receiver, int preset, float speed);
KVN_NETSIM_API NDIlib_send_instance_t NDIlib_send_create(const NDIlib_send_create_t* settings);
KVN_NETSIM_API void NDIlib_send_destroy(NDIlib_send_instance_t sender);
KVN_NETSIM_API void NDIlib_send_send_video_v2(NDIlib_send_instance_t sender, const NDIlib_video_frame_v2_t* frame);
KVN_NETSIM_API void NDIlib_send_send_audio_v3(NDIlib_send_instance_t sender, const NDIlib_audio_frame_v3_t* frame);
KVN_NETSIM_API bool NDIlib_send_get_tally(NDIlib_send_instance_t sender, NDIlib_tally_t* tally, std::uint32_t timeoutMs);
KVN_NETSIM_API int NDIlib_send_get_no_connections(NDIlib_send_instance_t sender, std::uint32_t timeoutMs);

}  // extern "C"
