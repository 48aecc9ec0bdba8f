// The virtual camera outputs: the cameras a Value names, BGRA packed to BGR
// (the SSSE3 form against the scalar one), the search for a camera library,
// the Linux back end's sizes, rates and refusals, and the controller's
// start and stop rules over a back end of the test's own.
#include "devices/vcam/bgr_pack.h"
#include "devices/vcam/camera_controller.h"
#include "devices/vcam/camera_functions.h"
#include "devices/vcam/camera_lib.h"
#include "devices/vcam/linux_backend.h"

#include "devices/netvideo/net_sender.h"
#include "engine/view_demand.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/store.h"
#include "support/test_env.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvn::vcam {
namespace {

// Slots are numbered from 0 here, and there are eight of them, so a slot passed in must lie
// between 0 and 7.
AppSettings withCameras(std::initializer_list<int> slots)
{
    AppSettings settings;
    settings.outputs.slots.resize(8);
    for (const int slot : slots)
        settings.outputs.slots[std::size_t(slot)].virtualCam = true;
    return settings;
}

TEST(CameraList, TheLeadingNumberOrTheMarkedSlots)
{
    const AppSettings none = withCameras({});
    const AppSettings second = withCameras({1, 3});
    struct Case {
        std::string value;
        const AppSettings& settings;
        std::vector<int> cameras;
    };
    // Values count cameras from 1 and the result from 0, so "3abc" gives 2. Reading stops at the
    // first character that is not a digit, which makes "1e9" camera 0 rather than a huge number. A
    // blank Value takes the marked slots, or camera 0 when none is marked.
    for (const Case& c : std::vector<Case>{{"1", none, {0}},
                                           {"3abc", none, {2}},
                                           {" 4", none, {3}},
                                           {"1e9", none, {0}},
                                           {"", none, {0}},
                                           {"   ", none, {0}},
                                           {"", second, {1, 3}}})
        EXPECT_EQ(parseCameraList(c.value, c.settings), c.cameras) << "\"" << c.value << "\"";
    // "x" is not blank, so it must be refused rather than fall back to the marked slots. "5" and
    // "0" lie just outside the range on either side.
    for (const std::string bad : {"5", "0", "x", "-1", "99"}) {
        try {
            parseCameraList(bad, none);
            ADD_FAILURE() << bad << " was taken";
        } catch (const ApiError& error) {
            EXPECT_STREQ(error.what(), "Invalid virtual camera (Value = 1 to 4)") << bad;
        }
    }
}

TEST(BgrPacking, EveryPixelsColourInOrderAndNothingPastTheEnd)
{
    // The counts from 0 to 39 take in the empty picture, pictures smaller than one 16-byte
    // register of four BGRA pixels, and every remainder a loop over 4, 8 or 16 pixels can leave.
    for (std::size_t pixels = 0; pixels < 40; ++pixels) {
        std::vector<std::uint8_t> bgra(pixels * 4);
        // The factor 7 is odd, so values repeat only after 256 bytes. The largest picture has 39 *
        // 4 = 156 bytes, all different, and a swapped or shifted byte shows.
        for (std::size_t i = 0; i < bgra.size(); ++i)
            bgra[i] = std::uint8_t(i * 7 + 1);
        std::vector<std::uint8_t> want(pixels * 3);
        // The fourth byte of each pixel is dropped: bytes 4, 5 and 6 of the source become bytes 3,
        // 4 and 5.
        for (std::size_t i = 0; i < pixels; ++i)
            for (std::size_t c = 0; c < 3; ++c)
                want[i * 3 + c] = bgra[i * 4 + c];
        // Sixteen guard bytes follow the picture, as wide as one SSSE3 store. A full store that
        // holds four packed pixels has 12 useful bytes and would spill the other 4 into the guard.
        std::vector<std::uint8_t> scalar(pixels * 3 + 16, 0xEE);
        std::vector<std::uint8_t> shuffled(pixels * 3 + 16, 0xEE);
        packBgrScalar(bgra.data(), scalar.data(), pixels);
        // On a processor without SSSE3 the scalar form fills the second buffer too, so the checks
        // below still run, though they then compare the scalar form alone.
        if (hasSsse3())
            packBgrSsse3(bgra.data(), shuffled.data(), pixels);
        else
            packBgrScalar(bgra.data(), shuffled.data(), pixels);
        for (const auto* packed : {&scalar, &shuffled}) {
            EXPECT_EQ(std::vector<std::uint8_t>(packed->begin(), packed->begin() + std::ptrdiff_t(pixels * 3)), want)
                << pixels;
            EXPECT_EQ(std::vector<std::uint8_t>(packed->end() - 16, packed->end()), std::vector<std::uint8_t>(16, 0xEE))
                << pixels << " pixels: written past the picture";
        }
    }
}

TEST(CameraLibSearch, PassesOverALibraryWithoutTheEntryPoints)
{
    const std::string empty = QFile::encodeName(test::freshFolder("vcam-none")).toStdString();
    const std::string partial = QFile::encodeName(test::freshFolder("vcam-partial")).toStdString();
    const std::string whole = QFile::encodeName(test::freshFolder("vcam-whole")).toStdString();
    // The copy carries exactly the file name the search wants, so only the lack of entry points
    // can rule it out.
    ASSERT_TRUE(QFile::copy(KVN_VCAM_PARTIAL, QString::fromStdString(partial + "/libkavren-vcam2.so")));
    // The library built for camera 1 is copied under camera 2's file name: index 1 looks for
    // libkavren-vcam2.so, and the search goes by file name.
    ASSERT_TRUE(QFile::copy(KVN_VCAM_LIB1, QString::fromStdString(whole + "/libkavren-vcam2.so")));

    CameraLib none;
    searchCameraLib(1, {empty}, none);
    // A search that finds nothing still sets tried, and its error names the file rather than the
    // folders searched.
    EXPECT_EQ(std::tuple(none.tried, none.create == nullptr, none.error),
              std::tuple(true, true, std::string("libkavren-vcam2.so not found next to kavren")));
    CameraLib lacking;
    searchCameraLib(1, {empty, partial}, lacking);
    EXPECT_EQ(lacking.error, partial + "/libkavren-vcam2.so: not a softcam library");
    EXPECT_FALSE(lacking.create);
    CameraLib found;
    // The partial library comes first and is passed over. Its error must not survive once a later
    // folder supplies a whole library.
    searchCameraLib(1, {partial, whole}, found);
    EXPECT_TRUE(found.create && found.destroy && found.send);
    EXPECT_EQ(std::tuple(found.path, found.error), std::tuple(whole + "/libkavren-vcam2.so", std::string()));
    EXPECT_EQ(std::tuple(deviceName(3), cameraLibFileName(3)), std::tuple(std::string("Kavren Video 4"), std::string("libkavren-vcam4.so")));
}

// A camera library of the test's own: what the back end asked it.
struct Made {
    int width = 0, height = 0;
    float fps = 0;
    int sent = 0, deleted = 0;
    bool refuse = false;
};
// The library functions below capture nothing, so they record into this one shared object. A test
// has to reset it before counting.
Made& made()
{
    static Made record;
    return record;
}
// Index 1 plays a camera whose library was not found; the other indexes share one working library,
// so their calls land in the same record.
CameraLib& scriptedLibrary(int index)
{
    static CameraLib lib = [] {
        CameraLib l;
        l.tried = true;
        l.create = [](int w, int h, float fps) -> void* {
            made().width = w;
            made().height = h;
            made().fps = fps;
            // The record's own address serves as the camera handle. It only has to differ from
            // null, since destroy and send ignore it.
            return made().refuse ? nullptr : &made();
        };
        l.destroy = [](void*) { ++made().deleted; };
        l.send = [](void*, const void*) { ++made().sent; };
        return l;
    }();
    static CameraLib missing = [] {
        CameraLib l;
        l.tried = true;
        l.error = "libkavren-vcam2.so not found next to kavren";
        return l;
    }();
    return index == 1 ? missing : lib;
}

TEST(LinuxBackend, OpensAtMultiplesOfFourAtAFiniteRate)
{
    std::unique_ptr<Backend> backend = makeLinuxBackend(&scriptedLibrary);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        int width, height;
        double fps;
        int wantWidth, wantHeight;
        float wantFps;
    };
    // Sizes are rounded down to a multiple of four, 1282 x 722 to 1280 x 720, but never below 4,
    // so 2 x 2 becomes 4 x 4. A rate that is zero, negative, NaN or infinite becomes 30.
    for (const Case c : {Case{1282, 722, 25, 1280, 720, 25}, Case{2, 2, 59.94, 4, 4, 59.94f}, Case{640, 480, 0, 640, 480, 30},
                         Case{640, 480, -1, 640, 480, 30}, Case{640, 480, nan, 640, 480, 30},
                         Case{640, 480, infinity, 640, 480, 30}}) {
        // Cleared for each case, so that the counts of pictures sent and cameras deleted below
        // belong to this case alone.
        made() = {};
        Backend::OpenResult opened = backend->open(0, c.width, c.height, c.fps, {});
        ASSERT_TRUE(opened.device) << opened.error;
        EXPECT_EQ(std::tuple(opened.width, opened.height, opened.format),
                  std::tuple(c.wantWidth, c.wantHeight, CaptureFormat::Bgra));
        EXPECT_EQ(std::tuple(made().width, made().height, made().fps), std::tuple(c.wantWidth, c.wantHeight, c.wantFps))
            << c.width << "x" << c.height << " at " << c.fps;
        EXPECT_EQ(opened.device->name(), "Kavren Video 1");
        netout::Frame frame;
        frame.width = c.wantWidth;
        frame.height = c.wantHeight;
        frame.pixels.assign(std::size_t(c.wantWidth * c.wantHeight * 4), 9);
        opened.device->send(frame, 25, 1);
        frame.width += 4;  // another size: not this camera's
        // The pixels grow with the width, so the frame is whole in itself and only its size can be
        // the reason to drop it.
        frame.pixels.resize(std::size_t(frame.width * frame.height * 4));
        opened.device->send(frame, 25, 1);
        EXPECT_EQ(made().sent, 1);
        // Releasing the device is what deletes the camera in the library, and it must do so
        // exactly once.
        opened.device.reset();
        EXPECT_EQ(made().deleted, 1);
    }
    made() = {};
    made().refuse = true;
    // A null from create is reported as a camera that another application feeds.
    EXPECT_EQ(backend->open(2, 640, 480, 30, {}).error, "Kavren Video 3 is already being fed by another application");
    // Here no library was found, so the search's error is passed on with the installation hint
    // after it.
    EXPECT_EQ(backend->open(1, 640, 480, 30, {}).error, "libkavren-vcam2.so not found next to kavren. " + installHint());
    // The missing camera keeps its place as an empty name, so that a position in the list is still
    // the camera's index.
    EXPECT_EQ(backend->deviceNames(), (std::vector<std::string>{"Kavren Video 1", "", "Kavren Video 3", "Kavren Video 4"}));
}

// A back end whose cameras are counted.
class CountingBackend final : public Backend {
public:
    // Each Camera holds a reference to the back end's live count, raised when it is made and
    // lowered when it is destroyed, so it must not outlive the back end.
    struct Camera final : Device {
        explicit Camera(int& live) : live_(live) { ++live_; }
        ~Camera() override { --live_; }
        void send(const netout::Frame&, int, int) override {}
        std::string name() const override { return "Counted"; }
        int& live_;
    };
    std::string name() const override { return "counting"; }
    OpenResult open(int index, int width, int height, double, const std::vector<std::string>&) override
    {
        // Noted before the refusal below, so opened lists attempts, the failed ones included.
        opened.push_back(index);
        OpenResult result;
        // The last camera always fails, which gives the tests an error to follow from the back end
        // up to the caller.
        if (index == 3) {
            result.error = "no camera 4";
            return result;
        }
        result.device = std::make_unique<Camera>(live);
        result.width = width;
        result.height = height;
        result.format = CaptureFormat::Bgra;
        return result;
    }
    std::vector<std::string> deviceNames() override { return {}; }
    std::string installHint() const override { return {}; }
    std::vector<int> opened;
    int live = 0;
};

class CameraControllerTest : public ::testing::Test {
protected:
    CameraControllerTest()
    {
        auto made = std::make_unique<CountingBackend>();
        // The plain pointer is taken before the move, because the controller owns the back end
        // from then on; it is good for as long as the controller keeps it.
        backend = made.get();
        controller = std::make_unique<Controller>(
            nullptr, std::move(made),
            netout::OutputController::Services{.store = store, .views = &views, .compositor = {}, .frameRate = [] {
                                                   return 25.0;
                                               }});
        // The slots must exist before mark is called, since it indexes them directly.
        store.patchSettings([](AppSettings& s) { s.outputs.slots.resize(8); });
    }
    void mark(int slot, bool on)
    {
        store.patchSettings([&](AppSettings& s) { s.outputs.slots[std::size_t(slot)].virtualCam = on; });
    }
    // Gives back the text of the ApiError, or an empty string on success, so a test can compare
    // both outcomes in one line.
    std::string call(const std::string& name, const std::string& value)
    {
        const FunctionCall function = makeFunctionCall(name, {}, value);
        try {
            EXPECT_TRUE(handleFunction(controller.get(), name, function, store.settings));
        } catch (const ApiError& error) {
            return error.what();
        }
        return {};
    }
    // Reads the status published in the store, not the controller's own view, so these checks also
    // cover the publishing.
    std::vector<bool> on() const { return store.state.outputsStatus.virtualCameraOn; }

    Store store;
    ViewDemand views;
    CountingBackend* backend = nullptr;
    // Declared last and so destroyed first, while the store and the views it was given still
    // exist.
    std::unique_ptr<Controller> controller;
};

TEST_F(CameraControllerTest, FunctionsStartAndStopTheCamerasTheyName)
{
    EXPECT_EQ(call("StartVirtualCamera", "2"), "");
    EXPECT_EQ(on(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(call("StartVirtualCamera", "2"), "") << "a running camera counts as started";
    // Value "2" is index 1, and a single entry shows that the second start did not open the device
    // again.
    EXPECT_EQ(backend->opened, std::vector<int>{1});
    EXPECT_EQ(call("StartVirtualCamera", "4"), "no camera 4");
    EXPECT_EQ(call("StopVirtualCamera", "2"), "");
    EXPECT_EQ(on(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(call("StartVirtualCamera", ""), "") << "no slot marked: camera 1";
    EXPECT_TRUE(controller->running(0));

    // Either of the listed cameras running: StartStop stops both; neither: starts both.
    mark(0, true);
    mark(1, true);
    // Camera 1 still runs from the call above, and marking slots can start cameras. Both are
    // stopped and then one is started, so that exactly one of the two listed cameras runs.
    controller->stop(0);
    controller->stop(1);
    controller->start(1, nullptr);
    EXPECT_EQ(call("StartStopVirtualCamera", ""), "");
    EXPECT_FALSE(controller->running(0) || controller->running(1));
    EXPECT_EQ(call("StartStopVirtualCamera", ""), "");
    EXPECT_TRUE(controller->running(0) && controller->running(1));
    controller->stopAll();
    EXPECT_EQ(backend->live, 0) << "every device released";
}

TEST_F(CameraControllerTest, TheSettingActsOnItsChangesOnly)
{
    mark(2, true);
    // Takes up a setting that was already marked; the marks after it act on the controller with no
    // further call to sync.
    controller->sync();
    EXPECT_TRUE(controller->running(2));
    mark(2, false);
    EXPECT_FALSE(controller->running(2)) << "turned off: stopped";
    mark(2, true);
    EXPECT_TRUE(controller->running(2)) << "turned on again: started again";
    EXPECT_EQ(call("StartVirtualCamera", "1"), "");
    // Slot 5 has no camera among the four, so this alters the settings without touching one.
    // Camera 0 runs with its slot unmarked, and a controller that applied every slot on each
    // change would stop it here.
    mark(5, true);  // another change of the settings
    EXPECT_TRUE(controller->running(0)) << "a camera a function started stays while its setting does not change";
    controller->stopAll();
    EXPECT_EQ(backend->live, 0);
}

}  // namespace
}  // namespace kvn::vcam
