// The tool windows on an engine of their own (not started): the
// diagnostics report's sections and masking, the Statistics baselines and
// tabs, the Overlay Settings copy, the Triggers Manager's write and the
// Shortcuts Panel's tiles.
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/input_source.h"
#include "model/store.h"
#include "sources/url_redaction.h"
#include "ui/tools/diagnostics_report.h"
#include "ui/tools/output_stats.h"
#include "ui/tools/overlay_settings.h"
#include "ui/tools/pip_box.h"
#include "ui/tools/shortcut_tile.h"
#include "ui/tools/statistics.h"
#include "ui/tools/tool_windows.h"
#include "ui/tools/triggers_manager.h"
#include "tests/tools/fake_outputs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace kvn {

namespace {

using test::FakeOutputs;

// Each test gets a store with no inputs and an engine driven by a simulated clock. The engine
// works on the store by reference, so the store is declared first and outlives it.
class ToolWindows : public ::testing::Test {
protected:
    ToolWindows()
    {
        store.state.inputs.clear();
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
    }
    ~ToolWindows() override
    {
        // This body runs before the members are destroyed, so windows opened on the engine go
        // while the engine and the store still exist. It also keeps one test's window from being
        // found by the next.
        for (QWidget* w : QApplication::topLevelWidgets())
            delete w;
    }
    std::string add(const std::string& type, const std::string& title)
    {
        return engine->inputList().addInput(type, InputSource{}, title, {}).key;
    }
    Store store;
    std::unique_ptr<Engine> engine;
};

TEST_F(ToolWindows, ReportSectionsInOrderEachAfterOneEmptyLine)
{
    const QStringList lines = buildDiagnosticsReport(*engine, GraphicsFacts{}, adapterText(GraphicsFacts{}));
    QStringList headings;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral("==== "))) {
            headings << lines[i];
            // Guards the look two lines back. An empty line before the heading and text before
            // that make exactly one empty line, not two.
            ASSERT_GT(i, 1);
            EXPECT_TRUE(lines[i - 1].isEmpty());
            EXPECT_FALSE(lines[i - 2].isEmpty()) << lines[i].toStdString();
        }
    const QStringList expected{"==== Graphics ====", "==== Displays ====", "==== Output Format ====",
                               "==== Audio ====",    "==== Devices ====",  "==== FFmpeg ====",
                               "==== Network ====",  "==== System ====",   "==== Inputs ====",
                               "==== Outputs ===="};
    EXPECT_EQ(headings, expected);
    // The line directly under a heading is its first entry, so these checks also show that an
    // empty section says so rather than staying blank.
    EXPECT_EQ(lines.at(lines.indexOf(QStringLiteral("==== Graphics ====")) + 1),
              QStringLiteral("Selected adapter: 0 Software Renderer"));
    EXPECT_EQ(lines.at(lines.indexOf(QStringLiteral("==== Inputs ====")) + 1), QStringLiteral("No inputs"));
    EXPECT_EQ(lines.at(lines.indexOf(QStringLiteral("==== Outputs ====")) + 1), QStringLiteral("No active encoders"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.last(), QStringLiteral("Scan completed."));
    EXPECT_TRUE(lines.at(lines.size() - 2).isEmpty());
}

TEST_F(ToolWindows, ReportShowsOutputsWithTheirSecretsMasked)
{
    // The two entries carry a secret in different places: the last path part of an RTMP address
    // and the passphrase parameter of an SRT address.
    FakeOutputs outputs(QStringLiteral(
        R"([{"kind":"stream","name":"Stream 1","target":"rtmp://host/app/live_secret_key_123"},)"
        R"({"kind":"srt","name":"SRT 1","target":"srt://127.0.0.1:9000?passphrase=hunter2hunter2"}])"));
    const QString report = buildDiagnosticsReport(*engine, GraphicsFacts{}, QString()).join(QLatin1Char('\n'));
    EXPECT_TRUE(report.contains(QStringLiteral("Stream 1 \u2192 rtmp://host/app/")));
    EXPECT_FALSE(report.contains(QStringLiteral("live_secret_key_123")));
    // The passphrase is this word twice, so searching for half of it also catches a mask that
    // covers only part.
    EXPECT_FALSE(report.contains(QStringLiteral("hunter2")));
    EXPECT_FALSE(report.contains(QStringLiteral("No active encoders")));
}

TEST(DiagnosticsReport, SaveWritesUtf8AndReportsWhatItCannotWrite)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/kvn-tools-save");
    // The folder name is fixed, so whatever an interrupted earlier run left there is removed
    // before the test writes.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Kavren Diagnostics.txt");
    ASSERT_TRUE(saveReportText(path, QStringLiteral("first \u00B7 report")));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("first \xC2\xB7 report"));  // UTF-8, no byte-order mark
    saved.close();
    // The mask keeps the user, group and other digits of Qt's flags and drops the owner digit
    // (0x7000), which Qt reports separately. What remains must be read and write for the user
    // alone.
    EXPECT_EQ(QFile::permissions(path) & 0x0777, QFile::ReadUser | QFile::WriteUser)
        << "this user's alone, none of the group or others";
    // The missing folder is not created on the way: saving into it simply reports failure.
    EXPECT_FALSE(saveReportText(folder + QStringLiteral("/missing/x.txt"), QStringLiteral("x")));
    EXPECT_FALSE(saveReportText(folder, QStringLiteral("x")));  // a folder is no file
    EXPECT_TRUE(QFileInfo(folder).isDir());
    QDir(folder).removeRecursively();
}

TEST(OutputStats, ReadsArraysOnly)
{
    // Text that is not JSON and JSON that is not an array both give an empty list, not an error.
    EXPECT_TRUE(parseOutputStats(QStringLiteral("{}")).empty());
    EXPECT_TRUE(parseOutputStats(QStringLiteral("not json")).empty());
    const std::vector<OutputStat> stats = parseOutputStats(QStringLiteral(
        R"([{"kind":"srt","name":"A","target":"srt://a","sinks":[{"target":"srt://b","rttMs":12}]},{"kind":"srt"}])"));
    // An entry that has only a kind still counts. The sink's address is kept apart from the
    // entry's own, and a number that is absent reads as -1, so it can't be taken for a measured 0.
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_TRUE(stats[0].hasSink);
    EXPECT_EQ(stats[0].sinkTarget, QStringLiteral("srt://b"));
    EXPECT_EQ(stats[0].lossPct, -1);
    EXPECT_EQ(stats[0].rttMs, 12);
    EXPECT_FALSE(stats[1].hasSink);
}

TEST(Statistics, NumberForms)
{
    EXPECT_EQ(formatOrDash(-1, 2), QStringLiteral("-"));
    EXPECT_EQ(formatOrDash(1.234, 2), QStringLiteral("1.23"));
    EXPECT_EQ(formatMegabytes(-1), QStringLiteral("-"));
    // A megabyte here is 1,048,576 bytes, so 2,621,440 bytes read as 2.5 MB. Negative values stand
    // for unknown and show a dash.
    EXPECT_EQ(formatMegabytes(1048576 * 2.5), QStringLiteral("2.5 MB"));
}

TEST_F(ToolWindows, StatisticsResetStartsTheOutputCountFromNow)
{
    // The view only points at the widgets; the unique_ptrs own them. They are gone when the test
    // body ends, before the fixture deletes the remaining top-level widgets.
    StatisticsView view;
    auto tabs = std::make_unique<QTabBar>();
    for (const QString& title : statisticsTabTitles())
        tabs->addTab(title);
    auto footer = std::make_unique<QLabel>();
    std::unique_ptr<QTableWidget> table(new QTableWidget);
    view = {tabs.get(), footer.get(), table.get()};
    const auto outputDropped = [&] {
        // Refreshes first, then takes the last row, because the Output row comes after the rows of
        // the inputs. Column 5 holds the dropped frames.
        refreshStatistics(*engine, view);
        const int last = table->rowCount() - 1;
        EXPECT_EQ(table->item(last, 0)->text(), QStringLiteral("Output"));
        return table->item(last, 5)->text();
    };
    store.state.droppedFrames = 100;
    EXPECT_EQ(outputDropped(), QStringLiteral("100"));
    // The reset remembers the current count of 100 as the baseline and leaves the store's counter
    // alone. Later values show the difference: 103 - 100 = 3, and 50 - 100 is held at 0.
    resetStatistics(*engine, view);
    EXPECT_EQ(outputDropped(), QStringLiteral("0"));
    store.state.droppedFrames = 103;
    EXPECT_EQ(outputDropped(), QStringLiteral("3"));
    store.state.droppedFrames = 50;  // a new show: never below 0
    EXPECT_EQ(outputDropped(), QStringLiteral("0"));
    EXPECT_EQ(table->rowCount(), 1);  // no inputs: only the Output row
    EXPECT_TRUE(footer->text().startsWith(QStringLiteral("Render Time: ")));
}

TEST_F(ToolWindows, StatisticsSrtTabReadsTheSessions)
{
    FakeOutputs outputs(QStringLiteral(
        R"([{"kind":"srt","name":"SRT 1","target":"srt://own","durationMs":3723999,"kbps":2500,"bytes":2097152,)"
        R"("sinks":[{"target":"srt://peer:9000","rttMs":3.4}]},{"kind":"srt","name":"SRT 2","target":"srt://t2"},)"
        R"({"kind":"recording","name":"Recording"}])"));
    StatisticsTab tab = buildStatisticsTab(*engine, QStringLiteral("SRT"), 0);
    // The recording is not an SRT session, so three entries give two rows here, while the Encoders
    // tab below lists all three.
    ASSERT_EQ(tab.rows.size(), 2u);
    // 3723999 ms are 1 h 2 min 3.999 s, and the fraction is cut, not rounded. 2500 kbps show as
    // 2.50 Mbps, the missing loss as a dash, 2097152 bytes as 2.0 MB and 3.4 ms as 3. The sink's
    // address takes the place of the session's own.
    const QStringList first{"SRT 1 srt://peer:9000", "01:02:03", "2.50", "-", "2.0 MB", "3"};
    EXPECT_EQ(tab.rows[0], first);
    EXPECT_EQ(tab.rows[1].at(0), QStringLiteral("SRT 2 srt://t2"));  // no sinks: the session's own target
    EXPECT_EQ(tab.rows[1].at(3), QStringLiteral("-"));
    tab = buildStatisticsTab(*engine, QStringLiteral("Encoders"), 0);
    EXPECT_EQ(tab.rows.size(), 3u);
}

TEST_F(ToolWindows, StatisticsWithoutOutputsObject)
{
    const StatisticsTab tab = buildStatisticsTab(*engine, QStringLiteral("SRT"), 0);
    EXPECT_TRUE(tab.rows.empty());
    EXPECT_EQ(tab.footer, QStringLiteral("No SRT connections"));
    // An unknown title falls back to the table of inputs, so the caller gets a usable tab and no
    // failure.
    EXPECT_EQ(buildStatisticsTab(*engine, QStringLiteral("Other"), 0).headers.value(0), QStringLiteral("Input"));
}

TEST_F(ToolWindows, StatisticsWindowKeepsItsTabAndItsGetterFollowsIt)
{
    EXPECT_EQ(statisticsWindow(), nullptr);
    openStatistics(*engine, QStringLiteral("SRT"));
    QWidget* window = statisticsWindow();
    ASSERT_NE(window, nullptr);
    auto* tabs = window->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("SRT"));
    // A second open only raises the window that exists. The tab asked for is ignored, so the one
    // the user is looking at stays.
    openStatistics(*engine, QStringLiteral("Encoders"));
    EXPECT_EQ(statisticsWindow(), window);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("SRT"));
    window->close();
    // close() only schedules the deletion. No event loop runs here, so the pending delete is
    // carried out by hand before the getter is expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(statisticsWindow(), nullptr);
}

TEST(OverlaySettings, EditCopyAndIndexes)
{
    std::vector<TransitionSlot> ten(10);
    ten[3].effect = "Wipe";
    const std::vector<TransitionSlot> copy = overlayEditCopy(ten);
    // A short list is filled up to 16 entries, and index 8 is the first stinger. A list that is
    // already longer, such as 20, keeps its length.
    ASSERT_EQ(copy.size(), 16u);
    EXPECT_EQ(copy[3].effect, "Wipe");
    EXPECT_EQ(copy[12].effect, "Cut");  // a missing stinger entry takes the stinger default
    EXPECT_EQ(overlayEditCopy(std::vector<TransitionSlot>(20)).size(), 20u);
    // A requested index above the range is clamped to 15, and -1 means none was asked for, so the
    // remembered index in the second argument is used.
    EXPECT_EQ(overlayEntryIndex(20, 0), 15);
    EXPECT_EQ(overlayEntryIndex(-1, 3), 3);
    EXPECT_EQ(overlayEntryIndex(8, 3), 8);
    EXPECT_EQ(overlayEntryLabel(8), QStringLiteral("Stinger 1"));
    // An entry counts as changed when it differs from the default for its own index, so the
    // filled-in stinger 12 does not and the "Wipe" at 3 does.
    EXPECT_FALSE(overlayEntryChanged(copy[12], 12));
    EXPECT_TRUE(overlayEntryChanged(copy[3], 3));
}

TEST(OverlaySettings, DurationHint)
{
    struct Case {
        double duration;
        bool frames;
        double rate;
        const char* hint;
    };
    // The hint converts to the other unit: 1.5 s × 25 = 37.5, rounded to 38 frames, and 90 frames
    // / 50 = 1.80 s. A duration of 0 gives no hint.
    const Case cases[] = {{1500, false, 25, "\u2248 38 frames"}, {1500, false, 50, "\u2248 75 frames"},
                          {90, true, 50, "\u2248 1.80 s"},       {0, false, 25, ""}};
    for (const Case& c : cases) {
        TransitionSlot slot;
        slot.duration = c.duration;
        slot.durationFrames = c.frames;
        EXPECT_EQ(overlayDurationHint(slot, c.rate), QString::fromUtf8(c.hint)) << c.duration;
    }
}

TEST_F(ToolWindows, OverlaySettingsWritesOnOkOnly)
{
    // The stored list is shorter than the 16 entries being edited, so its size alone later tells
    // whether the window wrote its copy back.
    store.state.overlaySettings.resize(10);
    openOverlaySettings(*engine, 20);  // clamped to Stinger 8
    QWidget* window = overlaySettingsWindow();
    ASSERT_NE(window, nullptr);
    auto* number = window->findChild<QComboBox*>();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->currentIndex(), 15);
    number->setCurrentIndex(0);
    auto* pip = window->findChild<PipBox*>();
    ASSERT_NE(pip, nullptr);
    // Calls the callback that the window put on the box, as a drag would, with the position that a
    // drag of 144 px gives.
    pip->changed(PipBox::dragged(pip->position, 144, 0, 288, 162, false));
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Cancel")) {
            button->click();
            // Leaves the loop after the click, because the click closes the window that owns the
            // buttons in this list.
            break;
        }
    EXPECT_EQ(store.state.overlaySettings.size(), 10u);  // Cancel writes nothing
    // The closed window has to be really gone, so that the next open builds a new one with a new
    // copy of the stored entries.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(overlaySettingsWindow(), nullptr);

    openOverlaySettings(*engine, -1);  // the remembered entry
    window = overlaySettingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChild<QComboBox*>()->currentIndex(), 0);
    pip = window->findChild<PipBox*>();
    pip->changed(PipBox::dragged(pip->position, 144, 0, 288, 162, false));
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("OK")) {
            button->click();
            break;
        }
    ASSERT_EQ(store.state.overlaySettings.size(), 16u);
    // A drag of 144 px across 288 adds 1.0, so the entry started at 0.5. Had the cancelled drag
    // been kept, this would be 2.5.
    EXPECT_DOUBLE_EQ(store.state.overlaySettings[0].pip.panX, 1.5);
    EXPECT_EQ(store.state.overlaySettings[12].effect, "Cut");
}

TEST(PipBox, Geometry)
{
    Position start;
    start.zoom = 0.5;
    start.panX = 0.5;
    start.panY = -0.5;
    // Pan is counted in half widths and half heights, with up as positive: 72 / 144 = 0.5 added to
    // 0.5 gives 1.0, and 40.5 px upward, 40.5 / 81 = 0.5, added to -0.5 gives 0.
    Position moved = PipBox::dragged(start, 72, -40.5, 288, 162, false);
    EXPECT_DOUBLE_EQ(moved.panX, 1.0);
    EXPECT_DOUBLE_EQ(moved.panY, 0.0);
    EXPECT_DOUBLE_EQ(moved.zoom, 0.5);
    // With the last argument true the drag resizes about the centre, so the width grows by twice
    // the movement: 0.5 × 288 + 2 × 72 = 288 px, a zoom of 1.0. The 4 px minimum gives 4 / 288,
    // rounded to 0.014.
    EXPECT_DOUBLE_EQ(PipBox::dragged(start, 72, 0, 288, 162, true).zoom, 1.0);
    EXPECT_DOUBLE_EQ(PipBox::dragged(start, -1000, 0, 288, 162, true).zoom, 0.014);  // 4 px wide at least
    Position flat = start;
    // A horizontal factor of 0 makes the starting width 0, so the drag alone gives 2 × 144 = 288
    // px. Dividing by the factor itself would be a division by zero.
    flat.zoomX = 0;
    EXPECT_DOUBLE_EQ(PipBox::dragged(flat, 144, 0, 288, 162, true).zoom, 1.0);  // divides by 1
    EXPECT_DOUBLE_EQ(PipBox::dragged(start, 1000, 0, 288, 162, false).panX, 7.444);  // not limited
}

TEST(PipBox, OnlyLeftDragsOfAnEnabledBoxReport)
{
    PipBox box;
    int reports = 0;
    box.changed = [&](const Position&) { ++reports; };
    box.show();
    QTest::mousePress(&box, Qt::RightButton, {}, QPoint(100, 80));
    // The event is built by hand so that it states which button is held during the move.
    QMouseEvent rightMove(QEvent::MouseMove, QPointF(150, 80), QPointF(150, 80), Qt::NoButton, Qt::RightButton, {});
    QCoreApplication::sendEvent(&box, &rightMove);
    EXPECT_EQ(reports, 0);
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(100, 80));
    EXPECT_EQ(reports, 0);  // a press alone reports nothing
    QMouseEvent move(QEvent::MouseMove, QPointF(172, 80), QPointF(172, 80), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&box, &move);
    EXPECT_EQ(reports, 1);
    // From 100 to 172 is 72 px, which is a quarter of a 288 px box and so 0.5 in half widths.
    EXPECT_DOUBLE_EQ(box.position.panX, 0.5);
    box.setEnabled(false);
    // Sends the very same move again: a disabled widget ignores mouse events in Qt, so the count
    // stays at 1.
    QCoreApplication::sendEvent(&box, &move);
    EXPECT_EQ(reports, 1);
}

TEST_F(ToolWindows, TriggerRowsAndTheirSwitch)
{
    const std::string a = add("Colour", "Camera");
    const std::string b = add("Colour", "Other");
    store.patch(
        [&](ProductionState& state) {
            InputTrigger t;
            t.trigger = "OnTransitionIn";
            t.function = "Cut";
            t.input = "Other";
            t.duration = 0.5;
            t.delay = 1000000;
            // Two identical triggers on one input, so that only the index can tell them apart when
            // one is switched.
            state.inputs[0].triggers = {t, t};
            t.input = "nobody";
            state.inputs[1].triggers = {t};
        },
        true);
    const TriggerRows rows = triggerRows(store);
    // There is one row for each trigger, input by input. The keys and indexes run parallel to the
    // rows and lead from a row back to its trigger.
    ASSERT_EQ(rows.rows.size(), 3u);
    // A target that matches an input's title is shown with that input's number, while an unknown
    // one such as "nobody" stays as written. Numbers keep six significant digits, so 1000000
    // appears as 1e+06.
    const QStringList first{"", "1 Camera", "OnTransitionIn", "Cut", "2 Other", "0.5", "1e+06", "", "0"};
    EXPECT_EQ(rows.rows[0], first);
    EXPECT_EQ(rows.rows[2].at(4), QStringLiteral("nobody"));
    EXPECT_EQ(rows.keys[2], b);
    EXPECT_EQ(rows.indexes[1], 1);

    setTriggerEnabled(store, a, 1, false);
    EXPECT_TRUE(store.state.inputs[0].triggers[0].enabled);
    EXPECT_FALSE(store.state.inputs[0].triggers[1].enabled);
    EXPECT_TRUE(store.state.inputs[1].triggers[0].enabled);
    // A row can be older than the list it came from, so an index past the end, a negative one and
    // an unknown key must all change nothing.
    const ProductionState before = store.state;
    setTriggerEnabled(store, a, 2, false);   // the list got shorter
    setTriggerEnabled(store, a, -1, false);
    setTriggerEnabled(store, "gone", 0, false);
    EXPECT_EQ(store.state.inputs[0].triggers, before.inputs[0].triggers);
    EXPECT_EQ(store.state.inputs[1].triggers, before.inputs[1].triggers);
}

TEST(ShortcutsPanel, Columns)
{
    EXPECT_EQ(shortcutColumns(307), 1);
    // Two columns begin at exactly 308, and 146 px more, 454, hold three. Even a width of 0 gives
    // one column, so a layout that divides by the count stays valid.
    EXPECT_EQ(shortcutColumns(308), 2);
    EXPECT_EQ(shortcutColumns(454), 3);
    EXPECT_EQ(shortcutColumns(0), 1);
}

TEST_F(ToolWindows, ShortcutsPanelTilesForEnabledShortcutsOnly)
{
    Shortcut off;
    off.fn = "Cut";
    off.disabled = true;
    store.patchSettings([&](AppSettings& s) { s.shortcuts = {off}; });
    openShortcutsPanel(*engine);
    QWidget* window = shortcutsPanelWindow();
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->findChildren<ShortcutTile*>().isEmpty());
    bool label = false;
    for (QLabel* l : window->findChildren<QLabel*>())
        label = label || l->text() == QLatin1String("No shortcuts have been created. Click Edit to add Shortcuts.");
    EXPECT_TRUE(label);

    Shortcut unbound;
    unbound.fn = "NoSuchFunction";
    unbound.key = "None";
    // The open panel follows the settings by itself: the tile is there as soon as the patch
    // returns, without reopening or a turn of the event loop. Two shortcuts give one tile, since a
    // key of "None" does not hide an enabled one.
    store.patchSettings([&](AppSettings& s) { s.shortcuts = {off, unbound}; });
    const QList<ShortcutTile*> tiles = window->findChildren<ShortcutTile*>();
    ASSERT_EQ(tiles.size(), 1);
    const ProductionState before = store.state;
    QTest::mouseClick(tiles[0], Qt::LeftButton);  // an unknown function: a toast, nothing else
    EXPECT_EQ(store.state.inputs, before.inputs);
    EXPECT_EQ(tiles[0]->background(), QColor(QStringLiteral("#1A3C75")));
    store.patchSettings([](AppSettings&) {});  // unchanged shortcuts: the same tiles, repainted
    // The pointers are compared, not the contents: a rebuilt panel would hold a different tile
    // object.
    EXPECT_EQ(window->findChildren<ShortcutTile*>().value(0), tiles[0]);
}

}  // namespace
}  // namespace kvn

