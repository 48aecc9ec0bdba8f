// The program's declarations of the NDI runtime's structures and the
// stand-in runtime's own must lay every field out alike: a field out of
// place would hand the input a wrong size, stride or buffer.
#include "devices/netvideo/ndi_runtime.h"
#include "devices/netvideo/omt_runtime.h"
#include "platform/netvideo_sim/ndi_abi.h"
#include "platform/netvideo_sim/omt_abi.h"

#include <cstddef>
#include <gtest/gtest.h>

namespace kvn::ndi {
namespace {

// Compares the distance of a field from the start of its structure on both sides; the field needs
// the same name in both. The # operators put structure and field into the failure text. A field of
// another width shows in the offset of a later field or in the size, unless padding takes up the
// difference.
#define KVN_SAME_FIELD(ours, theirs, field) EXPECT_EQ(offsetof(ours, field), offsetof(theirs, field)) << #ours "." #field

// Each structure is checked by its size and then by its fields. The size catches what offsets
// cannot, such as an extra field at the end of one side.
TEST(NdiBinaryInterface, StructuresMatchTheRuntimes)
{
    // A capture fills a frame that the caller owns, so a structure declared too short here would
    // be written past its end.
    EXPECT_EQ(sizeof(video_frame_v2_t), sizeof(NDIlib_video_frame_v2_t));
    KVN_SAME_FIELD(video_frame_v2_t, NDIlib_video_frame_v2_t, xres);
    KVN_SAME_FIELD(video_frame_v2_t, NDIlib_video_frame_v2_t, yres);
    KVN_SAME_FIELD(video_frame_v2_t, NDIlib_video_frame_v2_t, FourCC);
    KVN_SAME_FIELD(video_frame_v2_t, NDIlib_video_frame_v2_t, frame_rate_N);
    KVN_SAME_FIELD(video_frame_v2_t, NDIlib_video_frame_v2_t, frame_rate_D);
    KVN_SAME_FIELD(video_frame_v2_t, NDIlib_video_frame_v2_t, picture_aspect_ratio);
    KVN_SAME_FIELD(video_frame_v2_t, NDIlib_video_frame_v2_t, frame_format_type);
    KVN_SAME_FIELD(video_frame_v2_t, NDIlib_video_frame_v2_t, timecode);
    // The data pointer and the stride below are what the picture is read with; a shift in either
    // would give a wrong address or skewed lines.
    KVN_SAME_FIELD(video_frame_v2_t, NDIlib_video_frame_v2_t, p_data);
    KVN_SAME_FIELD(video_frame_v2_t, NDIlib_video_frame_v2_t, line_stride_in_bytes);
    KVN_SAME_FIELD(video_frame_v2_t, NDIlib_video_frame_v2_t, p_metadata);
    KVN_SAME_FIELD(video_frame_v2_t, NDIlib_video_frame_v2_t, timestamp);

    // The audio frame is a structure of its own, with the channel stride in place of the line
    // stride, so nothing checked above covers it.
    EXPECT_EQ(sizeof(audio_frame_v3_t), sizeof(NDIlib_audio_frame_v3_t));
    KVN_SAME_FIELD(audio_frame_v3_t, NDIlib_audio_frame_v3_t, sample_rate);
    KVN_SAME_FIELD(audio_frame_v3_t, NDIlib_audio_frame_v3_t, no_channels);
    KVN_SAME_FIELD(audio_frame_v3_t, NDIlib_audio_frame_v3_t, no_samples);
    KVN_SAME_FIELD(audio_frame_v3_t, NDIlib_audio_frame_v3_t, timecode);
    KVN_SAME_FIELD(audio_frame_v3_t, NDIlib_audio_frame_v3_t, FourCC);
    KVN_SAME_FIELD(audio_frame_v3_t, NDIlib_audio_frame_v3_t, p_data);
    KVN_SAME_FIELD(audio_frame_v3_t, NDIlib_audio_frame_v3_t, channel_stride_in_bytes);
    KVN_SAME_FIELD(audio_frame_v3_t, NDIlib_audio_frame_v3_t, p_metadata);
    KVN_SAME_FIELD(audio_frame_v3_t, NDIlib_audio_frame_v3_t, timestamp);

    // A 64-bit timecode follows an int here, so on common 64-bit platforms it starts at offset 8
    // and not 4. Both sides must pad alike.
    EXPECT_EQ(sizeof(metadata_frame_t), sizeof(NDIlib_metadata_frame_t));
    KVN_SAME_FIELD(metadata_frame_t, NDIlib_metadata_frame_t, length);
    KVN_SAME_FIELD(metadata_frame_t, NDIlib_metadata_frame_t, timecode);
    KVN_SAME_FIELD(metadata_frame_t, NDIlib_metadata_frame_t, p_data);

    // The source is held by value inside these settings, so a change in the source's size would
    // move every field behind it.
    EXPECT_EQ(sizeof(recv_create_v3_t), sizeof(NDIlib_recv_create_v3_t));
    KVN_SAME_FIELD(recv_create_v3_t, NDIlib_recv_create_v3_t, source_to_connect_to);
    KVN_SAME_FIELD(recv_create_v3_t, NDIlib_recv_create_v3_t, color_format);
    KVN_SAME_FIELD(recv_create_v3_t, NDIlib_recv_create_v3_t, bandwidth);
    KVN_SAME_FIELD(recv_create_v3_t, NDIlib_recv_create_v3_t, allow_video_fields);
    KVN_SAME_FIELD(recv_create_v3_t, NDIlib_recv_create_v3_t, p_ndi_recv_name);
    // Looks inside the nested source: the address must follow the name at the same place.
    KVN_SAME_FIELD(source_t, NDIlib_source_t, p_url_address);

    EXPECT_EQ(sizeof(find_create_t), sizeof(NDIlib_find_create_t));
    KVN_SAME_FIELD(find_create_t, NDIlib_find_create_t, p_groups);
    KVN_SAME_FIELD(find_create_t, NDIlib_find_create_t, p_extra_ips);
    EXPECT_EQ(sizeof(send_create_t), sizeof(NDIlib_send_create_t));
    KVN_SAME_FIELD(send_create_t, NDIlib_send_create_t, p_groups);
    KVN_SAME_FIELD(send_create_t, NDIlib_send_create_t, clock_video);
    KVN_SAME_FIELD(send_create_t, NDIlib_send_create_t, clock_audio);
    // With equal sizes, the place of on_preview also tells whether the two flags were declared in
    // the same order.
    EXPECT_EQ(sizeof(tally_t), sizeof(NDIlib_tally_t));
    KVN_SAME_FIELD(tally_t, NDIlib_tally_t, on_preview);

    // Constants are compiled into each side and nothing compares them at load time, so a differing
    // value would go unnoticed without these lines.
    EXPECT_EQ(codes::UYVY, KVN_NETSIM_FOURCC('U', 'Y', 'V', 'Y'));
    EXPECT_EQ(send_timecode_synthesize, NDIlib_send_timecode_synthesize);
    // The two sides are different enum types; the casts compare them as plain numbers.
    EXPECT_EQ(int(frame_type_error), int(NDIlib_frame_type_error));
    EXPECT_EQ(int(recv_bandwidth_audio_only), int(NDIlib_recv_bandwidth_audio_only));
}


// The same check for the OMT library: sizes first, then the fields, then the flags and codes that
// are passed as numbers.
TEST(OmtBinaryInterface, StructuresMatchTheLibrarys)
{
    using omt::MediaFrame;
    // One structure serves for video, audio and metadata in OMT, so a shift here would upset all
    // three.
    EXPECT_EQ(sizeof(MediaFrame), sizeof(OMTMediaFrame));
    KVN_SAME_FIELD(MediaFrame, OMTMediaFrame, Timestamp);
    KVN_SAME_FIELD(MediaFrame, OMTMediaFrame, Codec);
    KVN_SAME_FIELD(MediaFrame, OMTMediaFrame, Stride);
    KVN_SAME_FIELD(MediaFrame, OMTMediaFrame, Flags);
    KVN_SAME_FIELD(MediaFrame, OMTMediaFrame, FrameRateD);
    KVN_SAME_FIELD(MediaFrame, OMTMediaFrame, AspectRatio);
    KVN_SAME_FIELD(MediaFrame, OMTMediaFrame, ColorSpace);
    KVN_SAME_FIELD(MediaFrame, OMTMediaFrame, SamplesPerChannel);
    // The data pointer and its length are checked apart, since a wrong length would read past the
    // buffer even with the right pointer.
    KVN_SAME_FIELD(MediaFrame, OMTMediaFrame, Data);
    KVN_SAME_FIELD(MediaFrame, OMTMediaFrame, DataLength);
    KVN_SAME_FIELD(MediaFrame, OMTMediaFrame, FrameMetadataLength);
    EXPECT_EQ(sizeof(omt::Tally), sizeof(OMTTally));
    KVN_SAME_FIELD(omt::Tally, OMTTally, program);
    // The counters are read from a structure that the library fills, so its size matters as much
    // as the places of the fields.
    EXPECT_EQ(sizeof(omt::Statistics), sizeof(OMTStatistics));
    KVN_SAME_FIELD(omt::Statistics, OMTStatistics, BytesReceived);
    KVN_SAME_FIELD(omt::Statistics, OMTStatistics, FramesDropped);
    // The flags are single bits, so two of them are compared in one combined value.
    EXPECT_EQ(int(omt::VideoAlpha | omt::VideoPremultiplied), int(OMTVideoFlags_Alpha | OMTVideoFlags_PreMultiplied));
    EXPECT_EQ(omt::kReceivePreview, int(OMTReceiveFlags_Preview));
    // The cast brings the macro's value to a signed 32-bit number; ASCII letters leave the top bit
    // clear, so the value stays the same.
    EXPECT_EQ(omt::codecs::UYVA, std::int32_t(KVN_NETSIM_FOURCC('U', 'Y', 'V', 'A')));
}

}  // namespace
}  // namespace kvn::ndi
