// The Scheduler window over a Scheduler of its own on a clock the test
// sets: adding at the next minute, the NEXT line's colours, edits that
// survive the refresh ticks, inputs that disappear, and Run Now's log.
#include "model/function_call.h"
#include "production/showctl/scheduler.h"
#include "production/showctl/scheduler_window.h"
#include "showctl_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>

#include <memory>

namespace kvn::test {
namespace {

// Tests store their events first and then call open(), so the window starts with a filled table;
// after that they click, type or change the data behind its back. The time stands at 10:15:42
// until a test moves it, and the execute hook records each call in place of running a real
// function.
class SchedulerWindowTest : public ShowctlTest {
protected:
    SchedulerWindowTest()
        : nowMs(QDateTime(QDate(2026, 3, 2), QTime(10, 15, 42)).toMSecsSinceEpoch()),
          scheduler({.store = &store,
                     .execute = [this](const FunctionCall& call, const Caller&, std::string* error) {
                         calls.push_back(call);
                         // The window's on/off button arrives here as an ordinary function call,
                         // so the hook has to do the switching itself for the window to have a
                         // change to show.
                         if (call.function() == "SchedulerOnOff")
                             scheduler.setEnabled(!scheduler.data().enabled);
                         if (error && call.function() == "Broken")
                             *error = "Function not found: Broken";
                         return call.function() != "Broken";
                     },
                     .nowMs = [this] { return nowMs; }})
    {
    }
    // Runs before the members are destroyed, so the window goes while its scheduler still exists.
    // Without open() the pointer is null and the delete does nothing.
    ~SchedulerWindowTest() override { delete window; }

    void open()
    {
        window = showctl::buildScheduler(scheduler, store);
        table = window->findChild<QTableWidget*>();
    }
    // Writes to the scheduler directly, past the window. The id comes from the count, which keeps
    // ids distinct as long as events are only added.
    void addAt(const char* time, const std::string& function = {}, const std::string& input = {})
    {
        scheduler.update(
            [&](showctl::SchedulerData& d) {
                showctl::SchedEvent e;
                e.id = "ev" + std::to_string(d.events.size() + 1);
                e.time = time;
                e.function = function;
                e.input = input;
                d.events.push_back(e);
            },
            true);
    }
    // Line edits are found by their placeholder, since their text is what the user types; other
    // widgets by their full text, so a hit also proves the label. `if constexpr` is needed because
    // labels and buttons have no placeholderText() and would not compile. Returns nullptr if
    // nothing matches.
    template <class W>
    W* find(const QString& text)
    {
        for (W* w : window->findChildren<W*>()) {
            if constexpr (std::is_same_v<W, QLineEdit>) {
                if (w->placeholderText() == text)
                    return w;
            } else if (w->text() == text) {
                return w;
            }
        }
        return nullptr;
    }
    // The line's text changes with time and state, so it is recognised by the words that either
    // form contains.
    QLabel* nextLine()
    {
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->text().contains("NEXT") || l->text().contains("No upcoming"))
                return l;
        return nullptr;
    }
    // Fires the window's 250 ms timers at once instead of waiting for them. The empty braces fill
    // the private argument that keeps others from emitting timeout() by accident. The time itself
    // stays where it is; a test changes nowMs first if it has to.
    void tick()
    {
        for (QTimer* t : window->findChildren<QTimer*>())
            if (t->interval() == 250)
                Q_EMIT t->timeout({});
        QApplication::processEvents();
    }
    QString cell(int row, int column) { return table->item(row, column)->text(); }

    // Declared before the scheduler, and so set before it is built with a hook that reads it.
    std::int64_t nowMs;
    showctl::Scheduler scheduler;
    QWidget* window = nullptr;
    QTableWidget* table = nullptr;
};

TEST_F(SchedulerWindowTest, AddEventAtTheNextMinuteThenDuplicateAndRemove)
{
    open();
    EXPECT_FALSE(find<QPushButton>("Remove")->isEnabled()) << "nothing selected";
    find<QPushButton>("Add Event")->click();
    ASSERT_EQ(scheduler.data().events.size(), 1u);
    const showctl::SchedEvent& e = scheduler.data().events[0];
    // 10:15:42 is rounded up to the next full minute.
    EXPECT_EQ(e.time, "10:16:00");
    EXPECT_EQ(e.repeat, "Daily");
    EXPECT_EQ(e.date, "2026-03-02");
    EXPECT_EQ(table->currentRow(), 0);
    EXPECT_NE(find<QLabel>("Event 1"), nullptr);
    EXPECT_EQ(cell(0, 1), "10:16:00");

    find<QPushButton>("Duplicate")->click();
    ASSERT_EQ(scheduler.data().events.size(), 2u);
    // A copy needs an id of its own, or the two events could not be told apart.
    EXPECT_NE(scheduler.data().events[1].id, scheduler.data().events[0].id);
    EXPECT_NE(find<QLabel>("Event 2"), nullptr) << "the copy is selected";
    find<QPushButton>("Remove")->click();
    // Nothing is selected between the clicks, so the first removal must leave the other event
    // selected; a disabled button would ignore the click.
    find<QPushButton>("Remove")->click();
    EXPECT_TRUE(scheduler.data().events.empty());
    EXPECT_FALSE(find<QPushButton>("Run Now")->isEnabled());
}

TEST_F(SchedulerWindowTest, NextLineColoursAndTheOffMark)
{
    addAt("10:16:42", "Cut");  // 60 s away
    open();
    EXPECT_TRUE(nextLine()->text().contains("#FF9500")) << nextLine()->text().toStdString();
    // Going back a second makes the distance 61 s. Orange thus includes exactly 60 s, and green
    // begins above it.
    nowMs -= 1000;  // 61 s away
    tick();
    EXPECT_TRUE(nextLine()->text().contains("#3CDC5A")) << nextLine()->text().toStdString();
    EXPECT_EQ(table->item(0, 1)->background().color(), QColor("#0B5D1E")) << "the next event's row";

    find<QPushButton>("Scheduler ON")->click();
    ASSERT_EQ(calls.back().function(), "SchedulerOnOff");
    // The same button under its new label: the text states what is, not what a click would do.
    EXPECT_NE(find<QPushButton>("Scheduler OFF"), nullptr);
    EXPECT_TRUE(nextLine()->text().contains("(scheduler off)"));
    EXPECT_EQ(table->item(0, 1)->foreground().color(), QColor("#6C757D"));
    // With the scheduler off the row loses its highlight and turns grey, while the NEXT line still
    // names the event, with the mark added.
    EXPECT_EQ(table->item(0, 1)->background().style(), Qt::NoBrush);
}

TEST_F(SchedulerWindowTest, TypingSurvivesRefreshTicks)
{
    addAt("11:00:00");
    open();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QLineEdit* note = find<QLineEdit>("Name shown in the log and on the Studio Clock");
    note->setFocus();
    QApplication::processEvents();
    note->setText("Half typ");
    note->setCursorPosition(4);
    // setText() does not emit textEdited, which Qt keeps for input by the user, so the typing is
    // imitated by hand.
    Q_EMIT note->textEdited("Half typ");
    // Another edit arrives from elsewhere while the clock ticks.
    scheduler.update([](showctl::SchedulerData& d) { d.events[0].value = "7"; }, true);
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ(note->text(), "Half typ");
    // Writing the same text into the field again would put the cursor at the end, at 8, so a 4
    // shows that the refresh left the field alone.
    EXPECT_EQ(note->cursorPosition(), 4);
    EXPECT_EQ(scheduler.data().events[0].note, "Half typ") << "stored as typed";
    EXPECT_EQ(find<QLineEdit>("Value (optional)")->text(), "7") << "fields without focus follow";
}

TEST_F(SchedulerWindowTest, UnreadableTimeShowsNoonWithoutWritingBack)
{
    addAt("25:99");
    open();
    // A time editor can't be empty, so it needs a stand-by value for a text it can't read.
    EXPECT_EQ(window->findChild<QTimeEdit*>()->time(), QTime(12, 0));
    tick();
    // Filling the editor must not count as an edit, or merely opening the window would replace the
    // stored text with noon.
    EXPECT_EQ(scheduler.data().events[0].time, "25:99");
    EXPECT_EQ(cell(0, 7), "—") << "no next run";
}

TEST_F(SchedulerWindowTest, ADeletedInputShowsAsAWarningInTableAndChooser)
{
    const std::string camera = addInput("Camera");
    addAt("11:00:00", "Cut", camera);
    open();
    EXPECT_EQ(cell(0, 4), "1 Camera");
    // Takes the input out of the show but not out of the event, which now refers to an id that no
    // longer exists. The window follows the store without a timer tick.
    store.patch([](ProductionState& show) { show.inputs.clear(); }, true);
    QApplication::processEvents();
    EXPECT_EQ(cell(0, 4), QString::fromStdString("⚠ " + camera));
    QComboBox* input = nullptr;
    // The window has several choosers; the one for inputs is known by its first entry.
    for (QComboBox* c : window->findChildren<QComboBox*>())
        if (c->itemText(0) == "(none)")
            input = c;
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->currentText().startsWith("⚠")) << input->currentText().toStdString();
    EXPECT_EQ(scheduler.data().events[0].input, camera) << "the reference is kept";
}

TEST_F(SchedulerWindowTest, RunNowLogsSuccessFailureAndNoFunction)
{
    addAt("11:00:00", "Cut");
    addAt("11:00:00", "Broken");
    addAt("11:00:00");
    open();
    auto* log = window->findChild<QListWidget*>();
    // The hint is a real row of the list, so an empty log still has an item 0.
    EXPECT_EQ(log->item(0)->text(), "No events have fired yet.");
    for (int row = 0; row < 3; ++row) {
        table->selectRow(row);
        find<QPushButton>("Run Now")->click();
    }
    // Three rows for three runs: the hint has gone. The newest is on top, so table rows 0, 1 and 2
    // are log items 2, 1 and 0.
    ASSERT_EQ(log->count(), 3);
    EXPECT_TRUE(log->item(2)->text().endsWith("Cut  ✓   (Run Now)")) << log->item(2)->text().toStdString();
    EXPECT_TRUE(log->item(1)->text().contains("✗ Function not found: Broken"));
    EXPECT_TRUE(log->item(0)->text().contains("✗ No function"));
    EXPECT_EQ(log->item(0)->foreground().color(), QColor("#FF6B5B"));
    find<QPushButton>("Clear Log")->click();
    EXPECT_EQ(log->item(0)->text(), "No events have fired yet.");
}

}  // namespace
}  // namespace kvn::test
