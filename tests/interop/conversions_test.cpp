// The vendor's value conventions against ours, and the in-place setters
// that keep the vendor's texts where a value did not change.
#include "interop/conversions.h"
#include "interop/element_setters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kvn::vmixio;

TEST(VendorConversions, LevelsAndColours) {
    // Gain is 10^(dB/20), so -6 dB is about 0.501. At -100 the formula would give 0.00001, but the
    // floor counts as silence and gives exactly 0, as does NaN.
    EXPECT_EQ(dbToGain(0), 1);
    EXPECT_NEAR(dbToGain(-6), 0.501, 1e-3);
    EXPECT_EQ(dbToGain(-100), 0);
    EXPECT_EQ(dbToGain(std::nan("")), 0);
    // The second argument is the lowest result allowed. A gain of 0 has no logarithm and returns
    // it, and with a limit of 0 the -6.02 of a half gain is raised to 0.
    EXPECT_EQ(gainToDb(1, -100), 0);
    EXPECT_NEAR(gainToDb(0.5, -100), -6.02, 1e-2);
    EXPECT_EQ(gainToDb(0, -100), -100);
    EXPECT_EQ(gainToDb(0.5, 0), 0);
    EXPECT_EQ(volumeToGain(100), 1);
    // The volume scale follows a fourth power: (50/100)^4 = 0.0625 and (200/100)^4 = 16. The way
    // back takes the fourth root, and negative input gives 0 both ways.
    EXPECT_EQ(volumeToGain(50), 0.0625);
    EXPECT_EQ(volumeToGain(200), 16);
    EXPECT_EQ(volumeToGain(-5), 0);
    EXPECT_EQ(gainToVolume(0.0625), 50);
    EXPECT_EQ(gainToVolume(-1), 0);

    // The colour is a signed 32-bit ARGB number: opaque red is 0xFFFF0000, which reads as -65536.
    // Text that names no colour becomes opaque black, 0xFF000000.
    EXPECT_EQ(colourToArgb("#FF0000", 255), -65536);
    EXPECT_EQ(colourToArgb("no colour", 255), -16777216);
    // The alpha comes from the argument, so the 50 inside the text is ignored.
    EXPECT_EQ(colourToArgb("#50FF0000", 255), -65536);
    EXPECT_EQ(colourToArgb("White", 255), -1);
    // Starts outside 0 to 255, so the checks below show that the call wrote it.
    int alpha = -1;
    EXPECT_EQ(argbToColour(-1, &alpha), "#FFFFFF");
    EXPECT_EQ(alpha, 255);
    // 255 is 0x000000FF: full blue with an alpha of 0, which is why the alpha is handed back
    // separately.
    EXPECT_EQ(argbToColour(255, &alpha), "#0000FF");
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(colourFromVmix(" white "), "#FFFFFF");
    EXPECT_EQ(colourFromVmix(""), "#FFFFFF");
    EXPECT_EQ(colourFromVmix("#ff8c00"), "#FF8C00");
    EXPECT_EQ(colourFromVmix("Lime"), "#00FF00");
}

TEST(VendorConversions, EffectsFrameRatesAndPaths) {
    EXPECT_EQ(effectNumber("Cut"), 100);
    // Names are matched by exact case. An unknown one gives 0, which is also the number of Fade,
    // so callers can't tell the two apart.
    EXPECT_EQ(effectNumber("cut"), 0);
    // The numbers have gaps, and one that falls in a gap has no name.
    EXPECT_EQ(effectName(9), "");
    EXPECT_EQ(effectName(52), "RollerDoor");

    struct Row { const char* duration; bool interlaced; const char* format; };
    // Durations are in units of 100 ns: 10,000,000 / 400000 = 25 frames a second, or 50 fields
    // when interlaced. 200000 has no interlaced label, so the flag is ignored. 400059 is close
    // enough to count as 400000, zero and non-numbers read as NTSC 29.97p, and 1 gets the label of
    // the shortest duration.
    const Row rows[] = {
        {"400000", false, "PAL 25p"}, {"400000", true, "PAL 50i"}, {"200000", true, "PAL 50p"},
        {"400059", false, "PAL 25p"}, {"0", false, "NTSC 29.97p"}, {"abc", false, "NTSC 29.97p"},
        {"166833", false, "NTSC 59.94p"}, {"1", false, "240p"},
    };
    for (const Row& r : rows) EXPECT_EQ(frameRateFromVmix(r.duration, r.interlaced), r.format) << r.duration;
    bool interlaced = false;
    EXPECT_EQ(frameRateToVmix("PAL 50i", &interlaced), "400000");
    EXPECT_TRUE(interlaced);
    // The short spelling 23.98 is accepted beside 23.976, and psf sets the interlaced flag.
    EXPECT_EQ(frameRateToVmix("FILM 23.98psf", &interlaced), "417083");
    EXPECT_TRUE(interlaced);
    // An empty label falls back to 29.97 progressive, and the flag is cleared instead of keeping
    // the true from the call before.
    EXPECT_EQ(frameRateToVmix("", &interlaced), "333667");
    EXPECT_FALSE(interlaced);
    EXPECT_EQ(frameRateToVmix("NTSC 59.94p", &interlaced), "166833");
    EXPECT_FALSE(interlaced);

    // Either separator ends a folder name, also when one path mixes them.
    EXPECT_EQ(fileNameOf("C:\\media/clips\\a.mp4"), "a.mp4");
    EXPECT_EQ(fileNameOf("a.mp4"), "a.mp4");
    // Slashes in a URL must survive the change to native separators.
    EXPECT_EQ(nativePath("http://h/a/b"), "http://h/a/b");
}

TEST(VendorConversions, DevicesChannelsAndDrives) {
    QString id = "mine";
    EXPECT_TRUE(audioDeviceFromVmix("Default Windows Playback Device", id));
    EXPECT_EQ(id, "default");
    EXPECT_TRUE(audioDeviceFromVmix("None", id));
    EXPECT_EQ(id, "None");
    // The match is by exact case. A refused name returns false and must leave id untouched, so it
    // is still "None" after both calls.
    EXPECT_FALSE(audioDeviceFromVmix("none", id));
    EXPECT_FALSE(audioDeviceFromVmix("Speakers (Realtek)", id));
    EXPECT_EQ(id, "None");
    EXPECT_EQ(audioDeviceToVmix("default"), "Default Windows Playback Device");
    // An id without a vendor name of its own is written through unchanged.
    EXPECT_EQ(audioDeviceToVmix("alsa:hw:1,0"), "alsa:hw:1,0");
    // Index n stands for channels 2n + 1 and 2n + 2, so 1 is "3 + 4". Text that is no number
    // counts as index 0.
    EXPECT_EQ(channelPairText("0"), "1 + 2");
    EXPECT_EQ(channelPairText("1"), "3 + 4");
    EXPECT_EQ(channelPairText("x"), "1 + 2");

    // A path is judged only when it starts with a drive root. A Unix path, a lone letter and an
    // empty path are never reported as missing.
    EXPECT_TRUE(isMissingDrivePath("C:\\Users\\rec"));
    EXPECT_FALSE(isMissingDrivePath("/home/rec"));
    EXPECT_FALSE(isMissingDrivePath("C"));
    EXPECT_FALSE(isMissingDrivePath(""));
    // The check receives the root with its backslash, "D:\", not the whole path.
    setDriveRootCheck([](const QString& root) { return root == "D:\\"; });
    EXPECT_FALSE(isMissingDrivePath("D:\\rec"));
    EXPECT_TRUE(isMissingDrivePath("E:\\rec"));
    // The check belongs to no object and outlasts this test, so one that finds no drive is put
    // back for the tests that follow.
    setDriveRootCheck([](const QString&) { return false; });
}

TEST(ElementSetters, KeepTheVendorsTextWhenTheValueIsTheSame) {
    XNode e;
    e.attributes = {{"Muted", "0"}, {"Odd", "maybe"}, {"Level", "0.50000"}};
    setBoolAttributeIfChanged(e, "Muted", false);
    // "maybe" is no boolean and can't equal false, so it is rewritten, while the "0" above already
    // means false and stays.
    setBoolAttributeIfChanged(e, "Odd", false);
    // The gap of 0.0000001 is treated as equal. The step to 0.51 below is a real change and
    // replaces the text.
    setNumberAttributeIfChanged(e, "Level", 0.5000001);
    EXPECT_EQ(e.attribute("Muted"), "0");
    EXPECT_EQ(e.attribute("Odd"), "False");
    EXPECT_EQ(e.attribute("Level"), "0.50000");
    setNumberAttributeIfChanged(e, "Level", 0.51);
    EXPECT_EQ(e.attribute("Level"), "0.51");
    setAttributeIfChanged(e, "New", "x");
    EXPECT_EQ(e.attributes.last().first, "New");

    ASSERT_TRUE(parseXml("<s><n>1E+06</n><bad>x</bad><kids>v<k/></kids><t>v</t></s>", e));
    setChildNumberIfChanged(e, "n", 1000000);
    setChildNumberIfChanged(e, "bad", 0.1);
    // 16777217 is 2^24 + 1, which single precision can't hold, so 16777216 is written.
    setChildNumberIfChanged(e, "fresh", 16777217);
    setChildTextIfChanged(e, "t", "v");
    // Changed children keep their place and the new one goes last. The text v beside k does not
    // come back, because an element with children is written without loose text.
    EXPECT_EQ(innerXml(e), "<n>1E+06</n><bad>0.1</bad><kids><k /></kids><t>v</t><fresh>16777216</fresh>");
    // Setting a text, even an empty one, also removes the child elements.
    setChildTextIfChanged(e, "kids", "");
    EXPECT_EQ(e.findChild("kids")->children.size(), 0u);
    // An element given an empty text keeps both tags, unlike one that never had any, such as k
    // above.
    e.findChild("t")->setText("");
    EXPECT_EQ(innerXml(e).contains("<t></t>"), true);
    setNumberAttributeIfChanged(e, "nan", std::nan(""));
    // Finite values beyond single precision are held at its largest number instead of being
    // dropped like NaN.
    setNumberAttributeIfChanged(e, "huge", 1e300);
    EXPECT_FALSE(e.hasAttribute("nan")) << "only finite numbers are written";
    EXPECT_EQ(e.attribute("huge"), "3.402823E+38");
}

TEST(VendorConversions, TheEffectAndFrameDurationTables) {
    // These numbers are what the vendor's files store, so each pair is checked in both directions:
    // a changed entry would read old files as another effect.
    const std::pair<int, const char*> effects[] = {
        {0, "Fade"}, {1, "Zoom"}, {2, "Wipe"}, {3, "Slide"}, {4, "Fly"}, {5, "CrossZoom"}, {6, "FlyRotate"},
        {7, "Cube"}, {8, "CubeZoom"}, {20, "VerticalWipe"}, {25, "VerticalSlide"}, {30, "Merge"}, {40, "WipeReverse"},
        {42, "SlideReverse"}, {44, "VerticalWipeReverse"}, {46, "VerticalSlideReverse"}, {50, "BarnDoor"},
        {52, "RollerDoor"}, {60, "AlphaFade"}, {100, "Cut"},
    };
    for (const auto& [number, name] : effects) {
        EXPECT_EQ(effectNumber(name), number) << name;
        EXPECT_EQ(effectName(number), name) << number;
    }
    // A null interlaced label means that the duration exists only as progressive.
    struct Duration { const char* text; const char* progressive; const char* interlaced; };
    const Duration durations[] = {
        {"400000", "PAL 25p", "PAL 50i"}, {"200000", "PAL 50p", nullptr}, {"333667", "NTSC 29.97p", "NTSC 59.94i"},
        {"333333", "NTSC 30p", "NTSC 60i"}, {"166833", "NTSC 59.94p", nullptr}, {"166667", "NTSC 60p", nullptr},
        {"417083", "FILM 23.976p", "FILM 23.976psf"}, {"416667", "FILM 24p", "FILM 24psf"}, {"111111", "90p", nullptr},
        {"100000", "100p", nullptr}, {"83333", "120p", nullptr}, {"69444", "144p", nullptr}, {"50000", "200p", nullptr},
        {"41667", "240p", nullptr},
    };
    for (const Duration& d : durations) {
        SCOPED_TRACE(d.text);
        // Starts true, so the check below proves that a progressive label clears it.
        bool interlaced = true;
        EXPECT_EQ(frameRateToVmix(d.progressive, &interlaced), d.text);
        EXPECT_FALSE(interlaced);
        EXPECT_EQ(frameRateFromVmix(d.text, false), d.progressive);
        // Without an interlaced label the flag has no effect and the progressive one is returned.
        EXPECT_EQ(frameRateFromVmix(d.text, true), d.interlaced ? d.interlaced : d.progressive);
        if (!d.interlaced) continue;
        EXPECT_EQ(frameRateToVmix(d.interlaced, &interlaced), d.text);
        EXPECT_TRUE(interlaced);
    }
}
