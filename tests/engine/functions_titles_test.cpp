// Title, text and countdown functions against a title's state: which field a
// call addresses, presets, visibility, images, animation and countdowns on
// the engine clock and an injected time of day.
#include "engine/time_text.h"
#include "engine_fixture.h"
#include "function_test_calls.h"

#include <cmath>

namespace kvn::test {
namespace {

// Gives each test a title input with five fields and three presets. A test sends a call through
// run(), which returns the failure text or an empty string on success, and then reads the engine's
// own state through the accessors below. These return references, so a test can also arrange that
// state before a call.
class TitleFunctions : public EngineFixture {
protected:
    std::string title = addInput("Title", "Lower Third");

    void SetUp() override
    {
        // Tests address fields by position: 0 Logo.Source, 1 Headline, 2 Subline.Text, 3
        // Background, 4 LogoSmall.Source. An Image field stands first so that "the first Text
        // field" (1) differs from "the first field" (0).
        TitleState state;
        state.fields = {
            titleField("Logo.Source", "Image", ""),          titleField("Headline", "Text", "old"),
            titleField("Subline.Text", "Text", "sub"),       titleField("Background", "Color", "#000000"),
            titleField("LogoSmall.Source", "Image", ""),
        };
        // A preset is a JSON object from field name to text. The first alone names Subline.Text,
        // which lets a test see that the others leave that field as it was.
        state.presets = {R"({"Headline":"Morning","Subline.Text":"News"})", R"({"Headline":"Noon"})",
                         R"({"Headline":"Evening"})"};
        // The whole state is replaced, so a test may call SetUp() again to return to these values.
        input(title).gt = state;
    }

    static TitleField titleField(const std::string& name, const std::string& type, const std::string& value)
    {
        return made<TitleField>([&](TitleField& f) {
            f.name = name;
            f.type = type;
            f.value = value;
        });
    }
    std::string run(const std::string& name, const std::string& value = {},
                    const std::map<std::string, std::string>& extra = {})
    {
        return failureOf(*engine, functionCall(name, title, value, extra));
    }
    TitleState& gt() { return *input(title).gt; }
    TitleField& field(std::size_t i) { return gt().fields[i]; }
    TitleCountdown& countdown() { return gt().countdown; }
};

TEST_F(TitleFunctions, SetTextFindsTheFieldByExactNameThenBaseNameThenIndex)
{
    struct Case {
        std::map<std::string, std::string> selection;
        std::size_t field;
    };
    // A base name ends at the first dot: "Background.Fill.Color" is no field's name, so it is cut
    // to "Background" and finds field 3.
    const Case cases[] = {
        {{{"SelectedName", "Headline.Text"}}, 1},  // base name
        {{{"SelectedName", "HEADLINE"}}, 1},       // exact, ignoring case
        {{{"SelectedName", "subline.text"}}, 2},
        {{{"SelectedName", "Subline"}}, 2},        // the field's own base name
        {{{"SelectedName", "Background.Fill.Color"}}, 3},
        {{{"SelectedIndex", "2"}}, 2},
        {{{"SelectedName", "Headline"}, {"SelectedIndex", "0"}}, 1},  // a name wins
        {{}, 1},                                    // the first Text field
    };
    for (const Case& c : cases) {
        // Without a fresh title, a "new" written to field 1 by an earlier case would let a later
        // case pass that wrote nothing.
        SetUp();
        EXPECT_EQ(run("SetText", "new", c.selection), "");
        EXPECT_EQ(field(c.field).value, "new") << c.field;
    }

    // An exact name comes before an earlier field of the same base name.
    gt().fields.insert(gt().fields.begin(), titleField("Headline.Text", "Text", ""));
    // The insertion moved Headline from 1 to 2. Field 0 shares its base name and comes earlier, so
    // a search that mixed both kinds of match would stop there.
    run("SetText", "exact", {{"SelectedName", "headline"}});
    EXPECT_EQ(field(2).value, "exact");
    EXPECT_EQ(field(0).value, "");
}

TEST_F(TitleFunctions, SelectionsThatNameNoFieldChangeNothingAndIndexesOutsideFail)
{
    const TitleState before = gt();
    // A name that matches nothing succeeds silently and does not fall back to the first Text
    // field; an index outside the title is an error instead.
    EXPECT_EQ(run("SetText", "x", {{"SelectedName", "Nothing.Text"}}), "");
    EXPECT_EQ(run("SetText", "x", {{"SelectedIndex", "7"}}), "Title field index 7 is out of range: the title has 5 fields");
    EXPECT_EQ(run("SetTextVisibleOff", "", {{"SelectedIndex", "-1"}}),
              "Title field index -1 is out of range: the title has 5 fields");
    // A text beyond what any title shows is refused whole.
    EXPECT_EQ(run("SetText", std::string(kMostTitleTextBytes + 1, 'a')), "Title text longer than 64 KB");
    // Compares the complete state, so neither the silent miss nor the refused calls may have left
    // a partial change.
    EXPECT_EQ(gt(), before);
    // The limit is inclusive: exactly this many bytes are stored, one more is refused.
    EXPECT_EQ(run("SetText", std::string(kMostTitleTextBytes, 'a')), "");
    EXPECT_EQ(field(1).value.size(), kMostTitleTextBytes);
    EXPECT_EQ(failureOf(*engine, functionCall("SetText", "99", "x")), "Input not found");
}

TEST_F(TitleFunctions, ColoursVisibilityAndImages)
{
    // SetColor replaces the value of a Color field, while SetTextColour sets the separate colour
    // of a text field and keeps its text.
    run("SetColor", "#FF0000", {{"SelectedName", "Background"}});
    EXPECT_EQ(field(3).value, "#FF0000");
    EXPECT_EQ(field(3).colour, std::nullopt);
    run("SetTextColour", "#00FF00", {{"SelectedName", "Headline"}});
    EXPECT_EQ(field(1).colour, "#00FF00");
    EXPECT_EQ(field(1).value, "old");

    // The order matters, as each row starts from the visibility the row before left. The names
    // without On or Off toggle: after Off, SetTextVisible gives true, and a second call gives
    // false.
    const std::pair<std::string, bool> visibility[] = {
        {"SetTextVisibleOff", false}, {"SetTextVisible", true},   {"SetTextVisible", false},
        {"SetImageVisibleOn", true},  {"SetImageVisibleOff", false},
    };
    for (const auto& [name, visible] : visibility) {
        run(name);  // no selection: the first Text field
        EXPECT_EQ(field(1).visible, visible) << name;
    }

    // SetImage looks among Image fields only, by the start of the name. "LogoSmall" skips
    // Logo.Source and reaches field 4, while "Logo" fits both fields and takes the earlier one.
    run("SetImage", "/logos/big.png", {{"SelectedName", "LogoSmall.Source"}});
    EXPECT_EQ(field(4).value, "/logos/big.png");
    run("SetImage", "/logos/a.png", {{"SelectedName", "Logo.Source"}});  // the first whose name starts with "logo"
    EXPECT_EQ(field(0).value, "/logos/a.png");
    run("SetImage", "/logos/b.png", {{"SelectedIndex", "4"}});  // the index is not read
    EXPECT_EQ(field(0).value, "/logos/b.png");
    run("SetImage", "/logos/c.png", {{"SelectedName", "Headline"}});  // not an Image field
    EXPECT_EQ(field(1).value, "old");
}

TEST_F(TitleFunctions, PresetsBySelectionAndByStep)
{
    // The value counts from 1 and selectedPreset from 0, so "2" stores 1.
    run("SelectTitlePreset", "2");
    EXPECT_EQ(gt().selectedPreset, 1);
    EXPECT_EQ(field(1).value, "Noon");
    EXPECT_EQ(field(2).value, "sub");  // not named by the preset

    for (const char* value : {"0", "4", "-2"})
        EXPECT_EQ(run("SelectTitlePreset", value),
                  std::string("Title preset ") + value + " is out of range: the title has 3 presets");
    EXPECT_EQ(gt().selectedPreset, 1);

    // Steps wrap around the three presets, with -1 meaning none selected: back from -1 is -2,
    // which wraps to 1. The two extreme values would overflow an int when stepped; 2147483647 + 1
    // leaves remainder 2 when divided by 3.
    const std::tuple<int, std::string, int> steps[] = {
        {-1, "NextTitlePreset", 0},        {-1, "PreviousTitlePreset", 1},
        {2, "NextTitlePreset", 0},         {0, "PreviousTitlePreset", 2},
        {2147483647, "NextTitlePreset", 2}, {-2147483647 - 1, "PreviousTitlePreset", 0},
    };
    for (const auto& [selected, name, applied] : steps) {
        gt().selectedPreset = selected;
        EXPECT_EQ(run(name), "") << name << " from " << selected;
        EXPECT_EQ(gt().selectedPreset, applied) << name << " from " << selected;
    }
    // The last step landed on preset 0, and its texts show that a step applies the preset as well
    // as moving the selection.
    EXPECT_EQ(field(1).value, "Morning");
    EXPECT_EQ(field(2).value, "News");

    // With no presets there is no count to wrap around, and the step must still succeed.
    gt().presets.clear();
    EXPECT_EQ(run("NextTitlePreset"), "");
}

TEST_F(TitleFunctions, PresetsThatAreNotObjectsOfTextsStopWhereTheyStop)
{
    // The third preset's members are applied in the order written: Logo.Source is set, then the
    // number for Headline ends the work before Subline.Text. Sorted by name, Headline would come
    // first and nothing would be set.
    gt().presets = {"not json", R"(["Headline"])", R"({"Logo.Source":"/a.png","Headline":5,"Subline.Text":"x"})"};
    run("SelectTitlePreset", "1");
    run("SelectTitlePreset", "2");
    // The selection moves even when the preset's content cannot be applied.
    EXPECT_EQ(gt().selectedPreset, 1);
    EXPECT_EQ(field(1).value, "old");
    run("SelectTitlePreset", "3");
    EXPECT_EQ(field(0).value, "/a.png");  // before the failure: kept
    EXPECT_EQ(field(1).value, "old");
    EXPECT_EQ(field(2).value, "sub");     // after it: untouched
}

TEST_F(TitleFunctions, AnimationRenderingAndTicker)
{
    // Starts from true so that the switch to false is visible before settle() lets the later turn
    // set it again.
    gt().animating = true;
    run("TitleBeginAnimation");
    EXPECT_FALSE(gt().animating);
    settle();
    EXPECT_TRUE(gt().animating);  // on again in a later turn: the animation starts afresh

    run("PauseRender");
    EXPECT_TRUE(gt().renderPaused);
    run("ResumeRender");
    EXPECT_FALSE(gt().renderPaused);
    run("SetTickerSpeed", "12.5");
    EXPECT_EQ(gt().tickerSpeed, 12.5);
    // Text that is not a number sets the speed to 5 and does not keep the earlier 12.5.
    run("SetTickerSpeed", "abc");
    EXPECT_EQ(gt().tickerSpeed, 5);
}

TEST_F(TitleFunctions, EveryFunctionOnAnInputWithoutATitleSucceedsAndChangesNothing)
{
    const std::string video = addInput("Video", "Clip");
    // The value "99:99" and index 9 would be refused on the fixture's title, so success here shows
    // that the missing title is noticed before the arguments are judged.
    const InputState before = input(video);
    for (const char* name :
         {"SetText", "SetTextColour", "SetColor", "SetTextVisibleOn", "SetImageVisible", "SetImage",
          "SelectTitlePreset", "NextTitlePreset", "PreviousTitlePreset", "TitleBeginAnimation", "PauseRender",
          "ResumeRender", "SetTickerSpeed", "StartCountdown", "StopCountdown", "PauseCountdown",
          "SuspendCountdown", "SetCountdown", "ChangeCountdown", "AdjustCountdown"})
        EXPECT_EQ(failureOf(*engine, functionCall(name, video, "99:99", {{"SelectedIndex", "9"}})), "") << name;
    // Work put off to a later turn, as TitleBeginAnimation does on a title, must have had its
    // chance before the comparison.
    settle();
    EXPECT_EQ(input(video), before);
}

class Countdowns : public TitleFunctions {
protected:
    // Sets the engine clock to an absolute time in milliseconds; it does not advance it.
    void at(double ms) { clock->now = ms; }
    // Milliseconds since midnight: 17:30 is 1050 minutes, or 63,000,000.
    static int timeOfDay(int h, int m) { return (h * 60 + m) * 60'000; }
};

TEST_F(Countdowns, StartPauseResumeStop)
{
    countdown().duration = 300'000;
    at(1000);
    run("StartCountdown");
    EXPECT_TRUE(countdown().running);
    EXPECT_EQ(countdown().startedAt, 1000);
    at(5000);
    run("StartCountdown");  // running: not restarted
    EXPECT_EQ(countdown().startedAt, 1000);

    // Pausing banks the time run so far, 5000 - 1000 = 4000. Resuming keeps that sum and moves
    // startedAt to now, so the next pause at 10000 adds 1000 and gives 5000. PauseCountdown
    // toggles, while SuspendCountdown only pauses.
    run("PauseCountdown");
    EXPECT_TRUE(countdown().paused);
    EXPECT_EQ(countdown().elapsed, 4000);
    at(9000);
    run("SuspendCountdown");  // already paused: stays so
    EXPECT_TRUE(countdown().paused);
    run("StartCountdown");  // paused: resumes
    EXPECT_FALSE(countdown().paused);
    EXPECT_EQ(countdown().startedAt, 9000);
    EXPECT_EQ(countdown().elapsed, 4000);
    at(10000);
    run("SuspendCountdown");
    EXPECT_EQ(countdown().elapsed, 5000);
    run("PauseCountdown");  // paused: resumes
    EXPECT_FALSE(countdown().paused);

    // Stopping clears the progress but keeps the duration, so the same countdown can be started
    // again.
    run("StopCountdown");
    EXPECT_FALSE(countdown().running || countdown().paused);
    EXPECT_EQ(countdown().elapsed, 0);
    run("PauseCountdown");  // not running: nothing
    EXPECT_FALSE(countdown().paused);
    EXPECT_EQ(countdown().duration, 300'000);
}

TEST_F(Countdowns, StartCountsDownToTheStopTime)
{
    struct Case {
        std::string stopTime;
        int timeOfDay;
        double duration;
    };
    // The duration becomes the time left until the stop time. At 18:30 the difference is -30
    // minutes, and a day added makes 84,600,000; at exactly 18:00 it is a whole day, not zero.
    // Midnight counts as no stop time.
    const Case cases[] = {
        {"18:00:00", timeOfDay(17, 30), 1'800'000},
        {"18:00:00", timeOfDay(18, 30), 84'600'000},  // tomorrow's
        {"18:00:00", timeOfDay(18, 0), 86'400'000},
        {"00:00:00", timeOfDay(17, 30), 42'000},      // none
        {"", timeOfDay(17, 30), 42'000},
        {"25:00:00", timeOfDay(17, 30), 42'000},      // not a time of day: the duration stays
        {"6pm", timeOfDay(17, 30), 42'000},
    };
    for (const Case& c : cases) {
        engine->timeOfDayMs = [&] { return c.timeOfDay; };
        // A fresh record also clears running; a countdown still running from the previous case
        // would not be restarted.
        countdown() = made<TitleCountdown>([&](TitleCountdown& k) {
            k.duration = 42'000;
            k.stopTime = c.stopTime;
        });
        run("StartCountdown");
        EXPECT_EQ(countdown().duration, c.duration) << c.stopTime;
        EXPECT_TRUE(countdown().running);
    }
}

TEST_F(Countdowns, SetChangeAndAdjustTheDuration)
{
    countdown() = made<TitleCountdown>([](TitleCountdown& k) {
        k.duration = 300'000;
        k.running = true;
    });
    at(30'000);
    // ChangeCountdown sets what remains, so the 30,000 already spent is added to the 120,000 asked
    // for.
    run("ChangeCountdown", "2:00");  // two minutes left after 30 s spent
    EXPECT_EQ(countdown().duration, 150'000);

    // SetCountdown sets the full length and counts afresh from now, without stopping a running
    // countdown.
    run("SetCountdown", "1:00:00");
    EXPECT_EQ(countdown().duration, 3'600'000);
    EXPECT_EQ(countdown().startedAt, 30'000);
    EXPECT_EQ(countdown().elapsed, 0);
    EXPECT_TRUE(countdown().running);

    countdown().duration = 20'000;
    // The adjustment is in signed seconds. Taking 60 from 35 stops at zero, and 1e308 seconds, too
    // large for a double once in milliseconds, must still leave a finite duration.
    run("AdjustCountdown", "+15");
    EXPECT_EQ(countdown().duration, 35'000);
    run("AdjustCountdown", "-60");
    EXPECT_EQ(countdown().duration, 0);
    run("AdjustCountdown", "1e308");
    EXPECT_TRUE(std::isfinite(countdown().duration));

    const TitleCountdown before = countdown();
    for (const char* name : {"SetCountdown", "ChangeCountdown"})
        EXPECT_EQ(run(name, "99:99"),
                  "Not a countdown time: 99:99 (seconds, m:ss or h:mm:ss; minutes and seconds below 60)");
    EXPECT_EQ(countdown(), before);
}

TEST(TimeText, SecondsMinutesAndHours)
{
    // Results are in milliseconds. Only the leading part may exceed 59, so "90:00" is ninety
    // minutes; a fraction may follow the seconds, and blank text reads as zero.
    const std::pair<std::string, double> valid[] = {
        {"", 0},          {"90", 90'000},         {"1:30", 90'000},  {"0:01:30", 90'000}, {"2.5", 2'500},
        {" 5:00 ", 300'000}, {"90:00", 5'400'000}, {"1:59:59", 7'199'000}, {"0:00.25", 250}, {"00:00:00", 0},
    };
    for (const auto& [text, ms] : valid) {
        // Starts at -1 so that a result of 0 proves the value was written.
        double read = -1;
        EXPECT_TRUE(readTimeText(text, read)) << text;
        EXPECT_DOUBLE_EQ(read, ms) << text;
    }
    // Signs, empty parts, a fraction before the last part, a bare trailing dot and overlong digits
    // are all refused, as is "nan", which common number parsers accept.
    const std::string invalid[] = {"99:99", "1:60", "1:00:60", "abc", "1:", ":30", "1::30", "-5", "+5",
                                   "1:2:3:4", "5s", "1,5", "0:59.99x", "1.5:00", "12345678901", "1:59.", "nan"};
    for (const std::string& text : invalid) {
        double read = 0;
        EXPECT_FALSE(readTimeText(text, read)) << text;
    }
}

}  // namespace
}  // namespace kvn::test
