// The names of cards, channels, connections, modes and the driver's coded
// values, as tables of the cases that tell the rules apart.
#include "devices/decklink/device_names.h"
#include "platform/decklink/codes.h"

#include "records.h"

#include <gtest/gtest.h>

namespace kvn::decklink {
namespace {

using test::modeOf;

// Feeds hand-made records, codes and bit sets to the naming functions and compares the exact
// texts. nameDevices() works on a whole list and writes card and label into its records, because a
// card number or a label suffix depends on the other devices present; the remaining functions look
// at one value or one record. The defaults -1 and 0 describe a card without channels. Lookups that
// find nothing give a null mode, a zero bit, an empty text or the code itself, and the tables
// include those cases.
DeviceInfo device(const char* displayName, const char* model, int index = -1, int count = 0)
{
    DeviceInfo d;
    d.displayName = QString::fromUtf8(displayName);
    d.model = QString::fromUtf8(model);
    d.subDeviceIndex = index;
    d.subDeviceCount = count;
    return d;
}

// The two fields nameDevices() fills in, without the rest of the record.
struct Named {
    QString card;
    QString label;
};

std::vector<Named> named(std::vector<DeviceInfo> devices)
{
    // Works in place on the by-value copy, so the caller's list stays as it was.
    nameDevices(devices);
    std::vector<Named> out;
    for (const DeviceInfo& d : devices)
        out.push_back({d.card, d.label});
    return out;
}

void expectNamed(const std::vector<Named>& got, const std::vector<Named>& want)
{
    // Ends this helper before the loop could read past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].card, want[i].card) << "device " << i;
        EXPECT_EQ(got[i].label, want[i].label) << "device " << i;
    }
}

TEST(DeviceNames, CardsAndLabels)
{
    // One card named as its model: nothing to add.
    expectNamed(named({device("DeckLink Mini Recorder", "DeckLink Mini Recorder")}), {{"", "DeckLink Mini Recorder"}});
    // Two such cards: card 1 and card 2, labels told apart by card.
    expectNamed(named({device("DeckLink Mini Recorder", "DeckLink Mini Recorder"),
                       device("DeckLink Mini Recorder", "DeckLink Mini Recorder")}),
                {{"card 1", "DeckLink Mini Recorder (card 1)"}, {"card 2", "DeckLink Mini Recorder (card 2)"}});
    // A display name other than the model names the model.
    expectNamed(named({device("Studio A", "DeckLink SDI 4K")}), {{"DeckLink SDI 4K", "Studio A"}});
    // The labels already differ by display name, so the card numbers go into the card text and the
    // labels stay short.
    expectNamed(named({device("Studio A", "DeckLink SDI 4K"), device("Studio B", "DeckLink SDI 4K")}),
                {{"DeckLink SDI 4K, card 1", "Studio A"}, {"DeckLink SDI 4K, card 2", "Studio B"}});
    // A "(n)" of the driver's does not count as another name.
    expectNamed(named({device("DeckLink SDI 4K (1)", "DeckLink SDI 4K")}), {{"", "DeckLink SDI 4K (1)"}});
}

TEST(DeviceNames, ChannelsOfMultiChannelCards)
{
    std::vector<DeviceInfo> quad;
    // The display names count from 1 and the sub-device indexes from 0; "channel 1 of 4" is index
    // 0 plus one.
    for (int i = 0; i < 4; ++i)
        quad.push_back(device(("DeckLink Quad (" + std::to_string(i + 1) + ")").c_str(), "DeckLink Quad 2", i, 4));
    expectNamed(named(quad), {{"DeckLink Quad 2 card, channel 1 of 4", "DeckLink Quad (1)"},
                              {"DeckLink Quad 2 card, channel 2 of 4", "DeckLink Quad (2)"},
                              {"DeckLink Quad 2 card, channel 3 of 4", "DeckLink Quad (3)"},
                              {"DeckLink Quad 2 card, channel 4 of 4", "DeckLink Quad (4)"}});
    // A second such card numbers both.
    std::vector<DeviceInfo> two = {device("Duo (1)", "Duo 2", 0, 2), device("Duo (2)", "Duo 2", 1, 2),
                                   device("Duo (3)", "Duo 2", 0, 2), device("Duo (4)", "Duo 2", 1, 2)};
    expectNamed(named(two), {{"Duo 2 card 1, channel 1 of 2", "Duo (1)"},
                             {"Duo 2 card 1, channel 2 of 2", "Duo (2)"},
                             {"Duo 2 card 2, channel 1 of 2", "Duo (3)"},
                             {"Duo 2 card 2, channel 2 of 2", "Duo (4)"}});
    // Index 2 met before any index 0 of its model opens a card of its own; the next index 0 opens another.
    const std::vector<Named> early = named({device("Q (3)", "Quad", 2, 4), device("Q (1)", "Quad", 0, 4)});
    EXPECT_EQ(early[0].card, "Quad card 1, channel 3 of 4");
    EXPECT_EQ(early[1].card, "Quad card 2, channel 1 of 4");
}

TEST(DeviceNames, SameLabelsOfOtherModels)
{
    // The same display name on one card each of two models: numbered by display name ...
    expectNamed(named({device("Camera", "Model A"), device("Camera", "Model B")}),
                {{"Model A", "Camera #1"}, {"Model B", "Camera #2"}});
    // ... and labels that still collide get a running number of their own.
    const std::vector<Named> clash =
        named({device("Cam (card 1)", "X"), device("Cam", "Y"), device("Cam", "Y")});
    EXPECT_EQ(clash[0].label, "Cam (card 1) #1");
    EXPECT_EQ(clash[1].label, "Cam (card 1) #2");
    EXPECT_EQ(clash[2].label, "Cam (card 2)");
}

TEST(DeviceNames, Connections)
{
    // The value is a bit set: 3 = 1 + 2 is SDI and HDMI. Names are listed from the lowest bit up.
    EXPECT_EQ(connectionNames(3), QStringList({"SDI", "HDMI"}));
    EXPECT_EQ(connectionNames(0), QStringList());
    EXPECT_EQ(connectionNames(4 | 32), QStringList({"Optical SDI", "S-Video"}));
    // The way back from name to bit is exact: "sdi" in small letters gives 0, and so does any
    // other text that is not a connector's name.
    const struct {
        const char* name;
        int bit;
    } cases[] = {{"SDI", 1}, {"HDMI", 2}, {"Optical SDI", 4}, {"S-Video", 32}, {"sdi", 0}, {"Default", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(connectionFromName(QString::fromUtf8(c.name)), c.bit) << c.name;
    // Sound connections have a bit table of their own: bit 1 is Embedded here but SDI above.
    EXPECT_EQ(audioConnectionNames(1 | 4 | 64), "Embedded, Analog, Headphones");
    EXPECT_EQ(audioConnectionNames(0), "");
}

TEST(DeviceNames, RateNames)
{
    // The rate given is in frames, but interlaced modes are named by fields, so 25 interlaced is
    // "PAL 50i" and 29.97 is "NTSC 59.94i". Rates outside the named families get a bare number,
    // rounded to two decimals: 47.952 gives "47.95p".
    const struct {
        double fps;
        bool interlaced;
        const char* name;
    } cases[] = {
        {25, false, "PAL 25p"},          {50, false, "PAL 50p"},       {30000.0 / 1001, false, "NTSC 29.97p"},
        {60000.0 / 1001, false, "NTSC 59.94p"}, {24000.0 / 1001, false, "FILM 23.976p"}, {24, false, "FILM 24p"},
        {25, true, "PAL 50i"},           {30000.0 / 1001, true, "NTSC 59.94i"}, {30, true, "NTSC 60i"},
        {24, true, "48i"},               {47.952, false, "47.95p"},   {120, false, "120p"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modeRateName(modeOf("m", 1920, 1080, c.fps, c.interlaced)), c.name) << c.fps << " " << c.interlaced;
}

TEST(DeviceNames, FindMode)
{
    // The interlaced mode has 25 frames like 1080p25, so size and frame rate alone cannot tell the
    // two apart.
    const std::vector<ModeInfo> modes = {modeOf("1080p25", 1920, 1080, 25), modeOf("1080i50", 1920, 1080, 25, true),
                                         modeOf("720p50", 1280, 720, 50)};
    // A text matches a mode's name or its size followed by the rate name. Blanks around it are
    // dropped and a tab counts as a space, but blanks inside the size do not match, and a size
    // alone is not enough.
    const struct {
        const char* text;
        const char* found;  // null: none
    } cases[] = {
        {"720p50", "720p50"},
        {"  1920x1080 PAL 50i  ", "1080i50"},
        {"1920x1080\tPAL 25p", "1080p25"},
        {"1920 x 1080 PAL 50i", nullptr},
        {"1920x1080 PAL 50p", nullptr},
        {"1280x720", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const ModeInfo* found = findMode(modes, QString::fromUtf8(c.text));
        if (!c.found)
            EXPECT_EQ(found, nullptr) << c.text;
        else
            EXPECT_TRUE(found && found->name == c.found) << c.text;
    }
}

TEST(DeviceNames, FindModeByFormat)
{
    const ModeInfo p50 = modeOf("1080p50", 1920, 1080, 50), i50 = modeOf("1080i50", 1920, 1080, 25, true);
    const auto name = [](const ModeInfo* m) { return m ? m->name : QStringLiteral("none"); };
    // The rate asked for is pictures per second, where an interlaced mode counts its fields: 25
    // frames match 50. With the last argument false a progressive mode is preferred and an
    // interlaced one taken if there is no other; with true the first match in the list wins, as
    // the swapped lists below show.
    EXPECT_EQ(name(findModeByFormat({i50, p50}, 1920, 1080, 50, false)), "1080p50");
    EXPECT_EQ(name(findModeByFormat({i50}, 1920, 1080, 50, false)), "1080i50");
    EXPECT_EQ(name(findModeByFormat({i50, p50}, 1920, 1080, 50, true)), "1080i50");
    EXPECT_EQ(name(findModeByFormat({p50, i50}, 1920, 1080, 50, true)), "1080p50");
    // Rates are compared with some tolerance: 50.01 still finds 50.
    EXPECT_EQ(name(findModeByFormat({p50, i50}, 1920, 1080, 50.01, false)), "1080p50");
    EXPECT_EQ(name(findModeByFormat({p50, i50}, 1920, 1080, 25, false)), "none");  // 25 frames, not fields
    EXPECT_EQ(name(findModeByFormat({p50, i50}, 1280, 720, 50, false)), "none");
}

TEST(DeviceNames, CodedValues)
{
    EXPECT_EQ(fourccText(fourcc("2vuy")), "2vuy");
    // The bytes are 'A', 0, 'B', 'C'; one that cannot be printed becomes a question mark, so the
    // text keeps four characters.
    EXPECT_EQ(fourccText(0x41004243), "A?BC");
    EXPECT_EQ(busyText(0), "free");
    EXPECT_EQ(busyText(BusyCapture | BusySerialPort), "capture, serial port");
    EXPECT_EQ(colourSpaceName(fourcc("r709")), "Rec.709");
    EXPECT_EQ(colourSpaceName(fourcc("abcd")), "abcd");
    EXPECT_EQ(colourSpaceName(0), "");
    EXPECT_EQ(dynamicRangeName(0), "SDR");
    EXPECT_EQ(dynamicRangeName(DynamicRangeHdrPq | DynamicRangeHdrHlg), "HDR PQ, HDR HLG");
    // Zero means SDR, but a value with none of the known bits set gives an empty text, not SDR.
    EXPECT_EQ(dynamicRangeName(1), "");
    EXPECT_EQ(fieldDominanceName(0), "unknown");
    EXPECT_EQ(fieldDominanceName(fourcc("psf ")), "PsF");
    EXPECT_EQ(fieldDominanceName(fourcc("wxyz")), "wxyz");
    EXPECT_EQ(formatFlagNames(DetectedRgb444 | Detected10Bit), "RGB 4:4:4, 10-bit");
    EXPECT_EQ(formatFlagNames(0), "");
    EXPECT_EQ(linkName(fourcc("lcql")), "quad link");
    EXPECT_EQ(linkName(0), "");
    DeviceInfo d;
    d.inputModes = {modeOf("1080p25", 1920, 1080, 25)};
    // The mode ids are set by hand so that one is found among the input modes and the other among
    // the output modes. An id in neither list shows its four characters, and 0 shows nothing.
    d.inputModes[0].mode = fourcc("Hp25");
    d.outputModes = {modeOf("720p50 out", 1280, 720, 50)};
    d.outputModes[0].mode = fourcc("hp50");
    EXPECT_EQ(modeNameById(d, fourcc("Hp25")), "1080p25");
    EXPECT_EQ(modeNameById(d, fourcc("hp50")), "720p50 out");
    EXPECT_EQ(modeNameById(d, fourcc("ntsc")), "ntsc");
    EXPECT_EQ(modeNameById(d, 0), "");
}

TEST(DeviceNames, ListLine)
{
    DeviceInfo d = device("DeckLink Quad (1)", "DeckLink Quad 2", 0, 4);
    d.label = "DeckLink Quad (1)";
    d.card = "DeckLink Quad 2 card, channel 1 of 4";
    EXPECT_EQ(deviceState(d), "") << "no driver object, no in-use text";
    // The note, which says who uses the device, is added in brackets for a state that begins with
    // "in use". With a free device or an empty state it is left out even when one is given.
    const struct {
        const char* state;
        const char* note;
        const char* line;
    } cases[] = {
        {"", "input 2", "DeckLink Quad (1)  —  DeckLink Quad 2 card, channel 1 of 4"},
        {"free", "input 2", "DeckLink Quad (1)  —  DeckLink Quad 2 card, channel 1 of 4 · free"},
        {"in use: input, signal 1080p25", "input 2",
         "DeckLink Quad (1)  —  DeckLink Quad 2 card, channel 1 of 4 · in use: input, signal 1080p25 (input 2)"},
        {"in use: output 720p50", "", "DeckLink Quad (1)  —  DeckLink Quad 2 card, channel 1 of 4 · in use: output 720p50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deviceLine(d, QString::fromUtf8(c.state), QString::fromUtf8(c.note)), QString::fromUtf8(c.line))
            << c.state;
    // An empty label falls back to the display name, and empty parts take their separators with
    // them.
    d.card.clear();
    d.label.clear();
    EXPECT_EQ(deviceLine(d, {}, {}), "DeckLink Quad (1)");
}

}  // namespace
}  // namespace kvn::decklink
