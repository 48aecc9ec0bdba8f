// The main window shell on an engine of its own (not started): bottom panel
// widths and their store, the monitor splitter's grip, the monitors' geometry,
// the T-bar and the transition menu.
#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "app/status_widgets.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/kit/layout_store.h"
#include "ui/main/input_list_widget.h"
#include "ui/main/main_window.h"
#include "ui/main/monitor_geometry.h"
#include "ui/main/monitor_splitter.h"
#include "ui/main/monitors_panel.h"
#include "ui/main/panel_width.h"
#include "ui/main/transition_controls.h"
#include "support/serve_events.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include <functional>

namespace kvn {
namespace {

// The width is built in steps: the stored width, else the mixer's wish, else the panel's default,
// then raised to the page's minimum and held between the column's 240 and what the input list's
// 220 leaves. A stored 5000 in 1200 gives 1200 - 220 = 980; in 450 only 230 would be left, so the
// column's 240 wins.
TEST(PanelWidth, StoredDefaultPreferredAndClamped)
{
    // pageMinimum comes last with a default of 0, so the rows that don't concern it can leave it
    // out.
    struct Case {
        int available;
        const char* panel;
        std::optional<int> stored;
        int preferred;
        int expected;
        int pageMinimum = 0;
    };
    const Case cases[] = {
        {1000, "Audio", std::nullopt, 300, 300},  // the mixer's wish
        {1000, "Audio", std::nullopt, 0, 320},    // the default
        {1000, "Audio", 260, 300, 260},           // stored, under the wish
        {1000, "Audio", std::nullopt, 900, 500},  // half the area at most without a stored width
        {1200, "Replay", 5000, 0, 980},           // what the input list leaves
        {2000, "Replay", std::nullopt, 0, 900},
        {2000, "List", std::nullopt, 0, 420},
        {2000, "Nope", std::nullopt, 0, 320},
        {450, "List", std::nullopt, 0, 240},  // below 460: the column's minimum
        {1000, "List", 5, 0, 240},
        // The page's rows win over the default and a stored width, not over the list.
        {1361, "Replay", std::nullopt, 0, 960, 960},
        {1361, "Replay", 500, 0, 960, 960},
        {1000, "Replay", std::nullopt, 0, 780, 960},
    };
    // With 1361 available, Replay's page asks for 960 and gets it, though that is more than half
    // the area. With 1000 available the list keeps its 220 and the page has to do with 780.
    for (const Case& c : cases) {
        PanelWidthInput in;
        in.available = c.available;
        in.panel = QString::fromLatin1(c.panel);
        in.stored = c.stored;
        in.mixerPreferred = c.preferred;
        in.pageMinimum = c.pageMinimum;
        EXPECT_EQ(bottomPanelWidth(in), c.expected) << c.panel << " " << c.available;
    }
    // The mixer's width has a key of its own, outside the "panelWidth/" group, so code that reads
    // or clears the group alone misses it.
    EXPECT_EQ(panelWidthKey("Audio"), "mixerWidth");
    EXPECT_EQ(panelWidthKey("List"), "panelWidth/List");
}

// Each test gets a store and an engine of its own, but the layout settings are shared between
// tests. They are cleared before and after, so that no width or panel choice leaks from one test
// into the next.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        // This comes before any window is built, as a window takes its bottom panel and splitter
        // sizes from these settings.
        layoutSettings().clear();
        store.state.inputs.clear();
        store.state.active.reset();
        store.state.preview.reset();
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
    }
    ~MainWindowTest() override { layoutSettings().clear(); }
    // Pane 1 of the splitter is the bottom column, pane 0 the input list. value() gives 0 when
    // there is no such pane, where an index would assert.
    int columnWidth(const MainWindow& window) { return window.panelSplitter->sizes().value(1); }

    Store store;
    // Members are destroyed in reverse order, so the engine goes before the store it was built
    // with. Keep this order.
    std::unique_ptr<Engine> engine;
};

TEST_F(MainWindowTest, PanelWidthsFollowTheStoreAndTheWindow)
{
    layoutSettings().setValue("panelWidth/Replay", 5000);
    MainWindow window(*engine, programContext());
    EXPECT_EQ(MainWindow::instance(), &window);
    window.show();
    window.bottomColumn->show();
    QTest::qWait(20);
    // The window's half-second refresh hides the column again when no panel
    // is chosen; a slow start (a sanitizer build) lets it run in the wait.
    window.bottomColumn->show();
    // sizes() counts only the panes, so the handle has to come off the width before the two can be
    // compared.
    const int available = window.panelSplitter->width() - window.panelSplitter->handleWidth();
    // 460 is the list's 220 and the column's 240 together. In a narrower window the column's
    // minimum would decide and the width expected for Replay would not hold.
    ASSERT_GT(available, 460);
    window.applyPanelWidth("Replay");
    EXPECT_EQ(window.bottomPanel, "Replay");
    EXPECT_EQ(columnWidth(window), available - 220);  // the stored 5000 leaves the list its minimum
    window.applyPanelWidth("List");
    EXPECT_EQ(columnWidth(window), 420);

    // Moving the splitter stores the column's width for the current panel.
    window.panelSplitter->setSizes({available - 300, 300});
    // setSizes() does not emit splitterMoved, so the test saves the width itself.
    window.savePanelWidth();
    EXPECT_EQ(layoutSettings().value("panelWidth/List").toInt(), 300);
    // The key is removed along with the panel's name, so that a write by the next call would show
    // up as the key coming back.
    window.bottomPanel.clear();
    layoutSettings().remove("panelWidth/List");
    window.savePanelWidth();  // no current panel: nothing written
    EXPECT_FALSE(layoutSettings().contains("panelWidth/List"));
}

// While the splitter has no width, applyPanelWidth() leaves bottomPanel alone and tries again from
// the event loop. The first window has a width by then, the second still has none and the request
// is dropped.
TEST_F(MainWindowTest, APanelAppliedBeforeLayoutWaitsForOneRetry)
{
    MainWindow window(*engine, programContext());
    window.panelSplitter->resize(0, 0);
    window.applyPanelWidth("List");
    EXPECT_EQ(window.bottomPanel, "");  // deferred
    // Shown before the loop runs, so that the retry finds a splitter that has been laid out.
    window.show();
    window.bottomColumn->show();
    QTest::qWait(20);
    EXPECT_EQ(window.bottomPanel, "List");
    EXPECT_EQ(columnWidth(window), 420);

    MainWindow hidden(*engine, programContext());
    // Starts from an empty name, so the check at the end fails if the retry sets the panel after
    // all.
    hidden.bottomPanel.clear();
    hidden.panelSplitter->resize(0, 0);
    hidden.applyPanelWidth("Replay");
    QApplication::processEvents();
    EXPECT_EQ(hidden.bottomPanel, "");  // still no width: dropped
}

TEST_F(MainWindowTest, BottomPanelChoiceAndLayoutAreRestored)
{
    // The window follows the store's change signal, which comes on a later
    // turn of the loop, and some of its answers take one turn more: each
    // step waits for what it looks for, however slow the turns.
    const auto served = [](const std::function<bool()>& done) { EXPECT_TRUE(test::serveUntil(done, 10000)); };
    // Waits until the store has announced a change. The spy is set up before touch(), or the
    // signal could be missed and the wait would run to its limit.
    const auto settled = [&] {
        QSignalSpy changed(&store, &Store::changed);
        store.touch();
        served([&] { return changed.count() > 0; });
    };
    // Kept outside the blocks, as the second window is compared with the height the first one
    // left.
    int monitorsHeight = 0;
    {
        MainWindow window(*engine, programContext());
        window.show();
        window.showBottomTab("Audio");
        served([&] { return window.bottomColumn->isVisible(); });
        EXPECT_TRUE(store.state.ui.audioMixerVisible);
        // Showing a panel changes the state but is no edit of the show, so it must not raise the
        // unsaved mark.
        EXPECT_FALSE(store.state.unsaved);
        window.showBottomTab("");
        served([&] { return !window.bottomColumn->isVisible(); });
        // Closing the panel keeps its name in the show's state; only the layout setting records
        // that none is open.
        EXPECT_EQ(store.state.ui.bottomTab, "Audio");
        EXPECT_EQ(layoutSettings().value("bottomPanel").toString(), "None");
        window.showBottomTab("Replay");
        window.monitorSplitter->setSizes({300, 400});
        settled();
        // setSizes() scales the sizes to the room there is, so the height is read back instead of
        // being taken as 300.
        monitorsHeight = window.monitorSplitter->sizes().value(0);
        // Emitted by hand because setSizes() sends no such signal, and the height has to reach the
        // settings for the next window.
        Q_EMIT window.monitorSplitter->splitterMoved(monitorsHeight, 1);
    }
    // With the flag cleared here, finding it set again below proves that the second window took
    // the choice from the layout settings and not from the state left by the first.
    store.patch([](ProductionState& show) { show.ui.replayVisible = false; }, false);
    {
        MainWindow window(*engine, programContext());
        window.show();
        settled();
        EXPECT_TRUE(store.state.ui.replayVisible);
        served([&] { return window.monitorSplitter->sizes().value(0) == monitorsHeight; });
        // A show without a Replay input has no Replay page; one with an
        // input shows it, and the page leaves with the last one.
        EXPECT_FALSE(window.bottomColumn->isVisible());
        // No tab is chosen again here: the restored choice was waiting for an input of this type,
        // and adding one is enough to open the column.
        store.patch([](ProductionState& show) {
            InputState replay;
            replay.key = "replay";
            replay.type = "Replay";
            show.inputs.push_back(replay);
        }, true);
        served([&] { return window.bottomColumn->isVisible(); });
        auto* line = window.bottomColumn->findChild<QWidget*>("panelLine");
        EXPECT_EQ(line->styleSheet(), "background:#8B0000;");
        store.patch([](ProductionState& show) { show.inputs.pop_back(); }, true);
        // The window takes the flag back itself, on a later turn than the patch, and the column
        // and the setting follow; hence the second wait.
        served([&] { return !store.state.ui.replayVisible; });
        settled();
        EXPECT_FALSE(window.bottomColumn->isVisible());
        EXPECT_EQ(layoutSettings().value("bottomPanel").toString(), "None");
    }
    // Garbage under "mainSplit" and an unknown panel pass without harm.
    layoutSettings().setValue("mainSplit", QByteArray("garbage"));
    // The unknown name is carried into bottomTab as it stands, but it sets neither panel's flag
    // and opens no column.
    layoutSettings().setValue("bottomPanel", "Nope");
    MainWindow window(*engine, programContext());
    window.show();
    settled();
    EXPECT_FALSE(store.state.ui.audioMixerVisible);
    EXPECT_FALSE(store.state.ui.replayVisible);
    EXPECT_EQ(store.state.ui.bottomTab, "Nope");
    EXPECT_FALSE(window.bottomColumn->isVisible());
}

TEST_F(MainWindowTest, TitleNamesThePresetAndTheUnsavedMark)
{
    MainWindow window(*engine, programContext());
    // Only the file name of the path goes into the title. The true passed to patch() marks the
    // show as unsaved, which adds the " *".
    store.patch([](ProductionState& show) { show.presetPath = "/tmp/shows/Morning.kavr"; }, true);
    window.updateTitle();
    EXPECT_EQ(window.windowTitle(), "Kavren - Morning.kavr *");
    // With neither a path nor a name the title falls back to the program's name alone, without a
    // dash.
    store.patch([](ProductionState& show) {
        show.presetPath.reset();
        show.presetName = "";
        show.unsaved = false;
    }, false);
    window.updateTitle();
    EXPECT_EQ(window.windowTitle(), "Kavren");
}

TEST_F(MainWindowTest, OnlyLocalFilesAreDropped)
{
    QMimeData data;
    data.setUrls({QUrl("https://example.com/a.png"), QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/b.mp4")});
    // Web addresses are left out and the local files keep their order.
    EXPECT_EQ(droppedFiles(&data), (QStringList{"/tmp/a.png", "/tmp/b.mp4"}));
    QMimeData web;
    web.setUrls({QUrl("https://example.com/a.png")});
    EXPECT_TRUE(droppedFiles(&web).isEmpty());
    MainWindow window(*engine, programContext());
    // The event holds only a pointer to the mime data, so the data has to live until the event has
    // been delivered.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(MainWindowTest, ModulesPlugInThroughTheContextItIsBuiltWith)
{
    // The registries and hooks are declared before the window, so they outlive it; the context
    // holds only pointers to them.
    StatusWidgetRegistry tiles;
    MainWindowExtensions extensions;
    MainWindowHooks hooks;
    ModuleContext context = programContext();
    context.statusWidgets = &tiles;
    context.mainWindowExtensions = &extensions;
    context.mainWindowHooks = &hooks;
    // A factory may return null, and the window has to be built without a tile for it.
    tiles.add({"none", [](QWidget*) { return static_cast<QWidget*>(nullptr); }});
    tiles.add({"tile", [](QWidget* line) { return new QLabel(QStringLiteral("tile"), line); }});
    std::vector<QMainWindow*> extended;
    extensions.add({"count", [&](QMainWindow* window) { extended.push_back(window); }});
    bool mayQuit = false;
    // The guard reads mayQuit by reference and it stays false, so close() is refused and the
    // window remains visible.
    hooks.install(kQuitGuard, [&] { return mayQuit; });

    MainWindow window(*engine, context);
    // The extension has already run, once, by the time the constructor returns.
    EXPECT_EQ(extended, std::vector<QMainWindow*>{&window});
    const QList<QLabel*> labels = window.statusLine->findChildren<QLabel*>();
    EXPECT_EQ(std::count_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "tile"; }), 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.close();
    EXPECT_TRUE(window.isVisible()) << "the guard kept it open";
}

// Of the 903 px, 3 are the handle, leaving 900. A remembered 420 fits and is used; 700 is cut to
// 900 - 300 = 600 for the lower part's minimum; 0 means nothing remembered and gives 500.
TEST(MonitorSplitterTest, MonitorsComeBackAtTheRememberedHeight)
{
    struct Case {
        int remembered;
        int expected;
    };
    // 900 px of panes; the lower part needs 300 px.
    for (const Case c : {Case{420, 420}, Case{700, 600}, Case{0, 500}}) {
        MonitorSplitter splitter;
        // addWidget() makes the splitter the parent of both panes, so they are deleted with it at
        // the end of each round.
        auto* top = new QWidget;
        auto* bottom = new QWidget;
        bottom->setMinimumHeight(300);
        splitter.addWidget(top);
        splitter.addWidget(bottom);
        splitter.setHandleWidth(3);
        splitter.resize(400, 903);
        splitter.show();
        QApplication::processEvents();
        splitter.setSizes({0, 900});
        splitter.monitorHeight = c.remembered;
        // Setting the sizes in code sends no signal, so the handle has to be told. It then grows
        // from 3 to 12 px and gets a tool tip, leaving something to grab while the monitors are
        // hidden.
        splitter.updateHandle();
        EXPECT_TRUE(splitter.monitorsHidden());
        EXPECT_EQ(splitter.handleWidth(), 12);
        EXPECT_FALSE(splitter.handle(1)->toolTip().isEmpty());
        QSignalSpy moved(&splitter, &QSplitter::splitterMoved);
        splitter.showMonitors();
        const QList<int> sizes = splitter.sizes();
        EXPECT_EQ(sizes[0], c.expected) << c.remembered;  // 900 * 5 / 9 when nothing is remembered
        // The sum is 900 only if the handle is back at 3 px; at 12 the panes would share 891.
        EXPECT_EQ(sizes[0] + sizes[1], 900);
        EXPECT_EQ(splitter.handleWidth(), 3);
        // The one splitterMoved lets whoever stores the layout on that signal learn of the new
        // height.
        EXPECT_EQ(moved.count(), 1);
        EXPECT_TRUE(splitter.handle(1)->toolTip().isEmpty());
        splitter.showMonitors();  // shown: nothing
        EXPECT_EQ(moved.count(), 1);
    }
}

// Each monitor is the picture, p high, plus 45 px, and starts 3 px from the top. Its width is the
// smaller of what the panel's height and the panel's width allow.
TEST(MonitorGeometryTest, PlacesTheColumns)
{
    MonitorGeometryInput in;
    in.panel = QSize(1280, 420);
    in.production = QSize(1920, 1080);
    in.centre = CentrePlace::Between;
    MonitorGeometry g = monitorGeometry(in);
    // w = min((420 - 51) * 16/9 = 656, (1280 - 192) / 2 = 544) = 544; p = 306.
    EXPECT_EQ(g.preview, QRect(8, 3, 544, 351));
    // The 192 px taken from the width are the centre's 120, a gap of 28 on each side and 8 at both
    // edges: 8 + 544 + 28 = 580, and 580 + 120 + 28 = 728.
    EXPECT_EQ(g.centre, QRect(580, 3, 120, 414));
    EXPECT_EQ(g.output, QRect(728, 3, 544, 351));

    in.centre = CentrePlace::Hidden;
    g = monitorGeometry(in);
    // w = min(656, (1280 - 76) * 0.5 = 602) = 602; p = 339; x0 = (1280 - 1228) / 2 = 26.
    EXPECT_EQ(g.preview, QRect(26, 3, 602, 384));
    EXPECT_EQ(g.output, QRect(652, 3, 602, 384));
    // The centre still gets its rectangle when hidden, so an empty rectangle can't be used to tell
    // that it is.
    EXPECT_EQ(g.centre, QRect(580, 3, 120, 414));
    in.masterMeter = false;  // each monitor may grow by up to 22 px
    EXPECT_EQ(monitorGeometry(in).preview.width(), 624);
    // Put back, as the widths expected below count on the meter's room.
    in.masterMeter = true;

    in.centre = CentrePlace::Bottom;
    in.centreHint = QSize(700, 32);
    in.position = "Bottom Centre";
    g = monitorGeometry(in);
    // w = min((420 - 32 - 55) * 16/9 = 592, 602) = 592; p = 333.
    EXPECT_EQ(g.preview, QRect(36, 3, 592, 378));
    // Two monitors of 592 and the gap of 24 make 1208, so they start at (1280 - 1208) / 2 = 36.
    // The centre lies 4 px under them, at 3 + 378 + 4 = 385, and is centred in the panel: (1280 -
    // 700) / 2 = 290.
    EXPECT_EQ(g.centre, QRect(290, 385, 700, 32));
    in.position = "Bottom Left";
    EXPECT_EQ(monitorGeometry(in).centre.x(), 36);
    in.position = "Bottom Right";
    // Bottom Right lines the centre's right edge up with that of the output monitor, not with the
    // panel's edge.
    EXPECT_EQ(monitorGeometry(in).centre.x(), 36 + 2 * 592 + 24 - 700);
    in.centreHint = QSize(1400, 32);  // wider than the panel: limited to it less 8 px
    in.position = "Bottom";
    EXPECT_EQ(monitorGeometry(in).centre, QRect(4, 385, 1272, 32));

    // Never narrower than 160; a production height below 2 counts as 1.
    in.centre = CentrePlace::Between;
    in.panel = QSize(300, 100);
    EXPECT_EQ(monitorGeometry(in).preview.width(), 160);
    in.production = QSize(2, 0);
    in.panel = QSize(1280, 420);
    // 2 by 0 counts as 2 by 1. The height would allow 369 * 2 = 738, so the width's 544 decides
    // and the picture is 272 high.
    EXPECT_EQ(monitorGeometry(in).preview, QRect(8, 3, 544, 272 + 45));

    // Both meters are as high as the picture, 145 - 45 = 100, and start 19 px below the monitor's
    // top. They differ only in the gap to its right edge, 6 px against 5.
    EXPECT_EQ(centreMeterRect(QRect(10, 3, 100, 145)), QRect(116, 22, 11, 100));
    EXPECT_EQ(masterMeterRect(QRect(10, 3, 100, 145)), QRect(115, 22, 11, 100));
    // Two monitors of the least width, 160, are 90 high with a 16:9 picture: 90 + 51 = 141. A
    // centre at the bottom adds its own 32 and a gap of 4, making 177.
    EXPECT_EQ(monitorsMinimumSize(CentrePlace::Hidden, 0, {}), QSize(352, 141));
    EXPECT_EQ(monitorsMinimumSize(CentrePlace::Between, 100, {}), QSize(512, 250));
    EXPECT_EQ(monitorsMinimumSize(CentrePlace::Between, 400, {}), QSize(512, 406));
    EXPECT_EQ(monitorsMinimumSize(CentrePlace::Bottom, 0, QSize(300, 32)), QSize(352, 177));
}

TEST_F(MainWindowTest, MonitorsPanelFollowsTheShow)
{
    MonitorsPanel panel(nullptr, *engine, programContext());
    const std::string key =
        engine->inputList()
            .addInput("Colour", InputSource{}, "<i>Cam</i>", [](InputState& input) { input.number = 1; })
            .key;
    store.patch([&](ProductionState& show) {
        show.preview = key;
        show.active.reset();
        show.ui.basic = true;
        show.fadeToBlack = true;
        show.transitions[2].effect = "Wipe";
    }, false);
    panel.refresh();
    EXPECT_EQ(panel.previewHeader->titleLabel->text(), "<i>Cam</i>");
    // A name is whatever the operator typed. QLabel guesses the format by default and would show
    // this one as italic text without its tags.
    EXPECT_EQ(panel.previewHeader->titleLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel.previewHeader->numberLabel->text(), "1");
    EXPECT_EQ(panel.outputHeader->numberLabel->text(), "");
    // isHidden() is asked because the panel itself is never shown, and isVisible() would be false
    // for every button.
    EXPECT_TRUE(panel.cutButton->isHidden());
    EXPECT_TRUE(panel.tbar->isHidden());
    EXPECT_FALSE(panel.quickPlayButton->isHidden());
    EXPECT_TRUE(panel.ftbButton->live);
    EXPECT_EQ(panel.transitionButtons[2]->mainButton()->text(), "Wipe");
    store.patch([](ProductionState& show) { show.ui.basic = false; }, false);
    store.patchSettings([](AppSettings& s) { s.options.transitionDisplay.transitions24 = false; });
    EXPECT_FALSE(panel.transitionButtons[0]->isHidden());
    EXPECT_TRUE(panel.transitionButtons[1]->isHidden());
    EXPECT_FALSE(panel.cutButton->isHidden());
}

TEST(TBarTest, MapsThePointerWithinItsEnds)
{
    // The travel leaves 12 px free at each end: (62 - 12) / (124 - 24) = 0.5. Results are held
    // within 0 and 1, and the divisor never drops below 1, so a bar narrower than its margins does
    // not divide by zero or a negative number.
    EXPECT_DOUBLE_EQ(TBar::positionAt(12, 124), 0.0);
    EXPECT_DOUBLE_EQ(TBar::positionAt(62, 124), 0.5);
    EXPECT_DOUBLE_EQ(TBar::positionAt(500, 124), 1.0);
    EXPECT_DOUBLE_EQ(TBar::positionAt(-40, 124), 0.0);
    EXPECT_DOUBLE_EQ(TBar::positionAt(13, 20), 1.0);  // 20 px wide: divisor 1
    EXPECT_DOUBLE_EQ(TBar::positionAt(12, 20), 0.0);

    TBar bar;
    bar.resize(124, 30);
    QSignalSpy moved(&bar, &TBar::moved);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(62, 15), QPointF(62, 15), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(900, 15), QPointF(900, 15), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(900, 15), QPointF(900, 15), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // At x = 30 this would give 0.18 if the drag were still alive after reaching its end.
    QMouseEvent back(QEvent::MouseMove, QPointF(30, 15), QPointF(30, 15), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&bar, &press);
    QApplication::sendEvent(&bar, &move);
    // The end completed the transition: further moves of this drag do nothing
    // (each would start and complete another one).
    QApplication::sendEvent(&bar, &move);
    QApplication::sendEvent(&bar, &back);
    QApplication::sendEvent(&bar, &release);
    QApplication::sendEvent(&bar, &move);  // not pressed: ignored
    // The press gives 0.5 and the first move 1.0; the four events after them add nothing.
    ASSERT_EQ(moved.count(), 2);
    EXPECT_DOUBLE_EQ(moved[0][0].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(moved[1][0].toDouble(), 1.0);
    QApplication::sendEvent(&bar, &press);  // a new drag moves again
    EXPECT_EQ(moved.count(), 3);
    bar.setPosition(0.25);
    // If setPosition() signalled, following the show's own transition would be taken for the
    // operator moving the bar.
    EXPECT_EQ(moved.count(), 3);  // set from the show: no signal
    EXPECT_DOUBLE_EQ(bar.position, 0.25);
}

TEST(TransitionMenuTest, EffectsStingersAndDuration)
{
    std::vector<std::string> effects;
    std::vector<double> durations;
    Store store;
    // The menu is returned without a parent, so the caller owns it and the pointer deletes it with
    // its entries.
    std::unique_ptr<QMenu> menu(transitionMenu(
        store, "Stinger3", 750, [&](const std::string& e) { effects.push_back(e); },
        [&](double d) { durations.push_back(d); }, true));
    QStringList checked;
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        if (action->isChecked())
            checked << action->text();
    }
    EXPECT_EQ(texts.front(), "Fade");
    EXPECT_FALSE(texts.contains("Cut"));
    EXPECT_TRUE(texts.contains("Stinger 8"));
    EXPECT_TRUE(texts.contains("Duration Milliseconds"));
    // The current effect is given as "Stinger3" but its entry reads "Stinger 3"; the check has to
    // match across the two forms.
    EXPECT_EQ(checked, (QStringList{"Stinger 3", "Merge: inputs that stay over the ones that go"}));
    for (QAction* action : menu->actions())
        if (action->text() == "Wipe" || action->text() == "Stinger 5")
            action->trigger();
    // The callback gets the effect's stored form, without the space of the entry's text.
    EXPECT_EQ(effects, (std::vector<std::string>{"Wipe", "Stinger5"}));

    auto* field = menu->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "750");
    for (const char* text : {"-5", "1.5", "abc", "0", "99999999999", "1200"}) {
        field->setText(QString::fromLatin1(text));
        // setText() does not emit editingFinished, so the end of typing is signalled by hand for
        // each text.
        Q_EMIT field->editingFinished();
    }
    // Only whole numbers from 0 up that fit the range are passed on; the rest never reach the
    // callback. 0 is a valid duration, and the refused texts do not stop the 1200 after them.
    EXPECT_EQ(durations, (std::vector<double>{0, 1200}));
}

}  // namespace
}  // namespace kvn
