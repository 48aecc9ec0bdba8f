#pragma once
// The binary interface of the stand-in OMT library (libomt.so, which needs
// its codec library libvmx.so beside it): the C structures and entry points
// it exports. A program that loads it declares the same layouts itself.
#include <cstdint>

#define KVN_NETSIM_API __attribute__((visibility("default")))

extern "C" {

typedef struct omt_receive_s omt_receive_t;
typedef struct omt_send_s omt_send_t;

// Frame types, also combined as masks.
enum OMTFrameType : std::int32_t {
    OMTFrameType_None = 0,
    OMTFrameType_Metadata = 1,
    OMTFrameType_Video = 2,
    OMTFrameType_Audio = 4,
};

// Picture flags of a frame.
enum OMTVideoFlags : std::int32_t {
    OMTVideoFlags_None = 0,
    OMTVideoFlags_Interlaced = 1,
    OMTVideoFlags_Alpha = 2,
    OMTVideoFlags_PreMultiplied = 4,
    OMTVideoFlags_Preview = 8,
};

// Receiver flags (omt_receive_setflags).
enum OMTReceiveFlags : std::int32_t {
    OMTReceiveFlags_None = 0,
    OMTReceiveFlags_Preview = 1,
};

// Suggested and sender qualities.
enum OMTQuality : std::int32_t {
    OMTQuality_Default = 0,
    OMTQuality_Low = 1,
    OMTQuality_Medium = 50,
    OMTQuality_High = 100,
};

struct OMTMediaFrame {
    std::int32_t Type;       // one OMTFrameType
    std::int64_t Timestamp;  // 100 ns units; 0 or less: none given
    std::int32_t Codec;      // four-character code: UYVY, UYVA, BGRA, BGRX, FPA1
    std::int32_t Width;
    std::int32_t Height;
    std::int32_t Stride;  // bytes a row; 0 or less: rows without padding
    std::int32_t Flags;   // OMTVideoFlags
    std::int32_t FrameRateN;
    std::int32_t FrameRateD;
    float AspectRatio;
    std::int32_t ColorSpace;  // 601, 709, or 0 when not known
    std::int32_t SampleRate;
    std::int32_t Channels;
    std::int32_t SamplesPerChannel;
    void* Data;  // pictures as the codec lays them out; sound planar 32-bit float
    std::int32_t DataLength;
    void* FrameMetadata;
    std::int32_t FrameMetadataLength;
};

struct OMTTally {
    std::int32_t preview;
    std::int32_t program;
};

// Sixteen counters; the caller zero-fills the record before the call.
struct OMTStatistics {
    std::int64_t BytesSent;
    std::int64_t BytesReceived;
    std::int64_t BytesSentSinceLast;
    std::int64_t BytesReceivedSinceLast;
    std::int64_t Frames;
    std::int64_t FramesSinceLast;
    std::int64_t FramesDropped;
    std::int64_t CodecTime;
    std::int64_t CodecTimeSinceLast;
    std::int64_t Reserved[7];
};

KVN_NETSIM_API char** omt_discovery_getaddresses(int* count);  // valid until the next call
KVN_NETSIM_API omt_receive_t* omt_receive_create(const char* address, int frameTypes, int preferredFormat, int flags);
KVN_NETSIM_API void omt_receive_destroy(omt_receive_t* receive);
KVN_NETSIM_API OMTMediaFrame* omt_receive(omt_receive_t* receive, int frameTypes, int timeoutMs);  // valid until the next call
KVN_NETSIM_API void omt_receive_settally(omt_receive_t* receive, OMTTally* tally);
KVN_NETSIM_API void omt_receive_setflags(omt_receive_t* receive, int flags);
KVN_NETSIM_API void omt_receive_setsuggestedquality(omt_receive_t* receive, int quality);
KVN_NETSIM_API void omt_receive_getvideostatistics(omt_receive_t* receive, OMTStatistics* statistics);
KVN_NETSIM_API omt_send_t* omt_send_create(const char* name, int quality);
KVN_NETSIM_API void omt_send_destroy(omt_send_t* send);
KVN_NETSIM_API int omt_send(omt_send_t* send, OMTMediaFrame* frame);
KVN_NETSIM_API int omt_send_connections(omt_send_t* send);
KVN_NETSIM_API int omt_send_getaddress(omt_send_t* send, char* address, int maxLength);
KVN_NETSIM_API void omt_send_getvideostatistics(omt_send_t* send, OMTStatistics* statistics);
KVN_NETSIM_API void omt_setloggingfilename(const char* path);

}  // extern "C"
