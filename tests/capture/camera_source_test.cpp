/*
 * Checks how cameras are picked, how Qt frames are converted and how a CameraSource reacts to
 * missing, unplugged or forbidden devices. Simulated cameras come from the rig and permission
 * answers from a double, both set up per test and reset afterwards. Reports collects what a source
 * announces, while the frame itself is read from the source's feed. Results that arrive through
 * the Qt event loop are awaited with pumpUntil(), whereas unplugging is noticed by calling
 * checkDevice() directly.
 */
#include "model/input_state.h"
#include "platform/camera_rig.h"
#include "platform/permissions.h"
#include "sources/capture/camera_devices.h"
#include "sources/capture/camera_source.h"
#include "sources/capture/qt_camera.h"
#include "sources/frame_feed.h"
#include "support/system_cameras_listed.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVideoFrame>
#include <mutex>

namespace kvn {
namespace {

TEST(CameraDevices, PickByIdThenByFreeLabel)
{
    const std::vector<CaptureDeviceInfo> twins = {{"a", "Cam", {}}, {"b", "Cam", {}}, {"c", "Other", {}}};
    // Id "x" is unknown, so the label decides: "a" is taken, which leaves the second "Cam" at
    // index 1.
    EXPECT_EQ(pickCameraDevice(twins, "x", "Cam", {"a"}), 1);
    // With both twins taken the first one of that name is returned, not -1.
    EXPECT_EQ(pickCameraDevice(twins, "x", "Cam", {"a", "b"}), 0);
    // A matching id wins even if that device is already taken.
    EXPECT_EQ(pickCameraDevice(twins, "b", "Cam", {"a", "b"}), 1);
    EXPECT_EQ(pickCameraDevice(twins, "x", "", {}), -1);
    EXPECT_EQ(pickCameraDevice(twins, "", "Nobody", {}), -1);
    EXPECT_EQ(pickCameraDevice(twins, "", "cam", {}), -1);  // exact names only
}

// A Qt frame made in memory, its first plane filled with `value`.
QVideoFrame filled(QSize size, QVideoFrameFormat::PixelFormat format, int value)
{
    QVideoFrame frame(QVideoFrameFormat(size, format));
    if (frame.map(QVideoFrame::WriteOnly)) {
        // Only plane 0 is filled; the chroma of an NV12 frame keeps whatever the allocation held,
        // so tests must not rely on its values. mappedBytes covers row padding too.
        std::memset(frame.bits(0), value, std::size_t(frame.mappedBytes(0)));
        frame.unmap();
    }
    return frame;
}

TEST(QtFrames, MappedFormatsAreWrappedOthersCopied)
{
    const QVideoFrame nv12 = filled(QSize(64, 576), QVideoFrameFormat::Format_NV12, 81);
    auto frame = frameFromVideoFrame(nv12);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->format, PixFmt::Nv12);
    EXPECT_EQ(frame->colourSpace, 601);
    EXPECT_EQ(frame->planes[0][5], 81);
    EXPECT_NE(frame->planes[1], nullptr);

    auto copy = frameFromVideoFrame(filled(QSize(8, 1080), QVideoFrameFormat::Format_ARGB8888, 255));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->format, PixFmt::RgbaPremul);
    // A default-constructed QVideoFrame is invalid and gives a null frame.
    EXPECT_FALSE(frameFromVideoFrame(QVideoFrame()));

    // The requested name may be a relative of the Qt format: HDYC accepts UYVY, and RGB32 accepts
    // BGRX.
    EXPECT_TRUE(qtFormatMatches("HDYC", QVideoFrameFormat::Format_UYVY));
    EXPECT_TRUE(qtFormatMatches("RGB32", QVideoFrameFormat::Format_BGRX8888));
    EXPECT_FALSE(qtFormatMatches("XYZ", QVideoFrameFormat::Format_UYVY));
}

// A camera source with its reports collected.
struct Reports {
    // Guards infos, so a report may arrive on another thread while the test reads.
    std::mutex mutex;
    std::vector<SourceInfo> infos;
    void attach(Source& source)
    {
        source.onInfo = [this](const SourceInfo& info) {
            std::lock_guard lock(mutex);
            infos.push_back(info);
        };
    }
    // Walks from the newest report back to the first that sets or clears an error. Reports that do
    // neither are skipped, so an error followed by a plain size report still counts as the current
    // error.
    std::string lastError()
    {
        std::lock_guard lock(mutex);
        for (auto it = infos.rbegin(); it != infos.rend(); ++it) {
            if (it->error)
                return *it->error;
            if (it->clearError)
                return {};
        }
        return {};
    }
};

FramePtr latest(Source& source)
{
    std::lock_guard lock(source.feed->mutex);
    return source.feed->latest;
}

// Runs the Qt event loop on the calling thread until done() holds or the time is up. The final
// call to done() counts a condition that came true during the last pass.
bool pumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

InputState cameraInput(const std::string& key, const std::string& label)
{
    InputState input;
    input.key = key;
    input.type = "Camera";
    input.source.deviceLabel = label;
    // Resolution, rate and pixel format are all unusable on purpose: the sources built from this
    // must still open and deliver frames.
    input.source.resolution = "abc";
    input.source.frameRate = "-5";
    input.source.videoFormat = "XYZ";
    return input;
}

RigDevice twin(const std::string& id, std::uint32_t colour)
{
    RigDevice d;
    d.id = id;
    // Shared by every device made here, so label matching alone cannot tell two of them apart; the
    // id does.
    d.name = "Twin Cam";
    d.colour = colour;
    d.formats = {{"UYVY", 1280, 720, 30}};
    return d;
}

class CameraSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::awaitSystemCameras()) << "the media back end's first camera list"; }
    void TearDown() override
    {
        // The rig and the permission double live outside the fixture, so without this they would
        // leak into the next test.
        rig::reset();
        clearPermissionDouble();
    }
};

TEST_F(CameraSourceTest, TwinsTakeDifferentDevicesAndRecoverFromUnplugging)
{
    rig::install({twin("\\\\?\\rig#twin#1", 0xFFFF0000), twin("\\\\?\\rig#twin#2", 0xFF0000FF)});
    CameraSource first(cameraInput("k1", "Twin Cam"));
    CameraSource second(cameraInput("k2", "Twin Cam"));
    Reports r1, r2;
    r1.attach(first);
    r2.attach(second);
    // Start order matters: the first source takes #1, and the second, given the same label, must
    // then move on to #2.
    first.start();
    second.start();
    EXPECT_EQ(first.currentDevice(), "\\\\?\\rig#twin#1");
    EXPECT_EQ(second.currentDevice(), "\\\\?\\rig#twin#2");
    EXPECT_TRUE(pumpUntil([&] { return latest(first) && latest(second); }, 3000));

    rig::setPlugged("\\\\?\\rig#twin#1", false);
    first.checkDevice();
    EXPECT_TRUE(first.failed());
    EXPECT_EQ(r1.lastError(), "Camera disconnected: Twin Cam");
    // The feed is not left empty or frozen on the 1280-wide picture: a 64-wide frame has replaced
    // it.
    EXPECT_EQ(latest(first)->width, 64);

    rig::setPlugged("\\\\?\\rig#twin#1", true);
    first.checkDevice();
    EXPECT_FALSE(first.failed());
    EXPECT_EQ(r1.lastError(), "");
    // The second source still holds #2, so the first has to come back to its own device.
    EXPECT_EQ(first.currentDevice(), "\\\\?\\rig#twin#1");
}

TEST_F(CameraSourceTest, AnAbsentDeviceOpensOnceItAppears)
{
    rig::install({});
    CameraSource source(cameraInput("k", "Late Cam"));
    Reports reports;
    reports.attach(source);
    source.start();
    // Starting without a device leaves the source failed but alive, so a later checkDevice() can
    // open it.
    EXPECT_TRUE(source.failed());
    EXPECT_EQ(reports.lastError(), "Camera not connected: Late Cam");
    RigDevice late = twin("\\\\?\\rig#late", 0xFF00FF00);
    late.name = "Late Cam";
    rig::install({late});
    source.checkDevice();
    EXPECT_FALSE(source.failed());
    EXPECT_EQ(reports.lastError(), "");
}

TEST_F(CameraSourceTest, DeniedAccessWaitsAndOpensWhenGranted)
{
    rig::install({twin("\\\\?\\rig#twin#1", 0xFFFF0000)});
    // Access is undetermined at first, and the request that start() triggers is answered with a
    // denial.
    setPermissionDouble(PermissionKind::Camera, PermissionStatus::Undetermined, PermissionStatus::Denied);
    CameraSource source(cameraInput("k", "Twin Cam"));
    Reports reports;
    reports.attach(source);
    // The counter may already hold requests from earlier tests, so only the difference is
    // compared.
    const int asked = permissionRequests();
    source.start();
    EXPECT_TRUE(pumpUntil([&] { return !reports.lastError().empty(); }, 1000));
    EXPECT_EQ(permissionRequests(), asked + 1);
    EXPECT_EQ(reports.lastError(), "Camera access denied (Settings \u25B8 Privacy \u25B8 Camera)");
    setPermissionDouble(PermissionKind::Camera, PermissionStatus::Granted, PermissionStatus::Granted);
    // checkDevice() is not called here: the source has to notice the grant by itself while events
    // are pumped.
    EXPECT_TRUE(pumpUntil([&] { return !source.currentDevice().empty(); }, 3000));
    EXPECT_EQ(reports.lastError(), "");
}

}  // namespace
}  // namespace kvn
