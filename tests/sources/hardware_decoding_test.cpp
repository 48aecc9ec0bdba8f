// Hardware decoding and its fallback, with a device that cannot decode.
#include "media_test_support.h"
#include "sources/hw_devices.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

#include <gtest/gtest.h>

namespace kvn::test {
namespace {

// A VAAPI device that was never connected to a display: the decoder accepts
// it, and every picture it tries to decode on it fails.
AVBufferRef* brokenDevice(int type)
{
    if (type != AV_HWDEVICE_TYPE_VAAPI)
        return nullptr;
    return av_hwdevice_ctx_alloc(AV_HWDEVICE_TYPE_VAAPI);
}

struct BrokenHardware : ::testing::Test {
    void SetUp() override
    {
        resetHwDevices();
        setHwDeviceFactory(brokenDevice);
    }
    void TearDown() override
    {
        setHwDeviceFactory({});
        resetHwDevices();
    }
};

TEST_F(BrokenHardware, ThreeFailuresTurnTheThreadToSoftwareForGood)
{
    testing::internal::CaptureStderr();
    {
        PlayedMedia m("Video", mediaFile("red_green.mp4"));
        ASSERT_TRUE(m.tickUntil([&] { return near(m.centre(), 255, 0, 0, 8); }));
        // Opening again on the same thread stays in software: no second line.
        m.source->switchTo(mediaFile("red_green.mp4"), false);
        m.source->seek(6000);
        ASSERT_TRUE(m.tickUntil([&] { return near(m.centre(), 0, 128, 0, 12); }));
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string line = "[media] " + mediaFile("red_green.mp4") + ": the hardware decoder fails, decoding in software\n";
    ASSERT_NE(errors.find(line), std::string::npos) << errors;
    EXPECT_EQ(errors.find(line), errors.rfind(line)) << "written once";
}

TEST_F(BrokenHardware, DevicesAreTriedInOrderAndAMissingOneIsNotAskedAgain)
{
    int asked = 0;
    setHwDeviceFactory([&](int type) {
        ++asked;
        return brokenDevice(type);
    });
    AVBufferRef* h264 = hwDeviceForCodec(AV_CODEC_ID_H264);
    ASSERT_NE(h264, nullptr);
    EXPECT_EQ(reinterpret_cast<AVHWDeviceContext*>(h264->data)->type, AV_HWDEVICE_TYPE_VAAPI) << "CUDA is missing";
    av_buffer_unref(&h264);
    const int first = asked;
    AVBufferRef* again = hwDeviceForCodec(AV_CODEC_ID_H264);
    av_buffer_unref(&again);
    EXPECT_EQ(asked, first) << "the cache answers";
    EXPECT_EQ(hwDeviceForCodec(AV_CODEC_ID_PRORES), nullptr) << "no hardware ProRes decoding in this FFmpeg";
}

TEST(HardwareFallback, ProResFailingOnceMakesEveryLaterProResDecodeInSoftware)
{
    resetHwDevices();
    HardwareFallback fallback;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(fallback.due());
        fallback.failed();
    }
    ASSERT_TRUE(fallback.due());
    testing::internal::CaptureStderr();
    fallback.fallBack("http://user:secret@example.com/clip.mov", true);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "[media] http://user:***@example.com/clip.mov: the hardware decoder fails, decoding in software\n");
    EXPECT_TRUE(fallback.softwareOnly());
    EXPECT_EQ(fallback.failures(), 0);
    EXPECT_TRUE(proResHardwareFailed());
    resetHwDevices();
}

TEST(HardwareFallback, AGoodTransferStartsTheCountAgain)
{
    HardwareFallback fallback;
    fallback.failed();
    fallback.failed();
    fallback.succeeded();
    fallback.failed();
    EXPECT_FALSE(fallback.due());
}

}  // namespace
}  // namespace kvn::test
