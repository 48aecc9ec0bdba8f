// The XML state document, byte for byte: control surfaces and tally lights of
// the other vendor's switcher parse it.
#include "remote/api_backend.h"
#include "remote/state_xml.h"
#include "remote/xml_values.h"
#include "remote/xpath.h"
#include "remote_fixture.h"

#include <gtest/gtest.h>

namespace kvn::net {
namespace {

using test::fixtureSettings;
using test::fixtureShow;
using test::fixtureTime;

// Pins the whole text: a deliberate change to the writer or to the fixture needs show.xml changed
// with it.
TEST(StateXml, FixtureShowMatchesTheCheckedInDocument)
{
    const std::string expected = test::readData("show.xml");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(test::fixtureXml(), expected);
}

TEST(StateXml, EmptyShowHasEmptyInputsAndAllFixedElements)
{
    ProductionState show;
    // The overlay elements follow the size of this vector, two here. The four dynamic inputs and
    // values are written although the show sets none.
    show.overlays.resize(2);
    const std::string expected =
        "<vmix><version>29.0.0.49</version><edition>4K</edition><preset></preset><inputs></inputs>"
        "<overlays><overlay number=\"1\" /><overlay number=\"2\" /></overlays><preview>0</preview>"
        "<active>0</active><fadeToBlack>False</fadeToBlack><transitions></transitions>"
        "<recording duration=\"0\">False</recording><external>False</external><streaming>False</streaming>"
        "<playList>False</playList><multiCorder>False</multiCorder><fullscreen>False</fullscreen>"
        "<audio><master volume=\"100\" muted=\"False\" meterF1=\"0\" meterF2=\"0\" headphonesVolume=\"100\" />"
        "</audio><dynamic><input1></input1><input2></input2><input3></input3><input4></input4><value1></value1>"
        "<value2></value2><value3></value3><value4></value4></dynamic></vmix>";
    // The default time carries no levels, hence both meters at 0, while the default faders read
    // 100.
    EXPECT_EQ(stateXml(show, AppSettings(), {}), expected);
}

// One value through the document: the show is changed by `edit` and the
// value read back at `path`.
std::string valueAt(const std::function<void(ProductionState&)>& edit, const std::string& path,
                    double nowMs = test::kFixtureNowMs)
{
    // A fresh fixture for each call, so edits of different cases never add up.
    ProductionState show = fixtureShow();
    edit(show);
    return xpathText(stateXml(show, fixtureSettings(), {nowMs, "t"}), path).value_or("<none>");
}

// The volume is (fader / 100) to the fourth power, times 100 for the master and as it is for a
// channel: a fader at 50 gives 0.0625, written as 6.25 and 0.0625. Faders outside 0 to 100 are
// held to that range, and not-a-number counts as 0.
TEST(StateXml, FaderVolumesFollowTheFourthPowerLaw)
{
    const struct {
        double fader;
        const char* volume;
        const char* channel;
    } cases[] = {
        {50, "6.25", "0.0625"}, {100, "100", "1"}, {30, "0.81", "0.0081"}, {0, "0", "0"},
        {-5, "0", "0"},         {150, "100", "1"}, {std::nan(""), "0", "0"}, {12.5, "0.02441406", "0.0002441406"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fader);
        EXPECT_EQ(valueAt([&](ProductionState& s) { s.audio.master.volume = c.fader; }, "/vmix/audio/master/@volume"),
                  c.volume);
        // Index 6 and the key in the path must name the same input, so this depends on the order
        // of the fixture's inputs.
        EXPECT_EQ(valueAt([&](ProductionState& s) { s.inputs[6].audio.volumeChannel1 = c.fader; },
                          "//input[@key='key-call']/@volumeF1"),
                  c.channel);
    }
}

TEST(StateXml, RecordingDurationCountsWholeSecondsOfARunningRecording)
{
    const auto duration = [](bool recording, double start, double now) {
        // Start and now are both in milliseconds, and the rest is cut off, not rounded: 61900 ms
        // is 61.9 s and prints 61, 999 ms prints 0.
        return valueAt(
            [&](ProductionState& s) {
                s.outputsStatus.recording = recording;
                s.outputsStatus.recordingStart = start;
            },
            "/vmix/recording/@duration", now);
    };
    EXPECT_EQ(duration(true, 1000, 1000 + 61900), "61");
    EXPECT_EQ(duration(true, 1000, 1000 + 999), "0");
    EXPECT_EQ(duration(true, 0, 50000), "0");        // flag without a start time
    EXPECT_EQ(duration(true, 90000, 50000), "0");    // clock behind the start
    EXPECT_EQ(duration(false, 1000, 500000), "0");
    // The flag alone decides the element's text; a missing start time affects the duration
    // attribute and not this.
    EXPECT_EQ(valueAt([](ProductionState& s) { s.outputsStatus.recordingStart = 0; }, "/vmix/recording"), "True");
}

// Rounding to the even neighbour would turn 2.5 into 2 and -2.5 into -2, which the first two cases
// rule out. A value too large for a whole number prints 0, and -0.4 prints 0 without a minus sign.
TEST(StateXml, PositionsRoundHalfwayAwayFromZeroAndSurviveNonFiniteValues)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{2.5, "3"}, {-2.5, "-3"}, {2.4999, "2"}, {std::nan(""), "0"}, {1e300, "0"}, {-0.4, "0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(valueAt([&](ProductionState& s) { s.inputs[0].position = c.value; }, "//input[1]/@position"), c.text)
            << c.value;
    }
}

TEST(StateXml, NeutralPositionIsLeftOutAndNotANumberAlwaysDiffers)
{
    const std::string none = "<none>";
    EXPECT_EQ(valueAt([](ProductionState&) {}, "//input[@number=1]/position/@zoomX"), none);
    // Not-a-number is unequal to everything, the neutral value included, so the position counts as
    // changed and the element is written, with zoomX at its neutral 1.
    EXPECT_EQ(valueAt([](ProductionState& s) { s.inputs[0].positionMain.rotate = std::nan(""); },
                      "//input[@number=1]/position/@zoomX"),
              "1");
}

TEST(StateXml, ReferencesThatLeadNowherePrintAsZeroOrNothing)
{
    const auto edit = [](ProductionState& s) {
        s.preview = "no-such-key";
        s.dynamic.input.clear();
        // Leaves value1 alone in the list; value4 is then past its end, yet its element is still
        // written, empty.
        s.dynamic.value.resize(1);
        // Relies on the fixture's fifth input holding a mix.
        s.inputs[4].mix->active.reset();
    };
    EXPECT_EQ(valueAt(edit, "/vmix/preview"), "0");
    EXPECT_EQ(valueAt(edit, "/vmix/dynamic/input1"), "");
    // The document holds the escaped a&lt;b; XPath gives back the character itself.
    EXPECT_EQ(valueAt(edit, "/vmix/dynamic/value1"), "a<b");
    EXPECT_EQ(valueAt(edit, "/vmix/dynamic/value4"), "");
    EXPECT_EQ(valueAt(edit, "/vmix/mix[1]/active"), "0");
}

TEST(StateXml, TitleControlCharactersAreDroppedExceptTabAndLineBreaks)
{
    const auto title = [](const std::string& t) {
        return valueAt([&](ProductionState& s) { s.inputs[0].title = t; }, "//input[1]/@title");
    };
    // The literal is split because \x1fb would be read as one hex escape. It has six characters,
    // so the length 7 takes in the closing zero byte, which must be dropped as well.
    EXPECT_EQ(title(std::string("a\x01\x0b\x0c\x1f" "b", 7)), "ab");
    ProductionState show = fixtureShow();
    show.inputs[0].title = "a\tb\nc\rd";
    // Looked for in the raw text, in the element's content: an XML parser turns tabs and line
    // breaks in an attribute into spaces and a carriage return in content into a line feed.
    EXPECT_NE(stateXml(show, fixtureSettings(), fixtureTime()).find(">a\tb\nc\rd</input>"), std::string::npos);
    EXPECT_EQ(title("caf\xC3\xA9 'x'"), "caf\xC3\xA9 'x'");
}

// `digits` counts significant digits, not decimals: 1234567.891 with 7 gives 1234568, and 0.1 +
// 0.2, slightly above 0.3 in binary, gives 0.3 with 15. The exponent form has a sign and at least
// two digits. It starts at 1e15 even where 15 digits are allowed, while 999999999999999 is still
// written out. Negative zero and values that are not finite print 0.
TEST(StateXml, NumberTextRules)
{
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {0.5, 15, "0.5"},       {0.00001, 7, "1E-05"},   {1e15, 7, "1E+15"},
        {1e15, 15, "1E+15"},    {999999999999999, 15, "999999999999999"}, {-2, 15, "-2"},
        {-0.0, 15, "0"},        {std::nan(""), 15, "0"},  {-INFINITY, 7, "0"},
        {0.1 + 0.2, 15, "0.3"}, {1234567.891, 7, "1234568"}, {-1.5e-7, 15, "-1.5E-07"},
        {2.0 / 3, 7, "0.6666667"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberText(c.value, c.digits), c.text) << c.value << " with " << c.digits << " digits";
}

TEST(StateXml, EscapingTable)
{
    // std::string rather than a C string, since one input holds a zero byte in its middle and
    // would end there.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"a&b", "a&amp;b"},
        {"<\">", "&lt;&quot;&gt;"},
        {"it's", "it's"},
        {std::string("x\0y", 3), "xy"},
        {"\t\n\r", "\t\n\r"},
        {"\x7f\xE2\x82\xAC", "\x7f\xE2\x82\xAC"},
        // Not UTF-8, whatever put it in the show: repaired, so the document stays well-formed.
        {"a\xFF\xFE&", "a\xEF\xBF\xBD\xEF\xBF\xBD&amp;"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80<", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD&lt;"},
        {"x\xF4\x90\x80\x80", "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\x80", "\xEF\xBF\xBD"},
        // Well-formed, but no XML character: dropped.
        {"a\xEF\xBF\xBE" "b\xEF\xBF\xBF\xEF\xBF\xBD", "ab\xEF\xBF\xBD"},
    };
    // Invalid sequences give one replacement character for each byte, not one for the whole: the
    // encoded surrogate ED A0 80 gives three, and F4 90 80 80, beyond the last code point, gives
    // four.
    for (const auto& c : cases) {
        // Starts with a character already in place, so an appendEscaped that overwrote its target
        // would fail.
        std::string out = "=";
        appendEscaped(out, c.in);
        EXPECT_EQ(out, "=" + c.out);
    }
}

// The backend is shared by the whole program, so the results are gathered first, the backend is
// reset, and then they are checked.
TEST(StateXml, DocumentOfTheCurrentShowReadsTheBackend)
{
    const ProductionState show = fixtureShow();
    const AppSettings settings = fixtureSettings();
    ApiBackend backend;
    // Without the written return type the lambda would return a copy of the show instead of a
    // reference to it.
    backend.show = [&]() -> const ProductionState& { return show; };
    backend.settings = [&]() -> const AppSettings& { return settings; };
    backend.meters = test::fixtureMeters();
    setApiBackend(backend);
    const std::string now = stateXml();
    const std::string viaPath = xmlText("/vmix/inputs/input[@number='3']/@type").value_or("");
    const std::string master = xmlText("/vmix/audio/master/@meterF1").value_or("");
    // A failed save stands in the document while it is not made good.
    const std::vector<SaveFailure> failures = {
        {SavedDocument::LastPreset, "Unable to save /d/last.kavr: Permission denied"},
        {SavedDocument::Settings, "Unable to save /d/settings.json: No space <left>"}};
    // Set after `now` was made, so that the two documents differ in the failures alone.
    backend.saveFailures = [&] { return failures; };
    setApiBackend(backend);
    const std::string failed = stateXml();
    const std::string lastFailure = xmlText("/vmix/saveError[@document='last.kavr']").value_or("<none>");
    // Picked by position where the line above picks by name: the elements keep the order of the
    // list.
    const std::string settingsFailure = xmlText("/vmix/saveError[2]").value_or("<none>");
    // Must come before the locals go out of scope, as the backend's functions hold references to
    // them.
    setApiBackend({});
    EXPECT_EQ(viaPath, "GT");
    EXPECT_EQ(master, "0.5");  // the meters are the engine's, read through the backend
    EXPECT_EQ(now.find("<saveError"), std::string::npos);
    EXPECT_NE(failed.find("</preset><saveError document=\"last.kavr\">Unable to save /d/last.kavr: "
                          "Permission denied</saveError><saveError document=\"settings.json\">"),
              std::string::npos);
    EXPECT_EQ(lastFailure, "Unable to save /d/last.kavr: Permission denied");
    EXPECT_EQ(settingsFailure, "Unable to save /d/settings.json: No space <left>");
    EXPECT_NE(now.find("<busC "), std::string::npos);
    EXPECT_EQ(stateXml().find("<input "), std::string::npos);  // no backend: an empty show
}

}  // namespace
}  // namespace kvn::net
