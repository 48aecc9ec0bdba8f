// The monitor view on an engine of its own, drawing inline on OpenGL: the
// picture rectangle, the pixels it shows, view demand, clicks and the
// repaint divisor; and the compositor's monitor-view sizes.
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "engine/view_demand.h"
#include "model/input_source.h"
#include "model/store.h"
#include "render/monitor_views.h"
#include "render/render_plan.h"
#include "ui/monitor/monitor_view.h"
#include "ui/monitor/input_preview.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(MonitorViewRect, LetterboxesToTheProductionsAspect)
{
    struct Case {
        QSize widget;
        int width, height;
        bool keepAspect;
        QRect expected;
    };
    // The tighter side sets the scale, the other is cut down to a whole number, and half of the
    // space left over goes in front. In 400 x 400 a 16:9 picture is 225 high (400 * 1080 / 1920),
    // and (400 - 225) / 2 = 87.5 gives y = 87. In 1000 x 300 it is 533 wide and starts at x = 233.
    // With keepAspect off the picture is the whole widget.
    const Case cases[] = {
        {{400, 400}, 1920, 1080, true, {0, 87, 400, 225}},
        {{1000, 300}, 1920, 1080, true, {233, 0, 533, 300}},
        {{1000, 300}, 1920, 1080, false, {0, 0, 1000, 300}},
        {{400, 400}, 1920, 0, true, {0, 200, 400, 0}},  // height 0 counts as 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonitorView::pictureRect(c.widget, c.width, c.height, c.keepAspect), c.expected)
            << c.widget.width() << "x" << c.widget.height();
}

TEST(MonitorViewSize, FitsTheProductionEvenAndAtLeast16)
{
    // A width of 300 asks for a height of 168.75, which goes down to the even 168.
    EXPECT_EQ(MonitorViews::fitSize(1920, 1080, 300, 300), std::make_pair(300, 168));
    // The 16:9 fit in 10 x 10 would be about 10 x 5, so both sides are raised to 16 and the shape
    // is given up.
    EXPECT_EQ(MonitorViews::fitSize(1920, 1080, 10, 10), std::make_pair(16, 16));
    // A larger box does not enlarge the view beyond the production's own size.
    EXPECT_EQ(MonitorViews::fitSize(1920, 1080, 4000, 4000), std::make_pair(1920, 1080));
    // Kind, input key, the third member and the size all enter the key, so the same input at
    // another size gets a key of its own.
    EXPECT_EQ(MonitorViews::keyOf(ViewKind{ViewKind::Input, "k", 1}, 640, 360), "2|k|1|640x360");
}

// The render thread never draws over a texture a monitor may be sampling or
// the GPU may still be drawing: that showed monitors black under load.
TEST(MonitorViewRing, DrawsOnlyIntoSlotsNoMonitorCanBeShowing)
{
    using Ring = std::array<MonitorViews::SlotState, MonitorViews::kRingSize>;
    struct Case {
        const char* what;
        // A slot pairs the number of the frame drawn into it with whether that frame is finished;
        // number 0 marks a slot never drawn into.
        Ring ring;
        std::uint64_t handedOut;
        int expected;
    };
    // Two finished frames are off limits, the newest and the one handed out; of the other finished
    // slots the lowest number wins, and -1 means that none can be drawn into now. In the fourth
    // row 5 is the newest, 4 is handed out, 6 and 7 are in flight, so the slot holding 3 is taken,
    // index 3. In the fifth row 1 is the oldest but handed out, so the slot holding 2 is next.
    const Case cases[] = {
        {"an empty ring: the first slot", {}, 0, 0},
        {"the oldest finished one", {{{6, true}, {2, true}, {3, true}, {4, true}, {5, true}}}, 6, 1},
        {"not the newest finished nor the one handed out",
         {{{1, true}, {2, true}, {3, false}, {4, false}, {5, false}}},
         1,
         -1},
        {"in-flight slots are skipped",
         {{{5, true}, {6, false}, {7, false}, {3, true}, {4, true}}},
         4,
         3},
        {"the handed-out one is kept though newer ones finished",
         {{{1, true}, {2, true}, {3, true}, {4, true}, {5, true}}},
         1,
         1},
        {"a never-drawn slot is free", {{{1, true}, {2, false}, {3, false}, {0, true}, {0, true}}}, 1, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonitorViews::slotToDraw(c.ring, c.handedOut), c.expected) << c.what;
}

TEST(InputPreviewGeometry, FitsNinetyPercentOfTheAreaCentred)
{
    // 90 % of the area is 1728 x 936. The height is the tighter side: 936 * 16 / 9 = 1664 wide,
    // centred at (1920 - 1664) / 2 = 128 and (1040 - 936) / 2 = 52.
    EXPECT_EQ(InputPreview::geometryFor(QRect(0, 0, 1920, 1040), 1920, 1080), QRect(128, 52, 1664, 936));
    // An input without a size yet gets a square on the tighter side, 936 x 936, instead of a
    // division by its zero height.
    EXPECT_EQ(InputPreview::geometryFor(QRect(0, 0, 1920, 1040), 0, 0), QRect(492, 52, 936, 936));
}

// Gives a test its own store, engine and time line, so nothing carries over to the next one. The
// engine is built here but not started: tests that need frames call start() first, and frames()
// then stands in for passing time.
class MonitorViewTest : public ::testing::Test {
protected:
    MonitorViewTest()
    {
        store.settings.display.outputSize = "1920x1080";
        store.settings.display.frameRate = "NTSC 60p";
        auto simulated = std::make_unique<test::SimulatedFrameClock>();
        // The pointer has to be taken before the move on the next line, which gives the clock away
        // and leaves the unique_ptr empty.
        clock = simulated.get();
        engine = std::make_unique<Engine>(store, std::move(simulated));
    }
    ~MonitorViewTest() override
    {
        // Runs for tests that never called start() too. Views are locals of the test body, so they
        // are gone by now and do not outlive the engine they refer to.
        engine->shutdown();
    }
    // ASSERT_TRUE needs a function that returns void, so this check cannot move into the
    // constructor.
    void start()
    {
        std::string error;
        ASSERT_TRUE(engine->start(error)) << error;
    }
    // Time runs on from call to call, a sixtieth of a second for a tick. Events are handled after
    // the tick, so what it queued for the GUI thread, paints included, is delivered before the
    // next one.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            now += 1000.0 / 60;
            engine->tick(now);
            QApplication::processEvents();
        }
    }
    std::string addColour(const std::string& colour)
    {
        InputSource source;
        source.colour = colour;
        return engine->inputList().addInput("Colour", source, "Colour").key;
    }
    bool watched(const std::string& key)
    {
        // A fresh plan holds just what the views ask for at this moment. Output and preview demand
        // is not looked at, as inputViews lists input keys.
        RenderPlan plan;
        engine->views().addWatchedViews(plan);
        return std::find(plan.inputViews.begin(), plan.inputViews.end(), key) != plan.inputViews.end();
    }

    // Declared before the engine, so it is destroyed after it: the engine is constructed on this
    // store.
    Store store;
    test::SimulatedFrameClock* clock = nullptr;
    std::unique_ptr<Engine> engine;
    double now = 1000;
};

TEST_F(MonitorViewTest, ShowsTheViewRedExactlyInsideThePictureRectangle)
{
    start();
    const std::string key = addColour("#FF0000");
    engine->execute(makeFunctionCall("Cut", key));
    for (const QSize size : {QSize(400, 400), QSize(1000, 300)}) {
        MonitorView view(ViewKind{ViewKind::Output}, 1, *engine);
        view.resize(size);
        view.show();
        // Several rounds, because the picture comes from the render thread and may arrive some
        // frames late; repaint() paints at once and does not wait for the event loop.
        for (int i = 0; i < 8; ++i) {
            frames(1);
            view.repaint();
        }
        // RGB32 reads back with full alpha, so pixels can be compared with qRgb() values exactly.
        const QImage image = view.shownImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), size);
        const QRect r = view.viewRect();
        int wrong = 0;
        // Mismatches are summed into one number, which keeps a shifted picture from reporting
        // thousands of failures. A rectangle off by one row already shows as a whole row of wrong
        // pixels.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                wrong += image.pixel(x, y) != (r.contains(x, y) ? qRgb(255, 0, 0) : qRgb(0, 0, 0));
        EXPECT_EQ(wrong, 0) << "pixels off at " << size.width() << "x" << size.height();
    }
}

// A GUI thread held up for many frames (a slow paint elsewhere, a loaded
// machine) finds its monitor's view still there: it showed black before.
TEST_F(MonitorViewTest, KeepsTheInputViewThroughAHeldUpGuiThread)
{
    start();
    const std::string key = addColour("#FF0000");
    engine->execute(makeFunctionCall("Cut", key));
    MonitorView view(ViewKind{ViewKind::Input, key}, 1, *engine);
    view.resize(320, 180);
    view.show();
    // Red within a few tries; the render thread may lag behind the ticks.
    const auto turnsRed = [&](bool tick) {
        // With ticks this runs up to 60 frames. Without them it waits at least 10 ms a try and
        // lets events through, but asks the engine for no new frame.
        for (int i = 0; i < 60; ++i) {
            if (tick)
                frames(1);
            else
                QTest::qWait(10);
            view.repaint();
            if (view.shownImage().pixel(160, 90) == qRgb(255, 0, 0))
                return true;
        }
        return false;
    };
    // The view has to be there before the hold-up, or the second wait could not tell a dropped
    // view from one that never came.
    ASSERT_TRUE(turnsRed(true));
    // Three times the keep period, ticked directly: frames() would handle events between the ticks
    // and let the monitor paint, which is just what must not happen here.
    for (int i = 0; i < 3 * MonitorViews::kKeepFrames; ++i) {
        now += 1000.0 / 60;
        engine->tick(now);  // no paints meanwhile
    }
    // No frame is drawn from here: a dropped view would stay black.
    EXPECT_TRUE(turnsRed(false));
}

TEST_F(MonitorViewTest, KeepsTheBottomRowAtTheBottom)
{
    start();
    const std::string key = engine->inputList().addInput("ColourBars", InputSource{}, "Bars").key;
    engine->execute(makeFunctionCall("Cut", key));
    MonitorView view(ViewKind{ViewKind::Output}, 1, *engine);
    view.resize(480, 270);
    view.show();
    // The render thread may lag behind the ticks: wait for the bars to show
    // (the top left one is grey) before comparing the rows.
    QImage shown;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        view.repaint();
        shown = view.shownImage().convertToFormat(QImage::Format_RGB32);
        // At least eight frames run even if the bars show sooner, and at most 60 if they do not.
        if (i >= 7 && shown.pixel(30, 20) != qRgb(0, 0, 0))
            break;
    }
    // Read at the widget's own size, so the same point means the same place in both images.
    const QImage read = engine->devices()
                            .compositor()
                            ->readSmall(ViewKind{ViewKind::Output}, 480, 270)
                            .convertToFormat(QImage::Format_RGB32);
    // Points near all four corners: in a picture upside down, row 249 would land on row 20. The
    // three channel differences together may reach 24, which leaves room for scaling and rounding.
    for (const QPoint p : {QPoint(30, 20), QPoint(30, 250), QPoint(450, 20), QPoint(450, 250)}) {
        const QColor a = shown.pixelColor(p), b = read.pixelColor(p);
        EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 24)
            << p.x() << "," << p.y() << " shows " << a.name().toStdString() << ", read " << b.name().toStdString();
    }
}

TEST_F(MonitorViewTest, CountsAsAUserOnlyWhileShown)
{
    start();
    // No input has this key: demand follows the monitors shown, not the inputs that exist.
    const ViewKind input{ViewKind::Input, "cam"};
    MonitorView a(input, 2, *engine);
    MonitorView b(input, 2, *engine);
    EXPECT_FALSE(watched("cam"));
    a.show();
    b.show();
    a.hide();
    EXPECT_TRUE(watched("cam")) << "the other monitor still watches";
    b.hide();
    EXPECT_FALSE(watched("cam"));
    a.show();
    EXPECT_TRUE(watched("cam"));
    // Changing the view of a shown monitor moves its demand: the old key loses its last watcher,
    // the new one gains it.
    a.setView(ViewKind{ViewKind::Input, "other"});
    EXPECT_FALSE(watched("cam"));
    EXPECT_TRUE(watched("other"));
    b.setView(ViewKind{ViewKind::Input, "hidden"});
    EXPECT_FALSE(watched("hidden")) << "a hidden monitor only stores its view";
}

TEST_F(MonitorViewTest, ShowsNothingForARemovedInput)
{
    start();
    const std::string key = addColour("#00FF00");
    MonitorView view(ViewKind{ViewKind::Input, key}, 1, *engine);
    view.resize(160, 90);
    view.show();
    // The view still holds the key, which now names no input; it has to paint its plain background
    // and not fail.
    engine->inputList().removeInput(key);
    for (int i = 0; i < 4; ++i) {
        frames(1);
        view.repaint();
    }
    EXPECT_EQ(view.shownImage().pixel(80, 45), qRgb(0, 0, 0));
}

// Transparency shows two greys in 8-pixel cells from the picture's corner,
// the background colour stays outside the picture, the overlay goes on top.
TEST_F(MonitorViewTest, ShowsTransparencyOverACheckerboardAndTheOverlayOnTop)
{
    start();
    const std::string key = addColour("#00000000");
    MonitorView view(ViewKind{ViewKind::Input, key}, 1, *engine);
    view.checkerboard = true;
    view.background = QColor(1, 2, 3);
    view.resize(200, 90);  // 160 x 90 of picture, 20 px either side
    view.show();
    frames(6);
    const QImage shown = view.shownImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(5, 45), qRgb(1, 2, 3));
    // Cells count from the picture's corner at x = 20: 21 is in the first column and 29 in the
    // second, so the greys differ. One row of cells down, at y = 9, the second column has the
    // first grey again.
    EXPECT_EQ(shown.pixel(21, 1), qRgb(58, 61, 66));
    EXPECT_EQ(shown.pixel(29, 1), qRgb(44, 47, 51));
    EXPECT_EQ(shown.pixel(29, 9), qRgb(58, 61, 66));

    const std::string red = addColour("#FF0000");
    view.setView(ViewKind{ViewKind::Input, red});
    view.checkerboard = false;
    // The overlay is handed the picture rectangle, not the widget's: the blue covers x 20 to 29
    // and y 0 to 9, so (22, 2) is blue while (100, 45) keeps the input's red.
    view.overlay = [](QPainter& painter, const QRect& r) { painter.fillRect(r.x(), r.y(), 10, 10, Qt::blue); };
    frames(6);
    const QImage covered = view.shownImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(covered.pixel(100, 45), qRgb(255, 0, 0));
    EXPECT_EQ(covered.pixel(22, 2), qRgb(0, 0, 255));
}

TEST_F(MonitorViewTest, ClicksAreShortLeftPressReleases)
{
    MonitorView view(ViewKind{ViewKind::Preview}, 1, *engine);
    view.resize(200, 100);
    QSignalSpy clicked(&view, &MonitorView::clicked);
    QSignalSpy pressed(&view, &MonitorView::pressed);
    QSignalSpy right(&view, &MonitorView::rightClicked);
    const auto pressRelease = [&view](Qt::MouseButton button, QPoint from, QPoint to) {
        // Sent straight to the view, so the signals have been emitted when pressRelease returns.
        // The release names its button but has none held down, as a real one would.
        QMouseEvent press(QEvent::MouseButtonPress, from, view.mapToGlobal(from), button, button, {});
        QApplication::sendEvent(&view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, to, view.mapToGlobal(to), button, {}, {});
        QApplication::sendEvent(&view, &release);
    };
    // The distance is the sum of both axes, 3 + 2 = 5; the next one is 4 + 2 = 6 and no longer a
    // click.
    pressRelease(Qt::LeftButton, {10, 10}, {13, 12});  // 5 px apart
    EXPECT_EQ(clicked.count(), 1);
    pressRelease(Qt::LeftButton, {10, 10}, {14, 12});  // 6 px
    EXPECT_EQ(clicked.count(), 1);
    pressRelease(Qt::RightButton, {10, 10}, {10, 10});
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(right.count(), 1);
    // A press is reported for either button and however far the release is, so all three count.
    EXPECT_EQ(pressed.count(), 3);
}

TEST_F(MonitorViewTest, InputCardsRepaintAtMostFifteenTimesASecond)
{
    // Counts the paints the engine's frames bring.
    struct Counting : MonitorView {
        using MonitorView::MonitorView;
        int paints = 0;
        void paintEvent(QPaintEvent* event) override
        {
            ++paints;
            MonitorView::paintEvent(event);
        }
    };
    start();
    const std::string key = addColour("#00FF00");
    // The preview shows the changing input too: a standing preview is not
    // painted again.
    engine->execute(makeFunctionCall("PreviewInput", key));
    struct Case {
        ViewKind view;
        int divisor;
        int previewSkip;
        int every;
    };
    // 60 frames a second over 4 gives the fifteen. A previewSkip of 9 leaves nine frames out
    // between paints, so every tenth is painted and the slower rate wins. The preview monitor
    // ignores previewSkip and paints every frame.
    const Case cases[] = {
        {ViewKind{ViewKind::Input, key}, 2, 0, 4},
        {ViewKind{ViewKind::Input, key}, 2, 9, 10},
        {ViewKind{ViewKind::Preview}, 1, 9, 1},
    };
    for (const Case& c : cases) {
        store.settings.performance.previewSkip = c.previewSkip;
        Counting view(c.view, c.divisor, *engine);
        view.resize(64, 36);
        view.show();
        // Only an exposed view paints: on a loaded X server the window may
        // be mapped a while after show().
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // A picture that changes every frame: a still one is drawn once, then kept.
        const auto changing = [&](int n) {
            for (int i = 0; i < n; ++i) {
                // The two greens are one step apart: any change of the picture counts, however
                // small.
                engine->patchInput(key, [](InputState& in) {
                    in.source.colour = in.source.colour == "#00FF00" ? "#00FE00" : "#00FF00";
                });
                frames(1);
            }
        };
        changing(c.every * 3);  // the read-backs come
        view.frameCounter = 0;
        // Paints from showing the window and from the run-up do not count.
        view.paints = 0;
        changing(20);
        // 20 is a multiple of 4, 10 and 1, so the division is exact: 5, 2 and 20 paints.
        EXPECT_EQ(view.paints, 20 / c.every) << "divisor " << c.divisor << ", previewSkip " << c.previewSkip;
        frames(c.every * 3);  // the last changes' read-backs come
        // Read-backs of the last changes may still have painted during the frames above, so the
        // count starts again before the still stretch.
        view.paints = 0;
        frames(20);
        EXPECT_EQ(view.paints, 0) << "a still picture is not painted again";
    }
}

}  // namespace
}  // namespace kvn
