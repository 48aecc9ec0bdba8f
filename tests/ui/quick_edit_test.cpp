// The quick-edit rows of the input menu on the program's store and engine
// (not started), with a fake scoreboard: what each field and button sends,
// the clock texts, and the rows of a title's text fields.
#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "sources/input_menu_registry.h"
#include "ui/main/native_dialogs.h"
#include "ui/main/quick_edit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kvn {

// Declared by hand because the tests call the two init functions directly. They stay outside the
// unnamed namespace, where the same lines would declare separate functions local to this file that
// nothing defines.
void kvn_module_init_nativedialogs(const ModuleContext& context);
void kvn_module_init_quickedit(const ModuleContext& context);

namespace {

using Texts = std::vector<std::string>;

// The log that the tests compare against. It is a function's static and not a member because the
// callbacks that write to it are registered once and outlive each fixture.
Texts& sent()
{
    static Texts calls;
    return calls;
}

InputState inputNamed(const std::string& key, const std::string& type)
{
    InputState input;
    input.key = key;
    input.type = type;
    return input;
}

TitleField field(const std::string& name, const std::string& type = "Text", const std::string& value = {})
{
    TitleField f;
    f.name = name;
    f.type = type;
    f.value = value;
    return f;
}

// What the fake scoreboard reads now. A test changes it in place, and the next call of the reading
// hook returns a copy of the new state.
ScoreboardReading& board()
{
    static ScoreboardReading reading;
    return reading;
}

// Engine and store are shared by the whole process, so the fixture registers its engine callbacks
// once and resets store, board and log for each test. The hooks object is a member and starts
// fresh, which lets a test remove the reading without affecting the next.
class QuickEditTest : public ::testing::Test {
protected:
    QuickEditTest()
    {
        // The static's initializer runs for the first fixture only. Registering again for each
        // test would add another observer every time, and one SetText would then be logged several
        // times.
        static const bool once = [] {
            Engine& engine = Engine::instance();
            // The scoreboard functions come with the scoreboards: take them here.
            programContext().functions->addFamily([](const FunctionCall& call) {
                const std::string name = call.function();
                // With position 0, rfind can match only at the start, so this is a prefix test.
                // Other functions get false and are not logged here.
                if (name.rfind("Scoreboard", 0) != 0)
                    return false;
                // A call without a value is logged as its bare name, so "ScoreboardPeriodNext" has
                // no trailing space while "ScoreboardAwayAdd -1" has its value after one.
                sent().push_back(name + (call.value().empty() ? "" : " " + call.value()));
                return true;
            });
            engine.hooks().functionObservers.push_back([](const FunctionCall& call) {
                if (call.function() == "SetText")
                    sent().push_back("SetText " + call.param("SelectedName") + "=" + call.value());
            });
            return true;
        }();
        (void)once;
        hooks.install(kScoreboardReading, [](const std::string&) { return board(); });
        // 125000 ms is 125 s, shown as 02:05. Members not named here return to their defaults,
        // which also undoes a clockRunning set by an earlier test.
        board() = ScoreboardReading{.homeName = "Hawks", .awayName = "Owls", .homePoints = "3", .awayPoints = "1",
                                    .period = 2, .periods = 4, .clockMs = 125000};
        Store::instance().patch(
            [](ProductionState& show) {
                show.inputs.clear();
                show.inputs.push_back(inputNamed("sb", "Scoreboard"));
            },
            true);
        // Cleared last, so that nothing logged during the setup counts as sent by the test.
        sent().clear();
    }
    static Engine& engine() { return Engine::instance(); }

    // Adds the title "t1" after the scoreboard "sb". The emplace is needed first, since an input
    // starts without the part that holds the fields.
    void addTitle(const std::vector<TitleField>& fields)
    {
        Store::instance().patch(
            [&](ProductionState& show) {
                InputState title = inputNamed("t1", "Title");
                title.gt.emplace().fields = fields;
                show.inputs.push_back(title);
            },
            true);
    }
    // The widget of the first widget action in the menu, or null when no rows were added; the
    // action keeps ownership of it.
    static QWidget* rows(QMenu& menu)
    {
        for (QAction* a : menu.actions())
            if (auto* w = qobject_cast<QWidgetAction*>(a))
                return w->defaultWidget();
        return nullptr;
    }
    // Setting the text from code emits neither signal, so both are emitted by hand. The exact
    // lists in the tests then also show that one Return sends one call and not two.
    static void commit(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        Q_EMIT field->returnPressed();
        Q_EMIT field->editingFinished();  // Return emits both
    }
    MainWindowHooks hooks;
    // Finds a button by its exact tip, down to the minus sign U+2212 in "Away −1", which is not a
    // hyphen. Null when no tip matches.
    static QPushButton* buttonWithTip(QWidget* w, const QString& tip)
    {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->toolTip() == tip)
                return b;
        return nullptr;
    }
};

TEST(QuickEditClock, TextsOfTimesSaturateAndNeverGoNegative)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Halves round up: 1499 ms gives 1 s, 1500 ms gives 2 s. Minutes run past 59 without hours, so
    // 6000 s is 100:00. The ceiling is the largest 32-bit int in seconds: 35791394 * 60 + 7 =
    // 2147483647.
    const std::pair<double, const char*> cases[] = {
        {125000, "02:05"},   {1499, "00:01"},        {1500, "00:02"},         {6000000, "100:00"},
        {-5000, "00:00"},    {std::nan(""), "00:00"}, {inf, "35791394:07"},    {-inf, "00:00"},
        {1e300, "35791394:07"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(clockText(ms), text) << ms;
}

TEST_F(QuickEditTest, ClockTextsAreSentAsWholeSeconds)
{
    // Text without a colon is seconds, so "125" is 02:05. An unreadable minutes part counts as
    // zero, which makes "x:10" 00:10, while a second colon turns the whole text into 00:00.
    const std::pair<const char*, const char*> cases[] = {
        {"2:05", "02:05"}, {"125", "02:05"}, {" 1:30 ", "01:30"}, {"1:2:3", "00:00"}, {"-5", "00:00"},
        {"nan", "00:00"},  {"", "00:00"},    {"x:10", "00:10"},   {"inf", "35791394:07"},
        {"1e300", "35791394:07"},
    };
    for (const auto& [typed, value] : cases) {
        sent().clear();
        // Even empty text sends a call. "2:05" is what the board already shows and is sent too, so
        // the check for an unchanged clock belongs to the rows and not to this function.
        setScoreboardClock(engine(), "sb", QString::fromUtf8(typed));
        EXPECT_EQ(sent(), Texts{std::string("ScoreboardClockSet ") + value}) << typed;
    }
}

TEST_F(QuickEditTest, ScoreRowsSendWhatTheOperatorChanged)
{
    QMenu menu;
    scoreRows(&menu, "sb", engine(), &hooks);
    QWidget* w = rows(menu);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(menu.actions().last()->isSeparator());
    EXPECT_EQ(w->findChild<QLabel*>("homeScore")->text(), "3");
    EXPECT_EQ(w->findChild<QLabel*>("period")->text(), "2 / 4");
    auto* clock = w->findChild<QLineEdit*>("clock");
    EXPECT_EQ(clock->text(), "02:05");

    commit(clock, "02:05");  // as shown: nothing to send
    commit(w->findChild<QLineEdit*>("homeName"), "Hawks");
    EXPECT_TRUE(sent().empty());
    commit(clock, "1:2:3");
    commit(w->findChild<QLineEdit*>("homeName"), "Lions, FC");
    buttonWithTip(w, "Away −1")->click();
    buttonWithTip(w, "Next period")->click();
    // The comma in "Lions, FC" becomes a space and joins the one already there, hence two spaces.
    // The name is sent once although both signals fire and the board still reads "Hawks".
    EXPECT_EQ(sent(), (Texts{"ScoreboardClockSet 00:00", "ScoreboardSetHomeName Lions  FC", "ScoreboardAwayAdd -1",
                             "ScoreboardPeriodNext"}));

    // The refresh shows the running clock.
    board().clockRunning = true;
    board().clockMs = 59000;
    // The board is not part of the store, so changing it notifies nobody; the signal is emitted by
    // hand to make the rows read it again.
    Q_EMIT Store::instance().changed();
    EXPECT_EQ(clock->text(), "00:59");
    EXPECT_EQ(buttonWithTip(w, "Start / stop the game clock")->text(), "Stop");
}

TEST_F(QuickEditTest, AFocusedFieldKeepsWhatIsBeingTyped)
{
    QWidget window;
    QString value = "one";
    // The getter captures the variable by reference, so a later assignment is what the next
    // refresh reads. The setter does nothing, so typed text never reaches the variable.
    QLineEdit* field = quickEditField(&window, Store::instance(), [&] { return value; }, [](const QString&) {}, 100);
    window.show();
    window.activateWindow();
    // A widget has keyboard focus only while its window is active; without this wait the focus
    // check below could fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    field->setText("typing");
    value = "two";
    Q_EMIT Store::instance().changed();
    EXPECT_EQ(field->text(), "typing");
    // Whatever losing focus commits goes to the empty setter, so the value is still "two" when the
    // next refresh replaces the typed text.
    field->clearFocus();
    Q_EMIT Store::instance().changed();
    EXPECT_EQ(field->text(), "two");
}

TEST_F(QuickEditTest, TitleRowsShowTenTextFieldsLabelledWithoutTheirSuffix)
{
    std::vector<TitleField> fields{field("Headline.Text", "Text", "News"), field("Logo", "Image"),
                                   field("Name", "Text", "Ann")};
    // Makes twelve fields, eleven of them text. Ten edits therefore show both that the image is
    // skipped and that the rows stop at ten.
    for (int i = 0; i < 9; ++i)
        fields.push_back(field("Line" + std::to_string(i)));
    addTitle(fields);
    QMenu menu;
    // The menu's "dark" property picks the light label colour; the second menu below lacks it and
    // gets the dark one.
    menu.setProperty("dark", true);
    titleRows(&menu, "t1", engine());
    QWidget* w = rows(menu);
    ASSERT_NE(w, nullptr);
    const QList<QLineEdit*> edits = w->findChildren<QLineEdit*>("quickText");
    EXPECT_EQ(edits.size(), 10);
    QStringList labels;
    for (const QLabel* label : w->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(labels.mid(0, 3), (QStringList{"Headline", "Name", "Line0"}));
    EXPECT_TRUE(w->styleSheet().contains("QLabel{color:#E6E6E6;}"));

    commit(edits[0], "News");  // unchanged
    commit(edits[0], "Breaking, now");
    commit(edits[1], "");
    // Unlike a team name, a title's text keeps its comma, and an emptied field is sent as an empty
    // value.
    EXPECT_EQ(sent(), (Texts{"SetText Headline.Text=Breaking, now", "SetText Name="}));
    // The observer only logs, so the new value in the store shows that the engine carried out
    // SetText itself.
    EXPECT_EQ(Store::instance().inputByKey("t1")->gt->fields[0].value, "Breaking, now");

    QMenu light;
    titleRows(&light, "t1", engine());
    EXPECT_TRUE(rows(light)->styleSheet().contains("QLabel{color:#1A1A1A;}"));
}

TEST_F(QuickEditTest, NothingIsAddedWithoutTextFieldsOrInput)
{
    addTitle({field("Logo", "Image")});
    QMenu menu;
    titleRows(&menu, "t1", engine());
    titleRows(&menu, "gone", engine());
    scoreRows(&menu, "gone", engine(), &hooks);
    EXPECT_TRUE(menu.actions().isEmpty());
    // The input "sb" still exists here, but without a reading, or without hooks at all, no rows
    // are added, not even the separator.
    hooks.install(kScoreboardReading, nullptr);
    scoreRows(&menu, "sb", engine(), &hooks);
    scoreRows(&menu, "sb", engine(), nullptr);
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(QuickEditTest, TheModulesItemsApplyToTitlesWithFieldsAndToScoreboardsOnceReadable)
{
    InputMenuRegistry items;
    ModuleContext context = programContext();
    // The context is a copy pointing at this test's registry and hooks, so the module registers
    // its items here and not in the program's menus.
    context.inputMenus = &items;
    context.mainWindowHooks = &hooks;
    context.engine = &engine();
    kvn_module_init_quickedit(context);
    const auto item = [&items](const char* title) {
        for (const InputMenuItem& candidate : items.items())
            if (candidate.title == title)
                return &candidate;
        // The cast gives both returns the same type; a bare nullptr would keep the lambda's return
        // type from being deduced.
        return static_cast<const InputMenuItem*>(nullptr);
    };
    ASSERT_TRUE(item("Title fields") && item("Scoreboard"));
    EXPECT_TRUE(item("Title fields")->inCardMenu && item("Scoreboard")->inCardMenu);
    InputState title = inputNamed("t", "Title");
    title.gt.emplace();
    EXPECT_FALSE(item("Title fields")->appliesTo(title));
    // One field of any type is enough for the item to apply, whereas titleRows makes rows for text
    // fields only.
    title.gt->fields.push_back(field("Logo", "Image"));
    EXPECT_TRUE(item("Title fields")->appliesTo(title));
    const InputState scoreboard = inputNamed("s", "Scoreboard");
    EXPECT_TRUE(item("Scoreboard")->appliesTo(scoreboard));
    EXPECT_FALSE(item("Scoreboard")->appliesTo(title));
    // Removing the reading after the module has started changes the answer, so the hook is looked
    // up at each question and not once at init.
    hooks.install(kScoreboardReading, nullptr);
    EXPECT_FALSE(item("Scoreboard")->appliesTo(scoreboard));
}

TEST(NativeDialogs, PlacedOnTheVisiblePartOfTheOwnerInItsWorkArea)
{
    // Each display is its full area followed by its work area, here 40 pixels shorter at the
    // bottom.
    const DisplayArea left{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
    const DisplayArea right{{1920, 0, 1920, 1080}, {1920, 0, 1920, 1040}};
    const TopWindow fullLeft{{0, 0, 1920, 1080}, true, true};
    const TopWindow fullRight{{1920, 0, 1920, 1080}, true, true};
    const TopWindow narrowLeft{{0, 0, 1700, 1080}, true, true};
    const TopWindow plainLeft{{0, 0, 1920, 1080}, true, false};
    struct Case {
        const char* what;
        QRect owner, dialog;
        std::vector<TopWindow> windows;
        QPoint at;
        bool topmost;
    };
    const Case cases[] = {
        {"across two monitors", {1000, 100, 1400, 800}, {0, 0, 400, 200}, {}, {1260, 400}, false},
        {"off screen", {5000, 5000, 800, 600}, {0, 0, 400, 200}, {}, {2680, 420}, false},
        {"larger than the area", {100, 100, 800, 600}, {0, 0, 2500, 1200}, {}, {0, 0}, false},
        {"over a full-screen output", {100, 100, 800, 600}, {0, 0, 400, 201}, {fullLeft}, {300, 299}, true},
        {"output on the other monitor", {100, 100, 800, 600}, {0, 0, 400, 200}, {fullRight}, {300, 300}, false},
        {"not nine tenths wide", {100, 100, 800, 600}, {0, 0, 400, 200}, {narrowLeft}, {300, 300}, false},
        {"not topmost", {100, 100, 800, 600}, {0, 0, 400, 200}, {plainLeft}, {300, 300}, false},
    };
    for (const Case& c : cases) {
        const auto place = placeNativeDialog({c.owner, c.dialog, {left, right}, c.windows});
        ASSERT_TRUE(place) << c.what;
        EXPECT_EQ(place->topLeft, c.at) << c.what;
        EXPECT_EQ(place->topmost, c.topmost) << c.what;
    }
    // An empty owner rectangle or an empty list of displays gives no placement.
    EXPECT_FALSE(placeNativeDialog({QRect(), {0, 0, 400, 200}, {left}, {}}));
    EXPECT_FALSE(placeNativeDialog({{0, 0, 800, 600}, {0, 0, 400, 200}, {}, {}}));
}

TEST(NativeDialogs, TheEnvironmentTurnsPlacementOff)
{
    EXPECT_TRUE(dialogPlacementWanted(nullptr));
    // An unset variable leaves placement on. A set one counts as a number, where any value but
    // zero means on, so empty text and "abc" turn it off.
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"-2", true}, {"0", false}, {"", false}, {"abc", false}};
    for (const auto& [value, wanted] : cases) {
        EXPECT_EQ(dialogPlacementWanted(value), wanted) << value;
        setenv("KVN_DIALOG_PLACE", value, 1);
        // Init is run again for each value, which shows that it reads the variable on every call
        // and can switch placement both ways.
        kvn_module_init_nativedialogs(programContext());
        EXPECT_EQ(dialogPlacementActive(), wanted) << value;
    }
    unsetenv("KVN_DIALOG_PLACE");
}

TEST(MainWindowModules, NativeDialogsStartFirstAndTheMenusInOrder)
{
    std::vector<ModuleEntry> modules = moduleList().entries();
    // Sorts a copy, leaving the registry as it is; modules of equal priority keep their order in
    // the list.
    std::stable_sort(modules.begin(), modules.end(),
                     [](const ModuleEntry& a, const ModuleEntry& b) { return a.priority < b.priority; });
    // The position of a module in start order, or the size of the list when the name is missing.
    const auto at = [&](const std::string& name) {
        return std::find_if(modules.begin(), modules.end(), [&](const ModuleEntry& m) { return m.name == name; }) -
               modules.begin();
    };
    ASSERT_FALSE(modules.empty());
    EXPECT_EQ(modules.front().name, "nativedialogs");
    EXPECT_LT(at("uifunctions"), at("quickedit"));
    EXPECT_LT(at("quickedit"), at("sourcemenu"));
    // Also proves that the modules exist: a missing one would sit at the list's size, and the
    // chain of strict comparisons puts all three below it.
    EXPECT_LT(at("sourcemenu"), std::ptrdiff_t(modules.size()));
}

}  // namespace
}  // namespace kvn
