// Device lists and capture availability.
#include "audio/app_audio.h"
#include "audio/audio_devices.h"
#include "audio/audio_ring.h"
#include "device_test_support.h"

namespace kvn::test {
namespace {

using DeviceListTest = NullDevicesTest;

// Reduces a device list to its names, so a test can compare content and order without spelling out
// channel counts and default flags.
std::vector<std::string> names(const std::vector<AudioDeviceInfo>& list)
{
    std::vector<std::string> out;
    for (const AudioDeviceInfo& d : list)
        out.push_back(d.name);
    return out;
}

// The added devices come after the default ones in the list for their direction. A mono device is
// reported with 2 channels while 8 stays 8, and the flag is true for the first device of each
// list.
TEST_F(DeviceListTest, ListsDevicesInOrderWithAtLeastTwoChannels)
{
    addDevices({
        {.name = "Mono Mic", .channels = 1},
        {.name = "Eight Out", .playback = true, .channels = 8},
    });
    const std::vector<AudioDeviceInfo> capture = captureDeviceList();
    EXPECT_EQ(capture, (std::vector<AudioDeviceInfo>{
                           {"Null Input", 2, true}, {"Test Tone Input", 2, false}, {"Mono Mic", 2, false}}));
    const std::vector<AudioDeviceInfo> playback = playbackDeviceList();
    EXPECT_EQ(playback, (std::vector<AudioDeviceInfo>{{"Null Output", 2, true}, {"Eight Out", 8, false}}));
}

TEST_F(DeviceListTest, AppAudioLabelsFollowTheCaptureDevices)
{
    struct FakeCapture : appaudio::AppAudioCapture {};
    // The provider outlives the test and the fixture's SetUp does not reset it, hence the empty
    // provider at the end. The checks in between are EXPECTs, so a failed one still lets that line
    // run.
    appaudio::setProvider({
        .listLabels = [] { return std::vector<std::string>{"App Audio: All Sound (except Kavren)", "App Audio: Player"}; },
        .open = [](const std::string&, std::shared_ptr<AudioRing>) -> std::unique_ptr<appaudio::AppAudioCapture> {
            auto capture = std::make_unique<FakeCapture>();
            capture->ok = true;
            return capture;
        },
    });
    EXPECT_EQ(names(captureDeviceList()), (std::vector<std::string>{"Null Input", "Test Tone Input",
                                                                    "App Audio: All Sound (except Kavren)",
                                                                    "App Audio: Player"}));
    EXPECT_EQ(names(playbackDeviceList()), std::vector<std::string>{"Null Output"});
    setNullAudioDevices({});
    EXPECT_EQ(captureDeviceList().size(), 2u);  // no capture device at all: the App Audio entries remain
    appaudio::setProvider({});
}

TEST_F(DeviceListTest, AvailabilityLooksAtDevicesAtMostEvery1500Ms)
{
    const std::int64_t t0 = std::int64_t(1) << 60;  // far from any earlier call of this process
    // The counter runs on across tests, so only the difference from this value counts.
    const std::uint64_t before = nullAudioEnumerations();
    EXPECT_TRUE(audioInputAvailableAt("Test Tone Input", t0));
    // 100 ms after the first look the list taken at t0 still answers, so the count stays at 1.
    EXPECT_FALSE(audioInputAvailableAt("USB Mic", t0 + 100'000'000));
    EXPECT_EQ(nullAudioEnumerations() - before, 1u);

    addDevices({{.name = "USB Mic"}});  // plugged in now
    EXPECT_FALSE(audioInputAvailableAt("USB Mic", t0 + 1'500'000'000));
    // One nanosecond past 1.5 s brings the second look, which finds the new device; at exactly 1.5
    // s the old list still answered.
    EXPECT_TRUE(audioInputAvailableAt("USB Mic", t0 + 1'500'000'001));
    EXPECT_EQ(nullAudioEnumerations() - before, 2u);
}

TEST_F(DeviceListTest, DefaultAppAudioAndVirtualLabelsAreAlwaysAvailable)
{
    setNullAudioDevices({});
    const std::uint64_t before = nullAudioEnumerations();
    for (const char* label : {"", "default", "Default", "App Audio: Player", "Kavren Audio In 8"})
        EXPECT_TRUE(audioInputAvailable(label)) << '"' << label << '"';
    // These labels are settled by name alone: the device set is empty and no enumeration is
    // counted.
    EXPECT_EQ(nullAudioEnumerations(), before);
    // This time lies well past the 1 << 60 used above, so a list remembered from there is out of
    // date. Labels are matched by exact case, and the virtual inputs do not reach number 9.
    for (const char* label : {"DEFAULT", "Kavren Audio In 9"})
        EXPECT_FALSE(audioInputAvailableAt(label, std::int64_t(1) << 61)) << '"' << label << '"';
}

TEST(DeviceListWithoutBackendTest, ListsAreEmpty)
{
    // There is no fixture here, so the test picks the back ends itself and ends on "null" again
    // for whatever runs next in the process.
    ASSERT_TRUE(selectAudioBackend("none"));
    EXPECT_EQ(audioContext(), nullptr);
    EXPECT_TRUE(captureDeviceList().empty());
    EXPECT_TRUE(playbackDeviceList().empty());
    EXPECT_FALSE(selectAudioBackend("bogus"));
    EXPECT_EQ(audioContext(), nullptr);  // an unknown name changes nothing
    ASSERT_TRUE(selectAudioBackend("null"));
    EXPECT_NE(audioContext(), nullptr);
}

}  // namespace
}  // namespace kvn::test
