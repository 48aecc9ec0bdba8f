// The camera parameter catalogue, its lookup by name and the command bytes.
#include "devices/sdi/camera_control.h"
#include "devices/sdi/hex_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kvn::sdi;

namespace {

TEST(SdiCameraControl, CatalogueHoldsSixtyThreeParametersInProtocolOrder)
{
    const auto& params = cameraParams();
    ASSERT_EQ(params.size(), 63u);
    EXPECT_EQ(params.front().name, "Focus");
    EXPECT_EQ(params.back().name, "PTZPreset");
    for (std::size_t i = 1; i < params.size(); ++i) {
        const CameraParam& a = params[i - 1];
        const CameraParam& b = params[i];
        // Groups may be skipped, but within a group the parameter numbers run without a gap.
        // Together this rules out duplicates, so a group and parameter pair names one entry.
        EXPECT_TRUE(b.group > a.group || (b.group == a.group && b.parameter == a.parameter + 1)) << b.name;
        EXPECT_NE(b.group, 9) << b.name;
    }
    EXPECT_EQ(&cameraParams(), &params);  // built once
}

TEST(SdiCameraControl, FindsByNameLabelOrNumbers)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Iris", "Iris"},
        {"IRIS", "Iris"},
        {"i r i s", "Iris"},
        {"Aperture (normalised)", "Iris"},
        {"0.3", "Iris"},
        {"8.3", "Offset"},
        {"Offset", "ReferenceOffset"},      // an earlier record's label beats a later name
        {"Overlay enables", "OverlayEnables"},
        {"zoommm", "ZoomMM"},
        {"11.1", "PTZPreset"},
    };
    // Case and spaces don't matter, and a label or a group.parameter pair works as well as a name.
    // Offset is the ambiguous one: it must give group 6, whose label matches first, so the
    // parameter actually named Offset is reached here as 8.3.
    for (const auto& [asked, found] : cases) {
        const CameraParam* p = findCameraParam(asked);
        ASSERT_NE(p, nullptr) << asked;
        EXPECT_EQ(p->name, found) << asked;
    }
    EXPECT_EQ(findCameraParam("Aperture (normalised)")->group, 0);
    EXPECT_EQ(findCameraParam("Offset")->group, 6);
    // The number form isn't a decimal fraction: 0.30 must not find what 0.3 finds. An empty query
    // matches nothing.
    for (const char* unknown : {"Shutter", "9.0", "", "0.30"})
        EXPECT_EQ(findCameraParam(unknown), nullptr) << unknown;
}

TEST(SdiCameraControl, EncodesOneCommandPerChange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<double> values;
        const char* text;
        int operation;
        const char* hex;
    };
    // The second byte is 4 plus the data size before padding, so Iris with one 16-bit value has 6
    // and AutoFocus without data has 4. Focus at 20.0 would be 40960 in units of 1/2048 and is
    // held at 7F FF, the 16-bit maximum, sent low byte first. Gain is an 8-bit value: 300 is held
    // at 127, and -2.5 becomes -3, or FD. NaN gives 0 for numbers but 1 for the boolean OIS. For
    // Language the text is sent and the value 7 is ignored.
    const Case cases[] = {
        {"Iris", {0.5}, "", 0, "01 06 00 00 00 03 80 00 00 04 00 00"},
        {"AutoFocus", {}, "", 0, "01 04 00 00 00 01 00 00"},
        {"Focus", {20.0}, "", 1, "01 06 00 00 00 00 80 01 FF 7F 00 00"},
        {"Focus", {-20.0}, "", 0, "01 06 00 00 00 00 80 00 00 80 00 00"},
        {"Focus", {inf}, "", 0, "01 06 00 00 00 00 80 00 FF 7F 00 00"},
        {"Focus", {nan}, "", 0, "01 06 00 00 00 00 80 00 00 00 00 00"},
        {"Gain", {300}, "", 0, "01 05 00 00 01 0D 01 00 7F 00 00 00"},
        {"Gain", {-2.5}, "", 0, "01 05 00 00 01 0D 01 00 FD 00 00 00"},  // halves away from zero
        {"Gain", {-inf}, "", 0, "01 05 00 00 01 0D 01 00 80 00 00 00"},
        {"WhiteBalance", {5600, 10}, "", 0, "01 08 00 00 01 02 02 00 E0 15 0A 00"},
        {"Exposure", {100000}, "", 0, "01 08 00 00 01 05 03 00 A0 86 01 00"},  // not clamped
        {"Exposure", {nan}, "", 0, "01 08 00 00 01 05 03 00 00 00 00 00"},
        {"Exposure", {inf}, "", 0, "01 08 00 00 01 05 03 00 00 FC FF FF"},
        {"Location", {-1, 1}, "", 0,
         "01 14 00 00 07 03 04 00 FF FF FF FF FF FF FF FF 01 00 00 00 00 00 00 00"},
        {"OIS", {nan}, "", 0, "01 05 00 00 00 06 00 00 01 00 00 00"},
        {"Language", {7}, "en", 0, "01 06 00 00 07 01 05 00 65 6E 00 00"},
    };
    for (const Case& c : cases) {
        const CameraParam* p = findCameraParam(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        // The data type comes from the catalogue entry, so a wrong type there shows up as wrong
        // bytes here.
        const Bytes command = encodeCameraCommand(1, p->group, p->parameter, p->dataType, c.operation, c.values, c.text);
        // The longest command in the table is 24 bytes, well under the limit of 64, so the dump is
        // never cut short.
        EXPECT_EQ(hexDump(command, 64), c.hex) << c.name;
        EXPECT_EQ(command.size() % 4, 0u) << c.name;
    }
}

}  // namespace
