/*
 * Covers how saved ids are matched to DirectShow devices and how the device list is built. Listing
 * drops what other back ends already offer as well as repeated entries, and fills in format labels
 * through a probe callback. Those labels are cached beyond a single call, which the probe counter
 * makes visible.
 */
#include "sources/capture/ds_devices.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(DsDevices, IdsReachTheirDevice)
{
    const DsDevice withPath{"\\\\?\\usb#vid_1&pid_2#7&abc#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global", "Cam"};
    EXPECT_TRUE(withPath.matches("dshow:" + withPath.path));
    // A link of the same device under another interface class, other case.
    EXPECT_TRUE(withPath.matches("\\\\?\\USB#VID_1&PID_2#7&ABC#{6994ad05-93ef-11d0-a3cc-00a0c9223196}\\global"));
    EXPECT_FALSE(withPath.matches("dshow:Cam"));  // a device with a path is never matched by name

    const DsDevice pathless{"", "Old Capture"};
    EXPECT_TRUE(pathless.matches("dshow:Old Capture"));
    EXPECT_TRUE(pathless.matches("Old Capture"));
    // Names are compared with their case, unlike the device paths above.
    EXPECT_FALSE(pathless.matches("dshow:old capture"));
    EXPECT_FALSE(pathless.matches("\\\\?\\anything"));
}

TEST(DsDevices, ListsOnlyWhatNoOtherBackEndLists)
{
    // Differs from the first device's path in letter case and interface class only, so that camera
    // counts as already listed.
    const std::string mfLink = "\\\\?\\usb#vid_1#1#{e5323777-f976-4f5b-9b55-b94699c46e44}\\global";
    const std::vector<DsDevice> devices = {
        {"\\\\?\\USB#VID_1#1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global", "Known Cam"},
        {"\\\\?\\root#kavren#1", "Kavren Video 1"},
        {"\\\\?\\root#kavren#3", "Kavren Video 3"},
        {"", "Qt Cam"},
        {"", "Legacy Grabber"},
        {"\\\\?\\pci#card#1", ""},
        {"\\\\?\\pci#card#1", "Same Path Twice"},
        {"", "Legacy Grabber"},
    };
    int probes = 0;
    const DsLabelProbe probe = [&](const DsDevice&) {
        ++probes;
        return std::vector<std::string>{"1920x1080 25.00fps"};
    };
    const auto list = listDsDevicesFrom(devices, {mfLink}, {"Qt Cam"}, true, probe);
    // Six of the eight entries go: the known link, both "Kavren Video" devices, the Qt name, the
    // repeated path and the repeated name.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, "dshow:Legacy Grabber");
    EXPECT_TRUE(list[0].formats.empty());  // path-less devices are never probed
    EXPECT_EQ(list[1].id, "dshow:\\\\?\\pci#card#1");
    // The first entry of a repeated path wins; its name is empty, so a stock name stands in.
    EXPECT_EQ(list[1].name, "Capture device");
    EXPECT_EQ(list[1].formats, std::vector<std::string>{"1920x1080 25.00fps"});
    EXPECT_EQ(probes, 1);

    // A second listing serves the cached labels without probing again.
    const DsLabelProbe other = [&](const DsDevice&) {
        ++probes;
        // Deliberately different from the first probe's label, so a lost cache entry would show in
        // the result as well as in the count.
        return std::vector<std::string>{"640x480 30.00fps"};
    };
    const auto again = listDsDevicesFrom(devices, {mfLink}, {"Qt Cam"}, true, other);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].formats, std::vector<std::string>{"1920x1080 25.00fps"});
    EXPECT_EQ(probes, 1);
    // Without formats nothing is probed or filled.
    EXPECT_TRUE(listDsDevicesFrom(devices, {}, {}, false, probe)[0].formats.empty());
    EXPECT_EQ(probes, 1);
}

}  // namespace
}  // namespace kvn
