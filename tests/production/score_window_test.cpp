// The Scoreboard Controller on an engine of its own with the Scoreboard
// functions registered: keys sent as synthetic events, the panels after a
// sport change, a deleted input, refusals as toasts; the settings tab's rule
// edits and look form; the team editor writing through its editor; the Add
// Input page's result, summary and sample preview.
#include "engine/engine.h"
#include "model/input_state.h"
#include "model/store.h"
#include "presenter_test_kit.h"
#include "production/presenter/score_clocks.h"
#include "production/presenter/score_functions.h"
#include "production/presenter/score_pages.h"
#include "production/presenter/score_team_editor.h"
#include "production/presenter/score_window.h"
#include "support/test_functions.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace kvn::presenter {
namespace {

// Handles events until the time is up, so that timers due within it also fire. The body comes
// before the test, so even 0 ms handles the pending events once.
void pumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (t.elapsed() < ms);
}

// A hidden window does not count, so a null result means that no window with this title is on
// screen.
QWidget* topLevel(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title && w->isVisible())
            return w;
    return nullptr;
}

// Whether a toast (a top-level label) shows `text`.
bool toastShows(const QString& text)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(w); label && label->isVisible() && label->text() == text)
            return true;
    return false;
}

QPushButton* buttonOf(QWidget* window, const QString& text)
{
    // Hidden and disabled buttons are found too, and the first one with exactly this text wins.
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// An engine's own show with two Scoreboard inputs and a colour between them.
class ScoreWindowTest : public ::testing::Test {
protected:
    // The colour input stands between the two scoreboards, so moving on from the first one has to
    // skip an input of another type.
    ScoreWindowTest()
    {
        addTestInput(store, "sb", "Scoreboard", "Game", scoreParamsJson(defaultScoreParams("Basketball")));
        addTestInput(store, "cam", "Colour", "Camera", Json());
        addTestInput(store, "sb2", "Scoreboard", "Second", scoreParamsJson(defaultScoreParams("Tennis")));
        store.patch([](ProductionState&) {}, false);
    }
    ~ScoreWindowTest() override
    {
        // The controller is a top-level window that no member owns, and it works on engine and
        // boards. The destructor body runs before the members are destroyed, so the window goes
        // while both still exist.
        if (QWidget* w = topLevel(QStringLiteral("Scoreboard Controller")))
            delete w;
    }
    QWidget* open(const std::string& key = {})
    {
        // An empty key leaves the choice of input to the controller. Events are then handled for a
        // moment so that the window is shown before it is looked up by title.
        openScoreController(engine, boards, key);
        pumpFor(20);
        return topLevel(QStringLiteral("Scoreboard Controller"));
    }
    void press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        // Delivered straight to the window, so the result does not depend on which widget has the
        // keyboard focus.
        QApplication::sendEvent(window, &event);
        pumpFor(10);
    }
    // Reads the store rather than the window, so a check through it proves that the edit really
    // arrived there.
    ScoreParams params(const std::string& key = "sb") const { return scoreParamsFor(store, key); }

    // The order matters: engine and boards are built on the store and the functions on boards.
    // Members are destroyed in reverse, so each goes before what it refers to.
    Store store;
    Engine engine{store};
    Scoreboards boards{store, [] {}};
    test::ScopedFunctions functions{scoreboardRegistrations(boards), "Scoreboard"};
};

TEST_F(ScoreWindowTest, OneWindowThatKeysScoreAndRunTheClock)
{
    QWidget* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(open("sb2"), window) << "a second open raises the one window";
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("scoreInput"))->currentData().toString(),
              QStringLiteral("sb2"));
    open("cam");  // no Scoreboard: ignored
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("scoreInput"))->currentData().toString(),
              QStringLiteral("sb2"));
    open("sb");

    // Keys 1 and 3 give the home side 1 + 3 = 4. Keys 0 and 9 give the away side 3 and 2, and
    // Shift+P takes one off again.
    press(window, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    press(window, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
    press(window, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
    press(window, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
    press(window, Qt::Key_P, Qt::ShiftModifier, QStringLiteral("P"));
    EXPECT_EQ(params().home.score, 4);
    EXPECT_EQ(params().away.score, 4) << "3 + 2 - 1";
    press(window, Qt::Key_1, Qt::ControlModifier);
    press(window, Qt::Key_8, Qt::AltModifier);
    EXPECT_EQ(params().home.score, 4) << "Ctrl+1 scores nothing";
    EXPECT_EQ(params().away.score, 4);
    // Tennis counts in points, so that is the field to check on the second input.
    EXPECT_EQ(params("sb2").home.points, 0) << "the other input is untouched";

    // Space switches the clock both ways, and the button's caption follows its state.
    press(window, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_TRUE(boards.clockState("sb").running);
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("scoreStart"))->text(), QStringLiteral("Stop"));
    press(window, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_FALSE(boards.clockState("sb").running);
    press(window, Qt::Key_Right);
    EXPECT_EQ(params().possession, "Away");
    press(window, Qt::Key_BracketRight, Qt::NoModifier, QStringLiteral("]"));
    EXPECT_EQ(params().period, 2);
}

TEST_F(ScoreWindowTest, SportChangeRearrangesTheSideButtons)
{
    QWidget* window = open("sb");
    ASSERT_NE(window, nullptr);
    auto* sport = window->findChild<QComboBox*>(QStringLiteral("scoreSport"));
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the signal is
    // sent by hand to act like a real choice.
    const auto choose = [&](const char* id) {
        const int row = sport->findData(QString::fromLatin1(id));
        sport->setCurrentIndex(row);
        Q_EMIT sport->activated(row);
        pumpFor(20);
    };
    // The tooltip tells the home buttons from the rest. isVisibleTo leaves out buttons hidden
    // within the window, so those kept for another sport do not show up in the text.
    const auto visibleTexts = [&] {
        QStringList texts;
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->isVisibleTo(window) && b->toolTip().startsWith(QStringLiteral("Home ")))
                texts << b->text();
        return texts.join('|');
    };
    // The last caption uses the true minus sign, not a hyphen; the comparison is exact.
    EXPECT_EQ(visibleTexts(), QStringLiteral("+1|+2|+3|−1"));
    choose("Football");
    EXPECT_EQ(params().sport, "Football");
    EXPECT_EQ(visibleTexts(), QStringLiteral("Goal  +1|−1"));
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("scoreInfo"))->text().startsWith(QStringLiteral("Football")));
    choose("Volleyball");
    EXPECT_EQ(visibleTexts(), QStringLiteral("Point  +1|−1"));
    // Volleyball turns possession into serve and has no game clock, so that label is hidden.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("scorePossession"))->text(), QStringLiteral("SERVE"));
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("scoreClock"))->isVisibleTo(window));
    // Going back must bring all four basketball buttons back, so a switch may hide them but not
    // lose them.
    choose("Basketball");
    EXPECT_EQ(visibleTexts(), QStringLiteral("+1|+2|+3|−1"));
}

TEST_F(ScoreWindowTest, ADeletedInputMovesOnThenNoInputDisablesEverything)
{
    QWidget* window = open("sb");
    ASSERT_NE(window, nullptr);
    auto* chooser = window->findChild<QComboBox*>(QStringLiteral("scoreInput"));
    store.patch([](ProductionState& show) { std::erase_if(show.inputs, [](const InputState& i) { return i.key == "sb"; }); },
                true);
    pumpFor(20);
    // The camera now comes first in the show, yet the controller picks the next scoreboard.
    EXPECT_EQ(chooser->currentData().toString(), QStringLiteral("sb2"));
    store.patch([](ProductionState& show) { show.inputs.clear(); }, true);
    pumpFor(20);
    EXPECT_EQ(chooser->count(), 0);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("scoreInfo"))->text(),
              QStringLiteral("No Scoreboard input — click Add Scoreboard or Add Input ▸ Scoreboard."));
    // Goes through all the buttons, so a new one that stays usable without an input fails here
    // until it is named as an exception.
    for (QPushButton* b : window->findChildren<QPushButton*>())
        EXPECT_EQ(b->isEnabled(), b->text() == QStringLiteral("Close") || b->text() == QStringLiteral("Add Scoreboard"))
            << b->text().toStdString();
    press(window, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));  // nothing to score; no crash

    // Add Scoreboard with the sport chooser on Football makes and controls a new input.
    auto* sport = window->findChild<QComboBox*>(QStringLiteral("scoreSport"));
    // No activated signal this time: with no input there is no sport to change, and Add Scoreboard
    // reads the current entry of the chooser.
    sport->setCurrentIndex(sport->findData(QStringLiteral("Football")));
    buttonOf(window, QStringLiteral("Add Scoreboard"))->click();
    pumpFor(20);
    ASSERT_EQ(store.state.inputs.size(), 1u);
    // The title carries the sport's label, not its id, which is plain Football.
    EXPECT_EQ(store.state.inputs[0].title, "Scoreboard - Football / Soccer");
    EXPECT_EQ(chooser->currentData().toString().toStdString(), store.state.inputs[0].key);
    // The buttons come back to life with the new input, without the window being opened again.
    EXPECT_TRUE(buttonOf(window, QStringLiteral("Swap Sides"))->isEnabled());
}

TEST_F(ScoreWindowTest, TimeEntrySendsTrimmedTextAndRefusalsToast)
{
    QWidget* window = open("sb");
    ASSERT_NE(window, nullptr);
    auto* entry = window->findChild<QLineEdit*>(QStringLiteral("scoreTime"));
    // Enter goes to the entry itself, as it would while someone types there.
    const auto enter = [&](const QString& text) {
        entry->setText(text);
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(entry, &event);
        pumpFor(20);
    };
    enter(QStringLiteral("  3:15 "));
    // 3 x 60 + 15 = 195 seconds; the spaces around the text are dropped.
    EXPECT_DOUBLE_EQ(boards.clockState("sb").clockMs, 195000);
    // An accepted time empties the entry, ready for the next one.
    EXPECT_TRUE(entry->text().isEmpty());
    EXPECT_TRUE(window->isVisible()) << "Enter is the entry's, not the Close button's";
    enter(QStringLiteral("   "));
    EXPECT_EQ(entry->text(), QStringLiteral("   ")) << "only spaces: nothing sent, the text kept";
    // Neither letters nor a negative time may move the clock from the value set above.
    for (const char* bad : {"abc", "-1:30"}) {
        enter(QString::fromLatin1(bad));
        EXPECT_DOUBLE_EQ(boards.clockState("sb").clockMs, 195000) << bad;
    }
    EXPECT_TRUE(toastShows(QStringLiteral("Invalid time: abc")));
}

TEST_F(ScoreWindowTest, ShortShotButtonShowsRoundedAndSendsTruncatedSeconds)
{
    QWidget* window = open("sb");
    ASSERT_NE(window, nullptr);
    boards.editScore("sb", [](ScoreParams& p) { p.shotShortMs = 14500; }, true);
    pumpFor(20);
    QPushButton* shortButton = nullptr;
    // Found by its tooltip, since the caption is the very thing under test and changes with the
    // length.
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->toolTip() == QStringLiteral("Reset the shot clock to the short length (T)"))
            shortButton = b;
    ASSERT_NE(shortButton, nullptr);
    // 14.5 seconds are shown rounded as 15, but the click sends whole seconds cut to 14, so the
    // shot clock ends at 14000 and not at 14500.
    EXPECT_EQ(shortButton->text(), QStringLiteral("15"));
    shortButton->click();
    EXPECT_DOUBLE_EQ(boards.clockState("sb").shotMs, 14000);
}

TEST_F(ScoreWindowTest, ALongTeamNameDoesNotWidenTheWindow)
{
    QWidget* window = open("sb");
    ASSERT_NE(window, nullptr);
    // Measured before the rename. The label must hold all 500 letters and still not raise the
    // minimum width, or a long name would push the window wider.
    const int width = window->minimumSizeHint().width();
    boards.editScore("sb", [](ScoreParams& p) { p.home.name = std::string(500, 'W'); p.away.colour = "#12"; }, true);
    pumpFor(20);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("scoreHomeName"))->text().size(), 500);
    EXPECT_EQ(window->minimumSizeHint().width(), width);
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("scoreAwayName"))->styleSheet().contains(
        QStringLiteral("background:#1565c0")))
        << "a colour that does not parse falls back to the away blue";
}

TEST_F(ScoreWindowTest, ReadoutColoursTheClockByDirectionAndRun)
{
    // A countdown at zero is shown in red; the same clock running with time left is green with a
    // green border.
    boards.setClock("sb", 0);
    EXPECT_TRUE(scoreReadout(boards, "sb").clockStyle.contains(QStringLiteral("color:#FF3B30")));
    boards.setClock("sb", 60000);
    boards.clockStart("sb");
    ScoreReadout running = scoreReadout(boards, "sb");
    EXPECT_TRUE(running.running);
    EXPECT_TRUE(running.clockStyle.contains(QStringLiteral("color:#7CFC7C")));
    EXPECT_TRUE(running.clockStyle.contains(QStringLiteral("solid #189618")));
    // An unknown key gives an empty readout instead of failing.
    EXPECT_EQ(scoreReadout(boards, "gone").clockText, QString());
}

// ---- The settings tab

class ScoreTabTest : public ScoreWindowTest {
protected:
    ScoreTabTest() { tab.reset(scoreboardSettingsTab(engine, boards, "sb")); }
    // Finds a box by what the user reads beside it: the label's cell is looked up in its grid and
    // the widget one column to the right is returned. The result is null if no label has the
    // caption or the box is of another type. The caption has to lie in a QGridLayout.
    template <typename Box>
    Box* boxAfter(const QString& caption)
    {
        // The box in the grid cell right of its caption.
        for (QLabel* label : tab->findChildren<QLabel*>())
            if (label->text() == caption) {
                auto* grid = qobject_cast<QGridLayout*>(label->parentWidget()->layout());
                int row, column, rs, cs;
                grid->getItemPosition(grid->indexOf(label), &row, &column, &rs, &cs);
                return qobject_cast<Box*>(grid->itemAtPosition(row, column + 1)->widget());
            }
        return nullptr;
    }
    QCheckBox* check(const QString& text)
    {
        for (QCheckBox* box : tab->findChildren<QCheckBox*>())
            if (box->text() == text)
                return box;
        return nullptr;
    }
    // Belongs to the derived fixture, so it is destroyed before the engine, store and scoreboards
    // that it works on.
    std::unique_ptr<QWidget> tab;
};

TEST_F(ScoreTabTest, PeriodLengthAndDirectionMoveTheClockToThePeriodStart)
{
    boards.editScore("sb", [](ScoreParams& p) { p.countDown = false; p.period = 3; }, true);
    pumpFor(10);
    // Remembered so that the checks can tell one move of the stored clock from none or two.
    const int rev = params().clockRev;
    auto* length = boxAfter<QDoubleSpinBox>(QStringLiteral("Period length"));
    ASSERT_NE(length, nullptr);
    // setValue emits valueChanged as typing would, so the edit is in the store when the next line
    // reads it. 12 minutes are 720000 ms.
    length->setValue(12);
    EXPECT_DOUBLE_EQ(params().lengthMs, 720000);
    EXPECT_DOUBLE_EQ(params().clockMs, 24 * 60000.0) << "period 3 of a count-up game starts at 2 x 12 min";
    // The revision rises by one when an edit moves the stored clock; the overtime edit, 7 minutes
    // or 420000 ms, leaves it as it is.
    EXPECT_EQ(params().clockRev, rev + 1);
    boxAfter<QDoubleSpinBox>(QStringLiteral("Overtime / extra time"))->setValue(7);
    EXPECT_DOUBLE_EQ(params().otLengthMs, 420000);
    EXPECT_EQ(params().clockRev, rev + 1) << "overtime leaves the clock alone";

    boards.clockStart("sb");
    // Counting down, a period starts at its full length, so the clock jumps from the count-up
    // start of 24 minutes to 12 and stops.
    check(QStringLiteral("Clock counts down"))->setChecked(true);
    EXPECT_DOUBLE_EQ(params().clockMs, 720000);
    EXPECT_FALSE(params().clockRunning);
    // The store and the live clock are separate. The edit changed the stored values, and this call
    // carries them over to the live clock, since no window is open here to do so.
    boards.syncScoreRt("sb", params());  // as the window and the picture do
    EXPECT_FALSE(boards.clockState("sb").running) << "a running clock stops";
    EXPECT_DOUBLE_EQ(boards.clockState("sb").clockMs, 720000);
}

TEST_F(ScoreTabTest, LookFormMergesOneKeyAndRefreshFollowsTheStore)
{
    auto* periods = boxAfter<QSpinBox>(QStringLiteral("Periods"));
    ASSERT_NE(periods, nullptr);
    const Json before = store.inputByKey("sb")->source.params->get();
    QDoubleSpinBox* offsetX = nullptr;
    // The look form's boxes have no caption lookup here; the unit and the lower limit of -1920
    // pick out the horizontal offset.
    for (QDoubleSpinBox* box : tab->findChildren<QDoubleSpinBox*>())
        if (box->suffix() == QStringLiteral(" px") && box->minimum() == -1920)
            offsetX = box;
    ASSERT_NE(offsetX, nullptr);
    offsetX->setValue(40);
    // The whole document is compared, so any other key the form rewrote would show. JSON numbers
    // compare by value, so 40 also equals 40.0.
    Json expected = before;
    expected["x"] = 40;
    EXPECT_EQ(store.inputByKey("sb")->source.params->get(), expected) << "x alone changed";

    // A remote change shows, the focused box excepted; the sport's rules enable the boxes.
    runScoreFunction(engine, "ScoreboardSetSport", "sb", "Tennis");
    pumpFor(20);
    // Tennis counts sets, so its length comes from the best-of box and the one for periods is
    // disabled.
    EXPECT_FALSE(periods->isEnabled());
    EXPECT_TRUE(boxAfter<QSpinBox>(QStringLiteral("Best of (sets / maps)"))->isEnabled());
    EXPECT_EQ(tab->findChild<QComboBox*>(QStringLiteral("scoreTabSport"))->currentData().toString(),
              QStringLiteral("Tennis"));
    boxAfter<QSpinBox>(QStringLiteral("Best of (sets / maps)"))->setValue(5);
    EXPECT_EQ(params().bestOf, 5);
    EXPECT_EQ(params().periods, 5) << "a set-counting sport plays bestOf periods";
}

TEST_F(ScoreTabTest, AFocusedBoxKeepsWhatIsTypedWhileTheOthersFollow)
{
    // A widget must be visible to hold the keyboard focus, so the tab is shown before setFocus.
    tab->show();
    auto* timeouts = boxAfter<QSpinBox>(QStringLiteral("Timeouts per team"));
    auto* setPoints = boxAfter<QSpinBox>(QStringLiteral("Set points"));
    timeouts->setFocus();
    timeouts->findChild<QLineEdit*>()->setText(QStringLiteral("7"));  // typed, not yet confirmed
    // One edit changes three values: the focused box must ignore its own, while the set points
    // follow.
    boards.editScore("sb", [](ScoreParams& p) { p.timeouts = 2; p.setPoints = 21; p.home.score = 9; }, true);
    pumpFor(20);
    EXPECT_EQ(timeouts->text(), QStringLiteral("7"));
    EXPECT_EQ(setPoints->value(), 21);
    EXPECT_EQ(params().timeouts, 2) << "nothing was sent back";
}

TEST_F(ScoreTabTest, TeamEditorsWriteTheirSideIntoTheStore)
{
    QGroupBox* away = nullptr;
    for (QGroupBox* box : tab->findChildren<QGroupBox*>())
        if (box->title() == QStringLiteral("Away"))
            away = box;
    ASSERT_NE(away, nullptr);
    // The name is the first line edit in the group. Setting its text from code does not emit
    // textEdited, so the signal is sent by hand below.
    auto* name = away->findChild<QLineEdit*>();
    name->setText(QStringLiteral("Visitors"));
    Q_EMIT name->textEdited(name->text());
    QLineEdit* logo = nullptr;
    // The placeholder tells the logo field from the other line edits of the team.
    for (QLineEdit* edit : away->findChildren<QLineEdit*>())
        if (edit->placeholderText() == QStringLiteral("None"))
            logo = edit;
    ASSERT_NE(logo, nullptr);
    logo->setText(QStringLiteral(" /logos/visitors.png "));
    // The logo is written when editing ends, and the spaces around the path are trimmed first.
    Q_EMIT logo->editingFinished();
    EXPECT_EQ(params().away.name, "Visitors");
    EXPECT_EQ(params().away.logo, "/logos/visitors.png");
    EXPECT_EQ(params().home.name, "HOME") << "the other side untouched";
    // A remote rename shows in the tab.
    runScoreFunction(engine, "ScoreboardSetAwayName", "sb", "Tigers");
    pumpFor(20);
    // The field is not being typed in, so it takes over the name that came from outside.
    EXPECT_EQ(name->text(), QStringLiteral("Tigers"));
}

// ---- The team editor

TEST(ScoreTeamEditor, WritesThroughItsEditorAndKeepsAFocusedName)
{
    Team team;
    int edits = 0;
    // The editor keeps no link to a store: one function hands it the current team and the other
    // applies a change. The counter shows how often it writes.
    TeamEditor editor = teamEditor(
        QStringLiteral("Home"), [&team] { return team; },
        [&](const TeamChange& change) {
            change(team);
            ++edits;
        });
    // The group box owns the fields, so the pointers in editor are valid only as long as this one
    // lives.
    std::unique_ptr<QGroupBox> box(editor.box);
    EXPECT_EQ(editor.nameEdit->text(), QStringLiteral("HOME"));

    editor.shortNameEdit->setText({});
    // insert() obeys the field's maximum length as typing does, so "lakers" loses its last letter.
    // The team gets the upper-case form, LAKER.
    editor.shortNameEdit->insert(QStringLiteral("lakers"));  // as typed: five characters at most
    Q_EMIT editor.shortNameEdit->textEdited(editor.shortNameEdit->text());
    EXPECT_EQ(team.shortName, "LAKER");
    EXPECT_EQ(editor.shortNameEdit->text(), QStringLiteral("laker")) << "the field keeps what was typed";

    // The spaces at both ends go, but the one inside the file name must stay.
    editor.logoEdit->setText(QStringLiteral("  /tmp/logo one.png  "));
    Q_EMIT editor.logoEdit->editingFinished();
    EXPECT_EQ(team.logo, "/tmp/logo one.png");
    // The button marked X removes the logo and has to clear both the team's value and the field.
    for (QPushButton* b : editor.box->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("X"))
            b->click();
    EXPECT_EQ(team.logo, "");
    EXPECT_TRUE(editor.logoEdit->text().isEmpty());

    // The colour dialog's choice is stored as #RRGGBB in upper case.
    QTimer::singleShot(50, [] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            dialog->setCurrentColor(QColor(255, 0, 0));
            dialog->accept();
        }
    });
    // The click returns only after the dialog has closed, as the dialog runs its own event loop.
    // The timer must therefore be started first, to accept the dialog from inside that loop.
    editor.colourButton->click();
    EXPECT_EQ(team.colour, "#FF0000");
    team.textColour = "#12";  // no colour: a black swatch, the text kept
    editor.refresh();
    EXPECT_EQ(team.textColour, "#12");

    const std::string longName(500, 'N');
    team.name = longName;
    editor.refresh();
    EXPECT_EQ(editor.nameEdit->text().size(), 500);
    // If a refresh also wrote, each change from outside would be answered by another edit, so the
    // count must not move.
    const int before = edits;
    editor.refresh();
    EXPECT_EQ(edits, before) << "a refresh sends nothing back";
}

// ---- The Add Input page

TEST(ScorePage, StartsOnBasketballAndKeepsNamedTeamsAcrossSports)
{
    // The page fills this with a function that builds the new inputs from its current choices. The
    // test calls it again after each change, while the page is still alive.
    InputPageMaker result;
    std::unique_ptr<QWidget> page(scoreboardInputPage(result));
    QString error;
    std::vector<NewInput> made = result(error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(made[0].type, "Scoreboard");
    EXPECT_EQ(made[0].title, "Scoreboard - Basketball");
    // An untouched page must yield exactly the sport's defaults, with no extra or missing key.
    EXPECT_EQ(made[0].source.params->get(), scoreParamsJson(defaultScoreParams("Basketball")));
    auto* rules = page->findChild<QLabel*>(QStringLiteral("scorePageRules"));
    EXPECT_EQ(rules->text(), QStringLiteral("<b>Basketball</b><br>4 × 10:00, clock counts down<br>24 s shot clock, "
                                            "possession arrow<br>Team fouls (bonus at 5)<br>5 timeouts per team<br>"));

    auto* sports = page->findChild<QListWidget*>(QStringLiteral("scorePageSports"));
    // Selects by the id stored in the item, not by the text shown. Unlike a chooser's activated
    // signal, the list's change signal also fires for setCurrentRow, so none is sent by hand.
    const auto choose = [&](const char* id) {
        for (int row = 0; row < sports->count(); ++row)
            if (sports->item(row)->data(Qt::UserRole).toString() == QLatin1String(id))
                sports->setCurrentRow(row);
    };
    choose("Tennis");
    EXPECT_EQ(result(error)[0].source.params->get()["home"]["name"], "PLAYER ONE") << "default names follow the sport";

    QLineEdit* homeName = nullptr;
    for (QGroupBox* box : page->findChildren<QGroupBox*>())
        if (box->title() == QStringLiteral("Home"))
            homeName = box->findChild<QLineEdit*>();
    ASSERT_NE(homeName, nullptr);
    homeName->setText(QStringLiteral("Lions"));
    // This marks the names as the user's own. From here on a change of sport keeps both of them,
    // even the away name that was never edited.
    Q_EMIT homeName->textEdited(homeName->text());
    choose("Volleyball");
    const Json params = result(error)[0].source.params->get();
    EXPECT_EQ(params["home"]["name"], "Lions");
    EXPECT_EQ(params["away"]["name"], "PLAYER TWO") << "the named teams stay together";
    // The names carry over, but the game itself starts from zero.
    EXPECT_EQ(params["home"]["score"], 0);
    EXPECT_EQ(result(error)[0].title, "Scoreboard - Volleyball");
    EXPECT_TRUE(rules->text().contains(QStringLiteral("Best of 5 sets to 25 (deciding set 15), serve indicator")));
}

TEST(ScorePage, SampleScoresOnlyForAnEmptyGame)
{
    const ScoreParams basketball = previewSample(defaultScoreParams("Basketball"));
    EXPECT_EQ(basketball.home.score, 54);
    EXPECT_EQ(basketball.away.score, 49);
    // Five fouls reach the limit for the bonus, so the sample has a side in the bonus.
    EXPECT_EQ(basketball.away.fouls, 5);
    const ScoreParams football = previewSample(defaultScoreParams("Football"));
    EXPECT_EQ(football.home.score, 2);
    EXPECT_EQ(football.away.score, 1);
    const ScoreParams volley = previewSample(defaultScoreParams("Volleyball"));
    // A sport played in sets gets a running set and one finished set in its history.
    EXPECT_EQ(volley.home.score, 18);
    ASSERT_EQ(volley.history.size(), 1u);
    EXPECT_EQ(volley.history[0].home, 25);
    ScoreParams playing = defaultScoreParams("Basketball");
    // One score other than zero on either side is enough to count as a game in progress, so the
    // home side stays at 0 and does not become 54.
    playing.away.score = 3;
    EXPECT_EQ(previewSample(playing).home.score, 0) << "a game in progress is drawn as it is";
}

}  // namespace
}  // namespace kvn::presenter
