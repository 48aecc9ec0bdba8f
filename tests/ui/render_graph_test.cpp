// The Render Graph window on fed frames: the axis, lanes, bars and hover box
// of its graph, pausing, and the "rendergraph" module's registrations.
#include "app/http_routes.h"
#include "app/input_pages.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/test_hooks.h"
#include "app/window_getters.h"
#include "app/window_list.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/json.h"
#include "support/own_registries.h"
#include "ui/rendergraph/graph_view.h"
#include "ui/rendergraph/render_graph_window.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {

// Checks the graph by arithmetic and by counting pixels: frames with known times go into a
// GraphView, the view is drawn into an image, and narrow strips are searched for each mark's
// colour. The first tests build a bare GraphView and hand it frames through setFrames. Those on
// the FedFrames fixture open the real window instead, which pulls its frames through the replaced
// renderGraphSource(). Both share the fixed instant kGraphNow as "now", so a frame's x position
// doesn't depend on when the test runs.
void kvn_module_init_rendergraph(const ModuleContext& context);

namespace {

constexpr std::int64_t kOneMs = 1'000'000;
// 100 s in nanoseconds, far enough from zero that ten seconds of history before it still has
// positive times.
constexpr std::int64_t kGraphNow = 100'000 * kOneMs;
constexpr float kGraphBudget2997 = 1000.0f / 29.97f;

// `count` frames `everyMs` apart up to now, each taking `renderMs`.
std::vector<FrameSample> fedFrames(int count, double everyMs, float renderMs, float budget = kGraphBudget2997,
                                std::uint8_t flags = 0)
{
    std::vector<FrameSample> out;
    for (int i = count - 1; i >= 0; --i) {
        FrameSample f;
        // The newest frame lies 5 ms before now and the oldest comes first. With 300 frames 33.37
        // ms apart the oldest is 299 * 33.37 + 5 = 9982.6 ms old, just inside a ten-second window,
        // so a larger count or spacing would push frames out of it.
        f.t = kGraphNow - std::int64_t(i * everyMs * kOneMs) - 5 * kOneMs;
        // Numbers start at 1 while indices start at 0, so the frame at index 150 is number 151.
        f.n = count - i;
        f.render = renderMs;
        f.budget = budget;
        f.flags = flags;
        out.push_back(f);
    }
    return out;
}

// Compares channel by channel and ignores alpha. The tolerance must stay below the distance
// between the colours the tests tell apart: the flywheel and budget-line oranges differ by only 15
// in red and 16 in blue.
bool near(QRgb got, QRgb want, int tolerance = 6)
{
    return std::abs(qRed(got) - qRed(want)) <= tolerance && std::abs(qGreen(got) - qGreen(want)) <= tolerance &&
           std::abs(qBlue(got) - qBlue(want)) <= tolerance;
}

// How many pixels of `rect` are near `colour`.
int pixelsOf(const QImage& image, const QRect& rect, QRgb colour)
{
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=. A rect of
    // width 1 counts a single column.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += near(image.pixel(x, y), colour) ? 1 : 0;
    return n;
}

// grab() draws the widget without it being shown. Pixel positions equal widget coordinates only at
// a device pixel ratio of 1, which the strips computed from plotRect() and laneRect() rely on.
QImage paint(GraphView& view) { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

void moveMouse(QWidget& widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

void press(QWidget& widget, QPoint at)
{
    // Only the press is sent, with no release after it, so whatever reacts to these clicks has to
    // do so on the press itself.
    QMouseEvent down(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &down);
}

// The window's frames come from here: a fed list on a fixed clock.
class FedFrames : public ::testing::Test {
protected:
    // The source in place is copied before the body replaces it, so the destructor can put it back
    // for later tests.
    FedFrames() : saved_(renderGraphSource())
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        QApplication::setFont(font);
        renderGraphSource() = RenderGraphSource{
            .framesSince =
                [this](std::int64_t cutoff) {
                    ++reads;
                    std::vector<FrameSample> out;
                    // Filters `fed` anew on each call, so assigning a new list in a test shows up
                    // at the next refresh. The result is a copy, and a frame exactly at the cutoff
                    // is kept.
                    for (const FrameSample& f : fed)
                        if (f.t >= cutoff)
                            out.push_back(f);
                    return out;
                },
            .frameRate = [] { return 29.97; },
            .nowNs = [] { return kGraphNow; },
        };
    }
    ~FedFrames() override
    {
        // The window goes first: the installed lambdas capture this fixture, and a window left
        // open would outlive it. It is deleted outright because closing alone only schedules the
        // deletion.
        if (QWidget* window = renderGraphWindow())
            delete window;
        renderGraphSource() = saved_;
    }

    std::vector<FrameSample> fed;
    // Counts calls to framesSince, which lets a test prove that a refresh never reached the
    // source.
    int reads = 0;

private:
    RenderGraphSource saved_;
};

}  // namespace

TEST(RenderGraphAxis, NiceStepsAndTheAxisTopForTheScale)
{
    // The steps round up along 1, 2, 2.5, 5 and 10 times a power of ten: 26.7 is past 25 and so
    // becomes 50. The last two inputs are a sixth of 83.4 and of 160, the axis heights in the
    // first two cases of the table below.
    for (const auto& [x, step] : std::vector<std::pair<double, double>>{
             {0.0005, 0.001}, {1, 1}, {1.2, 2}, {2.4, 2.5}, {4, 5}, {7, 10}, {13.9, 20}, {26.7, 50}})
        EXPECT_DOUBLE_EQ(niceStep(x), step) << x;

    struct Case {
        std::vector<FrameSample> frames;
        // 0 fits the axis to the budget and the longest frame; 2 and 4 fix it at that many
        // budgets.
        int scale;
        double top;
    };
    // The top is the wanted height rounded up to a whole step. For the 200 ms frames, 1.08 * 200 =
    // 216 exceeds 2.5 budgets, and in steps of 50 it becomes 250.
    const Case cases[] = {
        {fedFrames(300, 33.37, 5), 0, 100},                  // 2.5 budgets of 33.37 ms: 83.4, steps of 20
        {fedFrames(250, 40, 5, 40), 4, 200},                 // 160 ms, steps of 50
        {{}, 0, 100},                                     // the engine's 29.97 fps without frames
        {fedFrames(10, 33.37, 200), 0, 250},                 // raised to 1.08 x the longest frame: 216
        {fedFrames(10, 33.37, 200), 2, 80},                  // a fixed scale ignores it: 66.7 in steps of 20
    };
    for (const Case& c : cases) {
        GraphView view;
        view.resize(900, 400);
        view.setScale(c.scale);
        view.setFrames(c.frames, kGraphNow, 0);
        EXPECT_DOUBLE_EQ(view.axisTop(), c.top) << c.frames.size() << " frames, scale " << c.scale;
    }
}

TEST(RenderGraphView, BarsStackByKindAndLanesMarkTheFrames)
{
    GraphView view;
    view.resize(1078, 400);  // a plot of 990 px: 99 px a second
    // The spacing given here doesn't matter, as the three times are set by hand below. What counts
    // is the 40 ms budget: four of them make 160 ms, so the axis ends at 200 and a 20 ms bar takes
    // a tenth of the plot's height.
    std::vector<FrameSample> f = fedFrames(3, 500, 20, 40);
    f[0].t = kGraphNow - 2000 * kOneMs;
    f[0].hooks = 10;              // render then outputs, stacked
    f[1].t = kGraphNow - 1500 * kOneMs;   // late: 500 ms after the one before
    f[1].flags = FrameFlywheel;   // orange bar and a flywheel mark
    f[1].dropped = 2;             // a dropped mark
    f[2].t = kGraphNow - 800 * kOneMs;    // late: 700 ms after the one before
    f[2].render = 500;            // beyond the axis: an overflow marker
    view.setScale(4);
    view.setFrames(f, kGraphNow, 0);
    const QImage image = paint(view);
    const auto column = [&](const FrameSample& frame) {
        // One pixel right of the floored position lies inside the bar, clear of a left edge that
        // may be only partly covered.
        const int x = int(std::floor(view.xOf(frame.t))) + 1;
        return QRect(x, view.plotRect().top(), 1, view.plotRect().height());
    };
    const QRgb render = qRgb(0x3D, 0x9B, 0xE9), hooks = qRgb(0xA0, 0x70, 0xE0), flywheel = qRgb(0xF0, 0xA0, 0x30),
               red = qRgb(0xE5, 0x48, 0x4D), dropped = qRgb(0xE0, 0x40, 0xC0);
    const double pxPerMs = view.plotRect().height() / view.axisTop();
    // Finding both full heights proves the stacking: outputs drawn from the baseline would cover
    // 10 of the render bar's 20 ms.
    EXPECT_NEAR(pixelsOf(image, column(f[0]), render), 20 * pxPerMs, 1.5);
    EXPECT_NEAR(pixelsOf(image, column(f[0]), hooks), 10 * pxPerMs, 1.5);
    EXPECT_NEAR(pixelsOf(image, column(f[1]), flywheel), 20 * pxPerMs, 1.5);
    EXPECT_EQ(pixelsOf(image, column(f[1]), render), 0);
    EXPECT_GT(pixelsOf(image, QRect(int(view.xOf(f[2].t)) - 3, view.plotRect().top(), 8, 7), red), 10)
        << "the overflow marker";
    // A mark fills 8 rows starting 2 px below the lane's top, so a full hit counts exactly 8.
    const auto laneAt = [&](int lane, const FrameSample& frame) {
        return QRect(int(std::floor(view.xOf(frame.t))), view.laneRect(lane).top() + 2, 1, 8);
    };
    EXPECT_EQ(pixelsOf(image, laneAt(0, f[1]), flywheel), 8);
    EXPECT_EQ(pixelsOf(image, laneAt(0, f[0]), flywheel), 0);
    EXPECT_EQ(pixelsOf(image, laneAt(2, f[1]), dropped), 8);
    // The late mark runs from where the frame was due to where it came.
    const int due = int(std::floor(view.xOf(f[1].t + 40 * kOneMs)));
    // Due at 1460 ms before now and come at 800, the mark spans 660 ms, about 65 px at 99 px a
    // second.
    const int came = int(std::floor(view.xOf(f[2].t)));
    EXPECT_EQ(pixelsOf(image, QRect(due, view.laneRect(1).top() + 2, came - due, 1), red), came - due);
    // The mark for this frame's own lateness ends just before its column, and the next one starts
    // 40 ms after it, so the column between them stays free of red.
    EXPECT_EQ(pixelsOf(image, laneAt(1, f[1]), red), 0);
}

TEST(RenderGraphView, GenlockAddsTheNoPictureLane)
{
    GraphView view;
    view.resize(800, 360);
    view.setFrames(fedFrames(30, 33.37, 5), kGraphNow, 0);
    // The height without genlock is the reference: the extra lane's 14 px must come out of the
    // plot.
    const int plain = view.plotRect().height();
    auto genlocked = fedFrames(30, 33.37, 5, kGraphBudget2997, FrameGenlockActive);
    genlocked[10].flags |= FrameGenlockNoPicture;
    view.setFrames(genlocked, kGraphNow, 0);
    EXPECT_EQ(view.plotRect().height(), plain - 14);
    EXPECT_EQ(view.laneRect(3).top(), view.laneRect(2).top() + 14);
    const QImage image = paint(view);
    const QRect lane = view.laneRect(3);
    EXPECT_EQ(pixelsOf(image, QRect(int(std::floor(view.xOf(genlocked[10].t))), lane.top() + 2, 1, 8),
                       qRgb(0xE8, 0xD4, 0x4D)),
              8);
    // The 30 frames cover less than one of the ten seconds and sit at the right, so the lane's
    // left end shows bare background.
    EXPECT_GT(pixelsOf(image, QRect(lane.left() + 2, lane.top() + 2, 20, 8), qRgb(0x15, 0x1B, 0x21)), 100);
}

TEST(RenderGraphView, HoverNamesTheNearestFrameAndItsBoxStaysInside)
{
    GraphView view;
    // QApplication doesn't deliver a move without a pressed button to a widget that isn't tracking
    // the mouse, so the hover would never start.
    view.setMouseTracking(true);  // as the window has it
    view.resize(700, 320);
    auto f = fedFrames(300, 33.37, 5);
    for (int i = 0; i < 150; ++i)
        f[std::size_t(i)].t -= 100 * kOneMs;  // frame 150 comes 100 ms late
    f[150].planAge = 2.5f;
    view.setFrames(f, kGraphNow, 0);
    const QRect plot = view.plotRect();
    // Points near the corners are where a box placed beside the pointer would spill over the
    // view's edge.
    for (const QPoint at : {QPoint(plot.right(), view.height() - 3), QPoint(plot.left(), 3),
                            QPoint(plot.right() + 2, 3), QPoint(plot.left() + 1, view.height() - 1)}) {
        moveMouse(view, at);
        ASSERT_GE(view.hoverIndex(), 0) << at.x() << "," << at.y();
        paint(view);
        EXPECT_TRUE(view.rect().contains(view.hoverBox())) << at.x() << "," << at.y();
    }
    // This is plot.right() + 4, since right() is left() + width() - 1; the points at right() + 2
    // above still count as on the plot.
    moveMouse(view, QPoint(plot.left() + plot.width() + 3, 100));
    EXPECT_EQ(view.hoverIndex(), -1) << "beyond 2 px right of the plot";

    const int at = int(std::lround(view.xOf(f[150].t)));
    moveMouse(view, QPoint(at, 100));
    EXPECT_EQ(view.hoverIndex(), 150);
    const QStringList lines = view.property("hoverText").toString().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Frame 151  ·  "))) << lines[0].toStdString();
    // The shift makes the gap 33.37 + 100 = 133.37 ms. That is four budgets of 33.37 ms, so three
    // frames are missing between the two.
    EXPECT_EQ(lines[2], QStringLiteral("Interval 133.37 ms after frame 150 — LATE: 3 frames missing"));
    EXPECT_EQ(lines[3], QStringLiteral("Planned by the GUI thread 2.5 ms before"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(view.hoverIndex(), -1);
    EXPECT_EQ(view.property("hoverText").toString(), QString());
}

TEST_F(FedFrames, WithoutFramesTheWindowSaysSo)
{
    openRenderGraph();
    QWidget* window = renderGraphWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Render Graph"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("renderGraphSummary"))->text(),
              QStringLiteral("No frames in the last 10 seconds"));
    auto* view = window->findChild<GraphView*>(QStringLiteral("renderGraphView"));
    const QImage image = paint(*view);
    EXPECT_GT(pixelsOf(image, view->plotRect().adjusted(100, 20, -100, -20), qRgb(0x8E, 0x96, 0x9E)), 50)
        << "\"No frames rendered in the last 10 seconds\" in the plot";
    // With no frame to take a budget from, the line comes from the source's rate: 1000 / 29.97 =
    // 33.37 ms. The strip is 3 px high to allow for rounding.
    EXPECT_GT(pixelsOf(image, QRect(view->plotRect().left(), int(view->yOf(33.37)) - 1, view->plotRect().width(), 3),
                       qRgb(0xFF, 0x9C, 0x40)),
              100)
        << "the budget line of the engine's frame rate";
}

TEST_F(FedFrames, ClickingPausesAndClickingAgainResumesAtOnce)
{
    fed = fedFrames(300, 33.37, 5);
    openRenderGraph();
    QWidget* window = renderGraphWindow();
    auto* view = window->findChild<GraphView*>(QStringLiteral("renderGraphView"));
    auto* summary = window->findChild<QLabel*>(QStringLiteral("renderGraphSummary"));
    QPushButton* pause = nullptr;
    // Found by its caption while that still says "Pause"; the pointer stays good when the text
    // changes to "Resume".
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Pause"))
            pause = b;
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(summary->text().startsWith(QStringLiteral("<b>300 frames</b>"))) << summary->text().toStdString();
    EXPECT_EQ(view->frames().size(), 300u);

    press(*view, QPoint(200, 100));
    EXPECT_EQ(pause->text(), QStringLiteral("Resume"));
    fed = fedFrames(10, 33.37, 5);
    const int before = reads;
    refreshRenderGraph();
    EXPECT_EQ(reads, before) << "no refresh while paused";
    EXPECT_EQ(view->frames().size(), 300u);

    press(*view, QPoint(200, 100));
    EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
    EXPECT_EQ(view->frames().size(), 10u) << "refreshed at once";
    EXPECT_TRUE(summary->text().startsWith(QStringLiteral("<b>10 frames</b>")));
    pause->click();
    EXPECT_EQ(pause->text(), QStringLiteral("Resume"));
}

TEST_F(FedFrames, TheModuleTogglesTheWindowAndReportsItOnTheRoute)
{
    test::OwnRegistries own;
    FunctionRegistry functions;
    WindowGetterRegistry getters;
    // Set before the init call, which registers into whatever the context points to.
    own.context.functions = &functions;
    own.context.windowGetters = &getters;
    kvn_module_init_rendergraph(own.context);

    const FunctionRegistration* fn = functions.find("RenderGraphShowHide");
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->category, "General");
    ASSERT_NE(own.windows.find("Render Graph"), nullptr);
    EXPECT_EQ(own.windows.find("Render Graph")->group, QStringLiteral("General"));
    ASSERT_NE(getters.find("renderGraph"), nullptr);
    const auto getter = getters.find("renderGraph")->get;
    // Asks the route anew on each call, so every check sees the state at that moment.
    const auto open = [&] {
        return parseJson(own.routes.find("rendergraph")->handle(HttpRequest{}).body)["open"].get<bool>();
    };

    EXPECT_FALSE(open()) << "the window never opened";
    EXPECT_EQ(functions.find("RenderGraphShowHidex"), nullptr);
    fn->runCall(makeFunctionCall("RenderGraphShowHide"));
    QWidget* window = getter();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(open());
    own.dialogs.find("renderGraph")->open();
    EXPECT_EQ(renderGraphWindow(), window) << "a second opening only raises it";
    fn->runCall(makeFunctionCall("RenderGraphShowHide"));
    EXPECT_FALSE(open());
    // No event loop runs here to carry out the deferred deletion, so it is forced. Until then the
    // closed window still exists but already counts as not open.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(getter(), nullptr) << "closing destroyed it";
    EXPECT_FALSE(open());

    // A status tile toggles it too, unless its predicate says no.
    QLabel tile;
    bool enabled = false;
    // The predicate reads `enabled` by reference at the time of the press, so changing the
    // variable is enough to turn the tile on.
    installClickTile(&tile, [&] { return enabled; });
    press(tile, QPoint(2, 2));
    EXPECT_EQ(renderGraphWindow(), nullptr);
    enabled = true;
    press(tile, QPoint(2, 2));
    ASSERT_NE(renderGraphWindow(), nullptr);
    press(tile, QPoint(2, 2));
    // Closed but not yet destroyed, as no deferred deletion has been processed; the pointer is
    // still valid and the fixture deletes it.
    EXPECT_FALSE(renderGraphWindow()->isVisible());
}

}  // namespace kvn
