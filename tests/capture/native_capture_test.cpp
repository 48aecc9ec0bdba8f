#include "platform/camera_rig.h"
#include "sources/capture/native_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kvn {
namespace {

using namespace std::chrono_literals;

const std::string camId = "\\\\?\\rig#cam#1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}";

RigDevice camera(RigAnswer answer = RigAnswer::Opens)
{
    RigDevice d;
    d.id = camId;
    d.name = "Rig Cam";
    d.colour = 0xFFFF0000;
    d.answer = answer;
    d.formats = {{"UYVY", 1280, 720, 30, 5, 30}, {"NV12", 640, 480, 30}};
    return d;
}

struct Counts {
    std::atomic<int> frames{0};
    std::atomic<int> errors{0};
    std::string lastError;
    std::mutex mutex;
    CaptureFrameCallback onFrame()
    {
        return [this](std::shared_ptr<const VideoFrame>) { ++frames; };
    }
    CaptureErrorCallback onError()
    {
        return [this](const std::string& text) {
            std::lock_guard lock(mutex);
            lastError = text;
            ++errors;
        };
    }
};

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    return done();
}

class NativeCapture : public ::testing::Test {
protected:
    void TearDown() override { rig::reset(); }
};

TEST_F(NativeCapture, MediaFrameworkRoadDeliversTheChosenType)
{
    rig::install({camera()});
    Counts counts;
    MfChosen chosen;
    std::string error;
    auto cam = openMfCamera(camId, 1280, 720, 25, "Default", counts.onFrame(), counts.onError(), &chosen, &error);
    ASSERT_TRUE(cam) << error;
    EXPECT_EQ(chosen.width, 1280);
    EXPECT_EQ(chosen.format, "UYVY");
    EXPECT_DOUBLE_EQ(chosen.fps, 25);  // set within the type's range
    EXPECT_TRUE(waitFor([&] { return counts.frames > 2; }));
    rig::setPlugged(camId, false);
    EXPECT_TRUE(waitFor([&] { return counts.errors == 1; }));
    cam.reset();
    EXPECT_EQ(counts.errors, 1);
}

TEST_F(NativeCapture, MjpgNeedsADecoder)
{
    RigDevice d = camera();
    d.formats = {{"MJPG", 1920, 1080, 30}};
    d.decodesMjpg = false;
    rig::install({d});
    Counts counts;
    std::string error;
    MfChosen chosen;
    EXPECT_FALSE(openMfCamera(camId, 0, 0, 0, "Default", counts.onFrame(), counts.onError(), &chosen, &error));
    EXPECT_EQ(error, "No decoder for the capture device's MJPG pictures");
    // The graph road reads no MJPG at all.
    EXPECT_FALSE(openDsCamera(camId, 0, 0, 0, "Default", counts.onFrame(), counts.onError(), &chosen, &error));
    EXPECT_EQ(error, "The capture device offers no video format Kavren can read");

    d.decodesMjpg = true;
    rig::install({d});
    auto cam = openMfCamera(camId, 0, 0, 0, "Default", counts.onFrame(), counts.onError(), &chosen, &error);
    ASSERT_TRUE(cam);
    EXPECT_EQ(chosen.format, "MJPG");
    EXPECT_TRUE(waitFor([&] { return counts.frames > 0; }));
}

TEST_F(NativeCapture, GraphRoadErrors)
{
    rig::install({camera(RigAnswer::Refuses)});
    Counts counts;
    std::string error;
    EXPECT_FALSE(openDsCamera("dshow:" + camId, 0, 0, 0, "", counts.onFrame(), counts.onError(), nullptr, &error));
    EXPECT_EQ(error, "The capture device refused every format: the device is in use by another program (0x80070005)");
    rig::setPlugged(camId, false);
    EXPECT_FALSE(openDsCamera("dshow:" + camId, 0, 0, 0, "", counts.onFrame(), counts.onError(), nullptr, &error));
    EXPECT_EQ(error, "The capture device is not connected");
}

TEST_F(NativeCapture, GraphRoadRunsAndReportsALossOnce)
{
    rig::install({camera()});
    Counts counts;
    MfChosen chosen;
    std::string error;
    auto cam = openDsCamera("dshow:" + camId, 640, 480, 30, "NV12", counts.onFrame(), counts.onError(), &chosen, &error);
    ASSERT_TRUE(cam) << error;
    EXPECT_EQ(chosen.width, 640);
    EXPECT_EQ(chosen.format, "NV12");
    EXPECT_TRUE(waitFor([&] { return counts.frames > 2; }));
    rig::setPlugged(camId, false);
    EXPECT_TRUE(waitFor([&] { return counts.errors == 1; }));
    EXPECT_EQ(counts.lastError, "The capture device was disconnected");
    const int frames = counts.frames;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(counts.frames, frames);
    cam.reset();
    EXPECT_EQ(counts.errors, 1);
}

TEST_F(NativeCapture, GraphRoadSetsARateTheDeviceAllows)
{
    rig::install({camera()});  // 1280x720 UYVY at 30, settable from 5 to 30
    const struct {
        double asked;
        double chosen;
    } rates[] = {{25, 25}, {24, 1e7 / 416667}, {29.97, 30}, {60, 30}};
    for (const auto& rate : rates) {
        Counts counts;
        MfChosen chosen;
        std::string error;
        auto cam = openDsCamera("dshow:" + camId, 1280, 720, rate.asked, "", counts.onFrame(), counts.onError(), &chosen,
                                &error);
        ASSERT_TRUE(cam) << error;
        EXPECT_NEAR(chosen.fps, rate.chosen, 1e-4) << rate.asked;
    }
}

TEST_F(NativeCapture, AHangingDeviceIsAbandonedAtTheLimit)
{
    rig::install({camera(RigAnswer::Hangs)});
    Counts counts;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    auto cam = openDsCamera(camId, 0, 0, 0, "", counts.onFrame(), counts.onError(), nullptr, &error, 200ms);
    EXPECT_FALSE(cam);
    EXPECT_EQ(error, "The capture device did not answer");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // The driver returns later: nothing reaches the abandoned callbacks.
    RigDevice fixed = camera();
    rig::install({fixed});
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(counts.frames, 0);
    EXPECT_EQ(counts.errors, 0);
}

TEST_F(NativeCapture, ExtraDevicesSkipKnownAndUnopenable)
{
    RigDevice graphOnly = camera(RigAnswer::Hangs);
    graphOnly.id = "\\\\?\\rig#cam#2";
    graphOnly.name = "Graph Cam";
    rig::install({camera(), graphOnly});
    const auto devices = mfExtraDevices({});
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, "Rig Cam");
    EXPECT_TRUE(mfExtraDevices({"\\\\?\\RIG#CAM#1#{e5323777-f976-4f5b-9b55-b94699c46e44}"}).empty());
}

}  // namespace
}  // namespace kvn
