// The PlayList window over a store and runner of its own: times as a table,
// the "Default" list it creates, adding behind the selection, entries whose
// input is gone, moves, and the transport state while running.
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "production/automation/playlist.h"
#include "production/automation/playlist_window.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvn::automation {
namespace {

// Drives the window the way an operator would: it presses buttons found by their label, then
// compares the rows shown with the list kept in the store. Calls that the window sends out are
// only recorded by name, so nothing starts playing; the running state is patched into the store by
// hand. After such a patch the event loop is run before the widgets are read.
TEST(PlayListTimes, FormatHms)
{
    // Part seconds are cut off, not rounded: 3599999 ms is still 00:59:59. Hours may grow past two
    // digits, and negative or NaN times read as zero.
    const struct {
        double ms;
        const char* text;
    } cases[] = {{0, "00:00:00"},        {999, "00:00:00"},       {90000, "00:01:30"},
                 {3599999, "00:59:59"},  {3600000, "01:00:00"},   {360000000, "100:00:00"},
                 {-5000, "00:00:00"},    {std::nan(""), "00:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatHms(c.ms), c.text) << c.ms;
}

class PlayListWindowTest : public ::testing::Test {
protected:
    // The runner gets the address of the store and looks inputs up through it, so the store has to
    // stay declared before the runner. The other callbacks are left empty, as no test here needs
    // them.
    PlayListWindowTest()
        : runner({.store = &store,
                  .resolveInput = [this](const std::string& ref) { return store.findInput(ref); },
                  .restart = {},
                  .transition = {},
                  .overlaysOut = {}})
    {
        // With no play list left, the window has to create its own, and the inputs added next take
        // rows 0, 1 and 2.
        store.patch(
            [](ProductionState& show) {
                show.inputs.clear();
                show.playLists.clear();
            },
            true);
        // Only the clip has a length. A duration of 0 stands for an input without one, whose entry
        // gets 5000 ms when it is added.
        add("Clip", 90000);
        add("Camera", 0);
        add("Slides", 0);
    }
    // The window goes first, while the runner and store it was built on still exist. Deleting null
    // is harmless for a test that never opened it.
    ~PlayListWindowTest() override { delete window; }

    void add(const std::string& title, double duration)
    {
        store.patch(
            [&](ProductionState& show) {
                InputState input;
                input.key = "key-" + title;
                input.title = title;
                input.number = int(show.inputs.size()) + 1;
                input.duration = duration;
                show.inputs.push_back(input);
            },
            true);
    }
    void open()
    {
        // Reports success without running anything, so a click leaves the store's transport state
        // as it was.
        window = buildPlayList(runner, store, [this](const FunctionCall& call) {
            calls.push_back(call.function());
            return true;
        });
        // Relies on the order of the child widgets: the available inputs come first, the play
        // list's entries second.
        const auto lists = window->findChildren<QListWidget*>();
        inputs = lists[0];
        entries = lists[1];
    }
    QPushButton* button(const QString& text)
    {
        // Matches the tooltip as well as the text, so a button can be found by either. The result
        // is null when neither fits.
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == text || b->toolTip() == text)
                return b;
        return nullptr;
    }
    void addInput(int row)
    {
        inputs->setCurrentRow(row);
        button(">")->click();
    }
    QStringList texts()
    {
        QStringList t;
        for (int i = 0; i < entries->count(); ++i)
            t << entries->item(i)->text();
        return t;
    }
    // Looked up anew for each use, so no reference outlives a change to the store. It needs a
    // current list, which exists once open() has run.
    const PlayList& list() { return *currentPlayList(store.state); }

    Store store;
    PlayListRunner runner;
    std::vector<std::string> calls;
    QWidget* window = nullptr;
    QListWidget* inputs = nullptr;
    QListWidget* entries = nullptr;
};

TEST_F(PlayListWindowTest, CreatesDefaultAndAddsBehindTheSelection)
{
    open();
    ASSERT_EQ(store.state.playLists.size(), 1u);
    EXPECT_EQ(list().name, "Default");
    EXPECT_FALSE(button("Start")->isEnabled()) << "no entries";
    addInput(0);
    addInput(1);
    // The clip shows its own 90000 ms as "Auto" while its entry stores 0; the camera shows the
    // 5000 ms it was given.
    EXPECT_EQ(texts(), (QStringList{"Clip (Auto 00:01:30)", "Camera (00:00:05)"}));
    EXPECT_EQ(list().items[0].duration, 0) << "a clip plays its own length";
    EXPECT_EQ(list().items[1].duration, 5000);
    // With Clip selected, Slides goes in at row 1 and pushes Camera to row 2.
    entries->setCurrentRow(0);
    addInput(2);
    EXPECT_EQ(texts()[1], "Slides (00:00:05)") << "inserted behind the selected entry";
    EXPECT_EQ(entries->currentRow(), 1) << "the new entry selected";
    // The runner holds the selection too, so it has to follow the row in the widget.
    EXPECT_EQ(runner.selectedEntry, 1);

    // The order becomes Clip, Camera, Slides. The selection travels with the moved entry, so the
    // removal below takes Slides and leaves two.
    button("Move down")->click();
    EXPECT_EQ(list().items[2].input, "key-Slides");
    EXPECT_EQ(entries->currentRow(), 2);
    EXPECT_FALSE(button("Move down")->isEnabled()) << "the last entry";
    button("Remove from PlayList")->click();
    EXPECT_EQ(list().items.size(), 2u);
}

TEST_F(PlayListWindowTest, AnEntryWhoseInputIsDeletedStaysAsMissing)
{
    open();
    addInput(1);
    // Only the input goes. The entry still holds its key, which is what the row then shows,
    // together with its old 5 seconds.
    store.patch([](ProductionState& show) { std::erase_if(show.inputs, [](const InputState& i) { return i.title == "Camera"; }); },
                true);
    QApplication::processEvents();
    EXPECT_EQ(texts(), QStringList{"(missing input key-Camera) (00:00:05)"});
    EXPECT_EQ(inputs->count(), 2) << "the available list follows the store";
}

TEST_F(PlayListWindowTest, DurationTransitionAndRunningState)
{
    open();
    addInput(1);
    addInput(0);
    entries->setCurrentRow(0);
    auto* duration = window->findChild<QDoubleSpinBox*>();
    ASSERT_TRUE(duration->isVisible());
    // The box counts in seconds and the store in milliseconds: 2.5 is stored as 2500, while the
    // row cuts it to 00:00:02.
    duration->setValue(2.5);
    QApplication::processEvents();
    EXPECT_EQ(list().items[0].duration, 2500);
    EXPECT_EQ(texts()[0], "Camera (00:00:02)");

    QComboBox* transition = nullptr;
    // The window has several combo boxes, so this one is recognised by its first choice.
    for (QComboBox* c : window->findChildren<QComboBox*>())
        if (c->itemText(0) == "Transition 1")
            transition = c;
    ASSERT_NE(transition, nullptr);
    auto* ms = window->findChild<QSpinBox*>();
    EXPECT_FALSE(ms->isEnabled()) << "Transition 1";
    store.patch([](ProductionState& show) { show.playLists[0].transition = "Zoom"; }, true);
    QApplication::processEvents();
    EXPECT_EQ(transition->currentText(), "Zoom");
    EXPECT_TRUE(ms->isEnabled());
    // A name that is not among the choices is shown as the first one instead of leaving the box on
    // "Zoom".
    store.patch([](ProductionState& show) { show.playLists[0].transition = "NoSuchEffect"; }, true);
    QApplication::processEvents();
    EXPECT_EQ(transition->currentText(), "Transition 1");

    button("Start")->click();
    EXPECT_EQ(calls.back(), "StartPlayList");
    // The index counts from 0, so 1 marks the second entry, Clip. It is also the last entry, and
    // "Next" is still enabled there.
    store.patch(
        [](ProductionState& show) {
            show.outputsStatus.playList = true;
            show.outputsStatus.playListIndex = 1;
        },
        false);
    QApplication::processEvents();
    EXPECT_EQ(texts()[1], "▶ Clip (Auto 00:01:30)");
    EXPECT_TRUE(entries->item(1)->font().bold());
    EXPECT_FALSE(entries->item(0)->font().bold());
    EXPECT_NE(button("Stop"), nullptr);
    EXPECT_TRUE(button("Next")->isEnabled());
    EXPECT_FALSE(window->findChildren<QComboBox*>()[0]->isEnabled()) << "the selector while running";
    button("Stop")->click();
    EXPECT_EQ(calls.back(), "StopPlayList");
}

}  // namespace
}  // namespace kvn::automation
