// Typed calls, ranking and the row sources of the command palette, over a
// small catalogue and a show of the test's own.
#include "app/function_catalog.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/window_list.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "support/camera_inputs.h"
#include "ui/palette/palette_calls.h"
#include "ui/palette/palette_search.h"
#include "ui/palette/palette_sources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

// Exercises the palette from typed text to the list of rows, using this fixed catalogue in place
// of the program's own. Words after a function name become call parameters, typedFunctionItems
// turns such a call into a runnable row, and searchPalette puts those rows together with the
// ordinary ones that match. Ranking is tested apart from matching, on hand-made rows with chosen
// scores. The last tests cover where rows come from: dialogs, windows, settings tabs, and the
// recent actions kept in the store's settings. Each test builds its own store or registries, so
// the catalogue is the one thing they share, and it is constant.
const std::vector<FunctionInfo> kCatalog{
    {"Cut", "Transition", "Cut to the input."},     {"Fade", "Transition", ""},
    {"SetVolume", "Audio", ""},                      {"StartRecording", "Recording", ""},
    {"StartCountdown", "Title", ""},                 {"SetText", "Title", ""},
    {"CutDirect", "Transition", ""},                 {"DeckPress", "Remote", ""},
    {"StartStopRecording", "Output", ""},
};

// Returns a reference into kCatalog, which lives as long as the program, so callers may keep it.
// An unknown name throws, so a misspelt case fails its test instead of being parsed against some
// other function.
const FunctionInfo& function(const std::string& name)
{
    for (const FunctionInfo& info : kCatalog)
        if (info.name == name)
            return info;
    throw std::runtime_error(name);
}

TEST(PaletteCalls, TypedWordsBecomeTheCallsParameters)
{
    using Params = std::map<std::string, std::string, std::less<>>;
    // A word of the form name=value is taken first if the name is a known parameter, whatever its
    // case, and the remaining words fill what is left. With Input=3 given, "Mic" can no longer be
    // the input and joins the value as "Mic 40"; with value=30 given, "Mic" becomes the input. An
    // unknown name, as in x=1, or an empty one, as in =5, leaves the word as plain text.
    const struct {
        const char* function;
        QStringList words;
        Params params;
    } cases[] = {
        {"Cut", {"3"}, {{"Function", "Cut"}, {"Input", "3"}}},
        {"Fade", {"2", "500"}, {{"Function", "Fade"}, {"Input", "2"}, {"Duration", "500"}}},
        {"Fade", {"2", "abc"}, {{"Function", "Fade"}, {"Input", "2"}, {"Value", "abc"}}},
        {"SetVolume", {"Mic", "50"}, {{"Function", "SetVolume"}, {"Input", "Mic"}, {"Value", "50"}}},
        {"SetVolume", {"Input=3", "Mic", "40"}, {{"Function", "SetVolume"}, {"Input", "3"}, {"Value", "Mic 40"}}},
        {"SetVolume", {"value=30", "Mic"}, {{"Function", "SetVolume"}, {"Input", "Mic"}, {"Value", "30"}}},
        {"StartRecording", {"now"}, {{"Function", "StartRecording"}, {"Value", "now"}}},
        {"StartCountdown", {"2"}, {{"Function", "StartCountdown"}, {"Input", "2"}}},
        {"SetText",
         {"3", "selectedname=Headline.Text", "Hello", "world"},
         {{"Function", "SetText"}, {"Input", "3"}, {"SelectedName", "Headline.Text"}, {"Value", "Hello world"}}},
        {"SetVolume", {"x=1", "=5"}, {{"Function", "SetVolume"}, {"Input", "x=1"}, {"Value", "=5"}}},
        {"DeckPress", {"1,3"}, {{"Function", "DeckPress"}, {"Value", "1,3"}}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(parsePaletteParams(function(each.function), each.words).params, each.params)
            << each.function << " " << each.words.join(' ').toStdString();
    // The numbered stingers stop at 8 for this purpose, so 8 and 9 test both sides of the limit.
    EXPECT_TRUE(takesDuration("Stinger8"));
    EXPECT_FALSE(takesDuration("Stinger9"));
    EXPECT_TRUE(takesNoInput(function("StartStopRecording")));
}

TEST(PaletteCalls, CutThreeIsARunItemWithItsInput)
{
    Store store;
    // Three inputs are needed so that the typed 3 names one; its title then shows up in the row's
    // detail.
    test::setCameraInputs(store, 3);
    const std::vector<PaletteItem> items = typedFunctionItems(kCatalog, &store, QStringLiteral("cut 3"));
    // An ASSERT, because front() on an empty vector is undefined and the test must stop here.
    ASSERT_FALSE(items.empty());
    const PaletteItem& cut = items.front();
    EXPECT_EQ(cut.label, QStringLiteral("Cut"));
    EXPECT_EQ(cut.badge, QStringLiteral("Run"));
    // The typed parameter is worth one point: "cut 3" scores 2001, while "cut " with nothing after
    // the blank scores 2000. Cut also leads CutDirect, which begins with the same letters.
    EXPECT_EQ(cut.score, 2001);
    EXPECT_EQ(cut.detail, QStringLiteral("Input=3 (3 Camera 3)"));
    EXPECT_EQ(cut.completion, QStringLiteral("Cut 3"));
    EXPECT_EQ(cut.action.get(), (Json{{"t", "fn"}, {"p", {{"Function", "Cut"}, {"Input", "3"}}}, {"label", "Cut 3"}}));
    // One word alone offers no call; followed by a space it does.
    EXPECT_TRUE(typedFunctionItems(kCatalog, &store, QStringLiteral("cut")).empty());
    const std::vector<PaletteItem> spaced = typedFunctionItems(kCatalog, &store, QStringLiteral("cut "));
    ASSERT_FALSE(spaced.empty());
    EXPECT_EQ(spaced.front().score, 2000);
    // With no parameters to show, the detail falls back to the function's description.
    EXPECT_EQ(spaced.front().detail, QString::fromStdString(functionDescription("Cut")));
    // At most three candidates: "s" starts SetVolume, StartRecording, StartCountdown, SetText, ...
    EXPECT_LE(typedFunctionItems(kCatalog, &store, QStringLiteral("s x")).size(), 3u);
}

// Makes a row with just the fields that ranking is tested on; the others keep their defaults.
PaletteItem scored(const char* section, const char* label, double score)
{
    PaletteItem item;
    item.section = QString::fromUtf8(section);
    item.label = QString::fromUtf8(label);
    item.score = score;
    return item;
}

std::vector<std::string> labels(const std::vector<PaletteItem>& items)
{
    std::vector<std::string> out;
    for (const PaletteItem& item : items)
        out.push_back(item.label.toStdString());
    return out;
}

TEST(PaletteRanking, SectionsByBestScoreWithAStrictTieOrder)
{
    // Equal section bests: the section seen first leads, each section stays together.
    EXPECT_EQ(labels(rankPaletteItems({scored("Inputs", "i1", 10), scored("Functions", "f1", 30),
                                       scored("Inputs", "i2", 30), scored("Functions", "f2", 20)})),
              (std::vector<std::string>{"i2", "i1", "f1", "f2"}));
    // More than 8 items: under half the best goes; with 8 or fewer nothing does.
    std::vector<PaletteItem> many;
    // One row at 100 and eight at 40 make nine, so the cut at half the best, 50, applies and
    // leaves one. Taking a single 40 away makes eight rows, and then all eight stay.
    for (int i = 0; i < 9; ++i)
        many.push_back(scored("Functions", "f", i == 0 ? 100 : 40));
    EXPECT_EQ(rankPaletteItems(many).size(), 1u);
    many.pop_back();
    EXPECT_EQ(rankPaletteItems(many).size(), 8u);
    // Caps: 40 inputs, 12 presets.
    std::vector<PaletteItem> capped;
    // Equal scores keep the half-of-best cut out of play, so what is missing from the 45 rows of
    // each section was removed by the caps alone.
    for (int i = 0; i < 45; ++i) {
        capped.push_back(scored("Inputs", "i", 10));
        capped.push_back(scored("Presets", "p", 10));
    }
    const std::vector<PaletteItem> kept = rankPaletteItems(capped);
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const PaletteItem& i) { return i.section == "Inputs"; }), 40);
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const PaletteItem& i) { return i.section == "Presets"; }), 12);
}

TEST(PaletteRanking, SearchShowsRunItemsFirstOrSaysNothingMatched)
{
    Store store;
    test::setCameraInputs(store, 3);
    std::vector<PaletteItem> all;
    for (const FunctionInfo& info : kCatalog)
        all.push_back(makeFunctionItem(info));
    // The trailing blank makes this a typed call, so the Run row comes first and the catalogue's
    // own Cut row, badged with its category, follows it.
    const PaletteList cut = searchPalette(all, QStringLiteral("cut "), kCatalog, &store, {}, {});
    ASSERT_GE(cut.items.size(), 2u);
    EXPECT_EQ(cut.items[0].badge, QStringLiteral("Run"));
    EXPECT_EQ(cut.items[1].label, QStringLiteral("Cut"));
    EXPECT_EQ(cut.items[1].badge, QStringLiteral("Transition"));
    // The message quotes the query without its surrounding blanks.
    const PaletteList none = searchPalette(all, QStringLiteral(" qqq "), kCatalog, &store, {}, {});
    EXPECT_TRUE(none.items.empty());
    EXPECT_EQ(none.message, QStringLiteral("No matches for \"qqq\""));
    // A blank query is not matched against anything: the rows of the last argument are shown as
    // they are, even with a score of 0, along with the hint.
    const PaletteList empty = searchPalette(all, QStringLiteral("   "), kCatalog, &store, {}, {scored("Windows", "w", 0)});
    EXPECT_EQ(labels(empty.items), (std::vector<std::string>{"w"}));
    EXPECT_EQ(empty.message,
              QStringLiteral("Type to search inputs, functions, windows and presets. Commands you run appear here."));
}

TEST(PaletteSources, WindowsOfferOnlyNamedDialogsOnce)
{
    DialogRegistry dialogs;
    // These ids cover the cases that must be dropped or merged. The numbered statistics:2,
    // overlay1 and the palette itself get no row, and the two spellings of the slide show id share
    // one title and so give one row.
    for (const char* id : {"statistics", "statistics:2", "overlay1", "commandPalette", "slideShowSettings",
                           "buttonDeck", "SlideShowSettings"})
        dialogs.add({id, [] {}});
    WindowList windows;
    windows.add({QStringLiteral("Command Palette  (Ctrl/Cmd+K)"), [] {}, QStringLiteral("Control")});
    windows.add({QStringLiteral("OSC Monitor"), [] {}, QStringLiteral("Control")});
    SettingsTabRegistry tabs;
    tabs.add({QStringLiteral("OSC"), {}, {}, {}});
    // The sources hold plain pointers to the locals above, which must outlive them. Fields not
    // named here stay at their defaults.
    const PaletteSources sources{.dialogs = &dialogs, .windows = &windows, .settingsTabs = &tabs};
    const std::vector<PaletteItem> items = windowItems(sources);
    const std::vector<std::string> got = labels(items);
    // The first seven rows are dialogs and windows mixed and sorted by title; the settings rows
    // follow. Add Input, Audio Mixer and Transition Panel appear although nothing registered them
    // here.
    const std::vector<std::string> windowsPart(got.begin(), got.begin() + 7);
    EXPECT_EQ(windowsPart, (std::vector<std::string>{"Add Input…", "Audio Mixer (Show / Hide)", "Button Deck",
                                                      "OSC Monitor", "Slide Show Settings", "Statistics",
                                                      "Transition Panel (Show / Hide)"}));
    EXPECT_EQ(items[4].action.get()["id"], "SlideShowSettings");  // of equal titles, the smaller id
    EXPECT_EQ(got[7], "Settings");
    EXPECT_NE(std::find(got.begin(), got.end(), "Settings › OSC"), got.end());
    EXPECT_EQ(got.back(), "Settings › Web Controller");
    EXPECT_EQ(dialogTitle(QStringLiteral("audioRecorder")), QStringLiteral("Audio Recorder"));
}

TEST(PaletteSources, RecentKeepsTwelveDistinctActionsNewestFirst)
{
    Store store;
    store.setSettingsSaveDelay(600000);
    test::setCameraInputs(store, 2);
    // A stored value of the wrong type must load as an empty list, and saving over it later must
    // leave the neighbouring "other" entry alone.
    setSettingsExt(store, "palette", Json{{"recent", "broken"}, {"other", 1}});
    EXPECT_EQ(loadPaletteRecent(store), Json::array());
    // Fourteen saves, d0 to d13, leave the newest twelve, d13 down to d2. Saving d10 again moves
    // it to the front instead of adding a thirteenth entry, so the order becomes d10, d13, d12,
    // d11, d9 and on to d2, which is still last.
    for (int i = 0; i < 14; ++i)
        savePaletteRecent(store, Json{{"t", "dlg"}, {"id", "d" + std::to_string(i)}, {"label", "D"}});
    savePaletteRecent(store, Json{{"t", "dlg"}, {"id", "d10"}, {"label", "D"}});
    const Json recent = loadPaletteRecent(store);
    ASSERT_EQ(recent.size(), 12u);
    EXPECT_EQ(recent[0]["id"], "d10");
    EXPECT_EQ(recent[1]["id"], "d13");
    EXPECT_EQ(recent[11]["id"], "d2");
    EXPECT_EQ(settingsExt(store, "palette")["other"], 1);

    const PaletteSources sources{.store = &store};
    // A recent input action is stored by key, without a title, so the row is built from the input
    // as it is now and shows the new name.
    const Json preview{{"t", "input"}, {"key", "key2"}, {"a", "Preview"}};
    store.state.inputs[1].title = "Renamed";
    const std::optional<PaletteItem> row = makeRecentItem(sources, preview);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label, QStringLiteral("2 Renamed › Preview"));
    EXPECT_EQ(row->section, QStringLiteral("Recent"));
    // No row is made when the input is gone, when the action on an existing input is unknown, or
    // when the kind of entry is unknown.
    EXPECT_FALSE(makeRecentItem(sources, Json{{"t", "input"}, {"key", "gone"}, {"a", "Preview"}}));
    EXPECT_FALSE(makeRecentItem(sources, Json{{"t", "input"}, {"key", "key1"}, {"a", "Juggle"}}));
    EXPECT_FALSE(makeRecentItem(sources, Json{{"t", "other"}}));
    // Mix is a number where the other parameters are strings; the row is still made, and the
    // detail shows just the input.
    const std::optional<PaletteItem> fn =
        makeRecentItem(sources, Json{{"t", "fn"}, {"p", {{"Function", "Cut"}, {"Input", "1"}, {"Mix", 2}}},
                                     {"label", "Cut 1"}});
    ASSERT_TRUE(fn);
    EXPECT_EQ(fn->detail, QStringLiteral("Input=1 (1 Camera 1)"));
}

}  // namespace
}  // namespace kvn
