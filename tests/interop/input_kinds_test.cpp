// Which of our input types a vendor Input element stands for, by its Type
// code and by the fallbacks, and the vendor's form of the paths we write.
#include "interop/input_kinds.h"

#include "qstring_print.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

XNode inputElement(const QString& attributes) {
    XNode e;
    EXPECT_TRUE(parseXml("<Input " + attributes + " />", e));
    return e;
}

}  // namespace

TEST(InputKinds, TheTypeTableAndItsFallbacks) {
    struct Case { const char* attributes; const char* text; const char* type; bool known; };
    const Case cases[] = {
        {"Type=\"0\"", "C:\\a\\song.MP3", "AudioFile", true},
        {"Type=\"16\"", "C:\\a\\clip.mov", "Video", true},
        {"", "C:\\a\\clip.mov", "Video", true},  // no Type reads as 0
        {"Type=\"3\"", "deck.PDF", "PDF", true},
        {"Type=\"3\"", "deck.pptx", "PowerPoint", true},
        {"Type=\"5\" CapturePath=\"@device:Blackmagic ultrastudio mini\"", "", "DeckLink", true},
        {"Type=\"5\" CapturePath=\"USB Camera\"", "", "Camera", true},
        {"Type=\"12\" ColourBars=\"TRUE\"", "", "ColourBars", true},
        {"Type=\"12\"", "", "Colour", true},
        {"Type=\"11\"", "", "Title", true},
        {"Type=\"1000\"", "", "TestSignal", true},
        {"Type=\"3001\"", "", "Replay", true},
        {"Type=\"7000\"", "", "Stream", true},
        {"Type=\"8000\"", "", "Clock", true},
        {"Type=\"99\" Videos=\"\"", "", "List", true},
        {"Type=\"22\" Colour=\"-1\"", "", "Colour", true},
        {"Type=\"99\" AudioPath=\"x\"", "", "AudioInput", true},
        {"Type=\"99\" AudioPath=\"x\"", "a.wav", "AudioFile", true},
        {"Type=\"99\"", "", "Blank", false},
        {"Type=\"99\"", "C:\\p\\still.heic", "Image", true},
        {"Type=\"99\"", "C:\\t\\lower.gtzip", "Title", true},
        {"Type=\"99\"", "HTTPS://example.org/", "Browser", true},
        {"Type=\"99\"", "rtmp://host/live", "Stream", true},
        {"Type=\"99\"", "C:\\x\\unknown.xyz", "Blank", false},
        {"Type=\"abc\"", "C:\\x\\a.png", "Video", true},  // no number reads as 0
    };
    for (const Case& c : cases) {
        bool known = !c.known;
        EXPECT_EQ(kindOfElement(inputElement(c.attributes), c.text, known), c.type) << c.attributes << " " << c.text;
        EXPECT_EQ(known, c.known) << c.attributes << " " << c.text;
    }
}

TEST(InputKinds, VendorPathsAndText) {
    EXPECT_EQ(vendorPath("/media/a.mp4"), "\\media\\a.mp4");
    EXPECT_EQ(vendorPath("http://h/a/b"), "http://h/a/b");
    const Json entry = {{"path", "C:\\Media\\A.mp4"}, {"resolved", "/home/me/show/A.mp4"}};
    EXPECT_EQ(vendorPathOf(&entry, "/home/me/show/A.mp4"), "C:\\Media\\A.mp4");
    EXPECT_EQ(vendorPathOf(&entry, "/home/me/other.mp4"), "\\home\\me\\other.mp4");
    EXPECT_EQ(vendorPathOf(nullptr, "/x/y"), "\\x\\y");
    const Json noResolved = {{"path", "C:\\a"}};
    EXPECT_EQ(vendorPathOf(&noResolved, "/a"), "\\a");

    XNode e;
    ASSERT_TRUE(parseXml("<Input Type=\"0\"><Old /></Input>", e));
    setTextIfChanged(e, "C:\\a.mp4");
    EXPECT_EQ(innerXml([&] { XNode w; w.children.push_back(e); return w; }()), "<Input Type=\"0\">C:\\a.mp4</Input>");
    XNode empty;
    ASSERT_TRUE(parseXml("<Input />", empty));
    setTextIfChanged(empty, "");
    EXPECT_FALSE(empty.selfClosing) << "an empty text is written with both tags";
}
