// What a title field shows: countdowns, blinking, data-source bindings and
// date placeholders, on injected times.
#include "model/data_source.h"
#include "model/date_time_format.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/title_state.h"
#include "titles/field_text.h"
#include "titles/option_tables.h"
#include "titles/templates.h"

#include <gtest/gtest.h>

namespace kvn::titles {
namespace {

// Checks the text and look computed for countdowns, durations, date placeholders and bound fields.
// Times are passed in, as milliseconds or a QDateTime, so no expected value rests on the wall
// clock. running() starts its countdown at time 0 with nothing elapsed, so the time handed to
// countdownText or countdownLook is also the time that has passed. The binding tests read data
// sources from the shared Store, which their fixture fills before each test and clears after it.
TitleCountdown running(double durationMs)
{
    TitleCountdown c;
    c.duration = durationMs;
    c.format = "mm:ss";
    c.running = true;
    c.startedAt = 0;
    c.elapsed = 0;
    return c;
}

TEST(TitleCountdownText, CountsDownUpAndBeyondZero)
{
    TitleCountdown c = running(300000);
    // 300000 - 61500 leaves 238500 ms, or 3 min 58.5 s, and the fraction is dropped. Reversed, the
    // same moment shows the 61.5 s gone by.
    EXPECT_EQ(countdownText(c, 61500), "03:58");
    c.reverse = true;
    EXPECT_EQ(countdownText(c, 61500), "01:01");
    c.reverse = false;
    c.atZero = "Count Negative";
    // Three seconds past the end: only "Count Negative" goes on below zero, the two other modes
    // hold at 00:00.
    EXPECT_EQ(countdownText(c, 303000), "-00:03");
    for (const char* atZero : {"Stop at Zero", "Blink"}) {
        c.atZero = atZero;
        EXPECT_EQ(countdownText(c, 303000), "00:00") << atZero;
    }
    c.format.clear();
    EXPECT_EQ(countdownText(c, 0), "00:05:00");
}

TEST(TitleCountdownText, StoppedCountdownLetsTheFieldShowItsText)
{
    TitleCountdown c;
    c.duration = 300000;
    c.format = "mm:ss";
    // No value here, as opposed to an empty string, is what lets fieldText fall back to the
    // field's own "READY". clockText has no such fallback and shows the full duration.
    EXPECT_FALSE(countdownText(c, 1000));
    EXPECT_EQ(clockText(c, 1000), "05:00");
    TitleState state;
    state.countdown = c;
    state.fields.push_back(makeField("Clock.Text", "READY"));
    EXPECT_EQ(fieldText(state, state.fields[0], 1000, {}), "READY");
    state.countdown.displayZeroWhenStopped = true;
    EXPECT_EQ(fieldText(state, state.fields[0], 1000, {}), "00:00");
    EXPECT_EQ(clockText(state.countdown, 1000), "00:00");
    state.fields[0].visible = false;
    EXPECT_EQ(fieldText(state, state.fields[0], 1000, {}), "");
}

TEST(TitleCountdownLook, WarnsBlinksAndStopsBlinkingWhilePaused)
{
    TitleCountdown c = running(60000);
    c.blinkSeconds = 10;
    // With 7300 ms left the blink window of 10 s is open and the text is in its hidden phase; with
    // 7700 ms left, in the same second, it is shown.
    CountdownLook look = countdownLook(c, 60000 - 7300);
    EXPECT_EQ(look.colour, c.blinkColour);
    EXPECT_TRUE(look.hidden);
    EXPECT_FALSE(countdownLook(c, 60000 - 7700).hidden);
    c.paused = true;
    // The same 7300 ms left that hid the running text, now held in elapsed: a paused countdown
    // must stay readable.
    c.elapsed = 60000 - 7300;
    EXPECT_FALSE(countdownLook(c, 0).hidden);

    TitleCountdown w = running(60000);
    w.warnSeconds = 30;
    EXPECT_EQ(countdownLook(w, 20000).colour, "");
    // 29 s are left, just inside the 30 s limit. The warning colour stays once zero is passed, but
    // a limit of 0 turns it off altogether.
    EXPECT_EQ(countdownLook(w, 31000).colour, w.warnColour);
    EXPECT_EQ(countdownLook(w, 61000).colour, w.warnColour);
    w.warnSeconds = 0;
    EXPECT_EQ(countdownLook(w, 61000).colour, "");
    EXPECT_FALSE(countdownLook(TitleCountdown{}, 5000).hidden);
}

TEST(TitleDuration, FirstTokensOnly)
{
    EXPECT_EQ(formatDuration(3723000, "HH:mm:ss"), "01:02:03");
    // Hours are dropped when the format has no token for them, not folded into the minutes: 02:03,
    // not 62:03.
    EXPECT_EQ(formatDuration(3723000, "mm:ss"), "02:03");
    EXPECT_EQ(formatDuration(100.0 * 3600000, "HH"), "100");
    EXPECT_EQ(formatDuration(-5000, "ss"), "00");
    EXPECT_EQ(formatDuration(5000, "no tokens"), "no tokens");
}

TEST(TitleDateTokens, PlaceholdersAndCountdownsToATimeOfDay)
{
    const QDateTime morning(QDate(2026, 12, 16), QTime(9, 5, 7, 42));
    const QDateTime five(QDate(2026, 12, 16), QTime(17, 0, 0));
    const QDateTime late(QDate(2026, 12, 16), QTime(17, 45, 0));
    // With a bar, the part before it is a time of day to count down to: 17:00 to 5:30 PM leaves
    // 00:30:00, while at 17:45 that time has passed and the next day's counts, 23:45:00. A time
    // that cannot be read gives zeros. Placeholders that are empty, unclosed or without a time
    // before the bar stay as written.
    struct Case {
        const char* text;
        QDateTime at;
        const char* shows;
    } cases[] = {
        {"{0:HH:mm}", morning, "09:05"},
        {"It is {0:dddd d MMMM yyyy}!", morning, "It is Wednesday 16 December 2026!"},
        {"{0:ddd MMM yy h:m:s tt fff}", morning, "Wed Dec 26 9:5:7 AM 042"},
        {"{0:hh tt}", five, "05 PM"},
        {"{0:}", morning, "{0:}"},
        {"{0:|HH}", morning, "{0:|HH}"},
        {"open {0:HH and {0:mm", morning, "open {0:HH and {0:mm"},
        {"{0:5:30 PM|HH:mm:ss}", five, "00:30:00"},
        {"{0:5:30 PM|HH:mm:ss}", late, "23:45:00"},
        {"{0:17:30|mm}", five, "30"},
        {"{0:soon|HH:mm}", five, "00:00"},
        {"{0:yyyy-MM-dd|}", morning, "2026-12-16"},
        {"no placeholder", morning, "no placeholder"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandDateTokens(c.text, c.at), c.shows) << c.text;
    EXPECT_EQ(formatDateTimeAt(QDateTime(QDate(2026, 12, 16), QTime(21, 30, 5)), "dd MMMM yyyy - hh-mm-ss tt"),
              "16 December 2026 - 09-30-05 PM");
}

TEST(TitleFieldText, ImagesAndColoursAreNeverDateExpanded)
{
    TitleState state;
    state.fields.push_back(makeField("Logo.Source", "{0:yyyy}.png"));
    state.fields.push_back(makeField("Bar.Fill.Color", "{0:HH}"));
    state.fields[0].type = "Image";
    state.fields[1].type = "Color";
    EXPECT_EQ(fieldText(state, state.fields[0], 0, {}), "{0:yyyy}.png");
    EXPECT_EQ(fieldText(state, state.fields[1], 0, {}), "{0:HH}");
}

TEST(TitleOptions, ListsInTheirShownOrder)
{
    EXPECT_EQ(clockFormats, (std::vector<std::string>{"HH:mm:ss", "mm:ss", "ss", "HH", "mm"}));
    EXPECT_EQ(animationNames, (std::vector<std::string>{"None", "Fade", "Fly", "Zoom", "Wipe"}));
    ASSERT_EQ(fontWeights.size(), 12u);
    EXPECT_EQ(fontWeights[3], (std::pair<std::string, int>{"Book", 330}));
    EXPECT_EQ(fontWeights[11], (std::pair<std::string, int>{"ExtraBlack", 950}));
    EXPECT_EQ(fontSizes.size(), 20u);
    EXPECT_EQ(fontFamilies.size(), 14u);
    // Every preset expands to a date text, with no placeholder left.
    const QDateTime at(QDate(2026, 12, 16), QTime(9, 5, 7));
    // expandDateTokens leaves a placeholder it cannot use in the text, so a remaining "{0:" means
    // a broken preset.
    for (const auto& [label, format] : dateTimePresets)
        EXPECT_EQ(expandDateTokens(format, at).find("{0:"), std::string::npos) << label;
}

class TitleBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataSource source;
        source.id = "scores";
        source.selectedRow = 1;
        // The last row is one cell short on purpose, to tell a missing cell from a missing column.
        source.tables.push_back({"Table", {"Team", "Score"}, {{"Reds", "3"}, {"Blues", "1"}, {"Greens"}}});
        Store::instance().state.dataSources = {source};
    }
    void TearDown() override { Store::instance().state.dataSources.clear(); }

    static std::optional<std::string> cell(const std::string& row, const std::string& column,
                                           const std::string& format = {})
    {
        DataSourceBinding binding;
        binding.id = "scores";
        binding.table = "Table";
        binding.row = row;
        binding.column = column;
        binding.format = format;
        return resolveBinding(Store::instance().state.dataSources, binding);
    }
};

TEST_F(TitleBinding, RowsColumnsAndFormats)
{
    // Row texts count from 1, while selectedRow counts from 0, so its value of 1 means "Blues".
    // Texts that give no row from 1 up fall back to the first row.
    EXPECT_EQ(cell("3", "Team"), "Greens");
    for (const char* first : {"0", "-2", "first"})
        EXPECT_EQ(cell(first, "Team"), "Reds") << first;
    EXPECT_EQ(cell("Selected", "Score"), "1");
    EXPECT_EQ(cell("", "Auto"), "Blues");
    EXPECT_EQ(cell("3", "Score"), "");  // the row is shorter
    // An unknown column or a row past the end gives no value, unlike the short row above, which
    // gives an empty one.
    EXPECT_FALSE(cell("1", "Goals"));
    EXPECT_FALSE(cell("9", "Team"));
    EXPECT_EQ(cell("1", "Score", "Score: {0} pts {1}"), "Score: 3 pts {1}");
    Store::instance().state.dataSources[0].selectedRow = -1;
    EXPECT_FALSE(cell("Selected", "Team"));

    TitleState state;
    state.fields.push_back(makeField("Team.Text", "own"));
    DataSourceBinding binding;
    binding.id = "scores";
    binding.row = "2";
    state.fields[0].dataSource = binding;
    state.countdown.running = false;
    EXPECT_EQ(fieldText(state, state.fields[0], 0, Store::instance().state.dataSources), "Blues");
    // A binding that no longer resolves must not blank the field.
    state.fields[0].dataSource->id = "gone";
    EXPECT_EQ(fieldText(state, state.fields[0], 0, Store::instance().state.dataSources), "own");
}

}  // namespace
}  // namespace kvn::titles
