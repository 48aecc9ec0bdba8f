#pragma once
// The OMT library's structures, values and entry points as this program
// calls them through kvn::omt::Lib (omt_lib.h). The library is loaded at run
// time; these declarations describe its binary interface as the program's
// stand-in library exports it. A build against the published library takes
// its header in this one's place.
#include <cstdint>

namespace kvn::omt {

// A four-character code, first character in the lowest byte.
constexpr std::int32_t fourcc(char a, char b, char c, char d)
{
    return std::int32_t(std::uint32_t(std::uint8_t(a)) | (std::uint32_t(std::uint8_t(b)) << 8) |
                        (std::uint32_t(std::uint8_t(c)) << 16) | (std::uint32_t(std::uint8_t(d)) << 24));
}

namespace codecs {
inline constexpr std::int32_t UYVY = fourcc('U', 'Y', 'V', 'Y');
inline constexpr std::int32_t UYVA = fourcc('U', 'Y', 'V', 'A');  // 4:2:2 rows, then one alpha byte a pixel
inline constexpr std::int32_t BGRA = fourcc('B', 'G', 'R', 'A');
inline constexpr std::int32_t BGRX = fourcc('B', 'G', 'R', 'X');
inline constexpr std::int32_t FPA1 = fourcc('F', 'P', 'A', '1');  // planar 32-bit float sound
}  // namespace codecs

using receive_t = void;
using send_t = void;

// Frame types, also combined as masks.
enum FrameType : std::int32_t {
    FrameNone = 0,
    FrameMetadata = 1,
    FrameVideo = 2,
    FrameAudio = 4,
};

// A picture's flags.
enum VideoFlags : std::int32_t {
    VideoInterlaced = 1,
    VideoAlpha = 2,
    VideoPremultiplied = 4,
    VideoPreview = 8,
};

// A receiver's flags.
inline constexpr std::int32_t kReceivePreview = 1;
// The receiver's preferred format: UYVY, or BGRA when the sender has alpha.
inline constexpr std::int32_t kPreferUyvyOrBgra = 1;

struct MediaFrame {
    std::int32_t Type = 0;       // one FrameType
    std::int64_t Timestamp = 0;  // 100 ns units; 0 or less: none given
    std::int32_t Codec = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Stride = 0;  // bytes a row; 0 or less: rows without padding
    std::int32_t Flags = 0;   // VideoFlags
    std::int32_t FrameRateN = 0;
    std::int32_t FrameRateD = 0;
    float AspectRatio = 0;
    std::int32_t ColorSpace = 0;  // 601, 709, or another value when not known
    std::int32_t SampleRate = 0;
    std::int32_t Channels = 0;
    std::int32_t SamplesPerChannel = 0;
    void* Data = nullptr;  // pictures as the codec lays them out; sound planar
    std::int32_t DataLength = 0;
    void* FrameMetadata = nullptr;
    std::int32_t FrameMetadataLength = 0;
};

struct Tally {
    std::int32_t preview = 0;
    std::int32_t program = 0;
};

// Sixteen counters, zero-filled by the caller before the call.
struct Statistics {
    std::int64_t BytesSent = 0;
    std::int64_t BytesReceived = 0;
    std::int64_t BytesSentSinceLast = 0;
    std::int64_t BytesReceivedSinceLast = 0;
    std::int64_t Frames = 0;
    std::int64_t FramesSinceLast = 0;
    std::int64_t FramesDropped = 0;
    std::int64_t CodecTime = 0;
    std::int64_t CodecTimeSinceLast = 0;
    std::int64_t Reserved[7] = {};
};

extern "C" {
using discovery_getaddresses_fn = char**(int* count);
using receive_create_fn = receive_t*(const char* address, int frameTypes, int preferredFormat, int flags);
using receive_destroy_fn = void(receive_t* receive);
using receive_fn = MediaFrame*(receive_t* receive, int frameTypes, int timeoutMs);
using receive_settally_fn = void(receive_t* receive, Tally* tally);
using receive_setflags_fn = void(receive_t* receive, int flags);
using receive_setsuggestedquality_fn = void(receive_t* receive, int quality);
using send_create_fn = send_t*(const char* name, int quality);
using send_destroy_fn = void(send_t* send);
using send_fn = int(send_t* send, MediaFrame* frame);
using send_connections_fn = int(send_t* send);
using send_getaddress_fn = int(send_t* send, char* address, int maxLength);
using send_getvideostatistics_fn = void(send_t* send, Statistics* statistics);
using receive_getvideostatistics_fn = void(receive_t* receive, Statistics* statistics);
using setloggingfilename_fn = void(const char* path);
}

}  // namespace kvn::omt
