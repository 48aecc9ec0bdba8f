/*
 * Samples the renderer's frame records on a timer and passes them to a summary line and a graph,
 * and lets status tiles toggle the window that shows them. Data comes through one replaceable
 * source object: each refresh asks it for the time, the recent frames and the frame rate, then
 * fills both views from that one snapshot. A guarded static pointer holds the single window, and
 * the open, toggle, refresh and getter functions go through it. Pausing stops the sampling, not
 * the timer.
 */
#include "ui/rendergraph/render_graph_window.h"

#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "render/compositor.h"
#include "render/render_clock.h"
#include "render/render_graph.h"
#include "ui/kit/new_features.h"
#include "ui/main/main_window.h"
#include "ui/rendergraph/graph_view.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

namespace {

// Half a second more than the plot, so that its first frame has a predecessor.
constexpr std::int64_t kSnapshotNs = 10'500'000'000;
constexpr int kRefreshMs = 100;
// Indexed by the position in the scale combo box, so both lists must keep the same order and
// length: index 2 is "Scale: 4 frames" and passes 4. 0 selects Auto.
constexpr int kScales[] = {0, 2, 4, 10};

const char* const kHelp =
    "Each bar is one frame the renderer made, at the time it started; its height is how long the render thread "
    "worked on it. Late: more than 1.5 frame intervals after the frame before (frames missing on the outputs). "
    "Flywheel: the GUI thread was busy, the renderer repeated the last plan with the newest pictures. Point at a "
    "frame for its numbers; click to pause.";
// Contains a dash outside ASCII, so it has to be converted with fromUtf8.
const char* const kTileTip =
    "Click: Render Graph — every frame of the last 10 seconds and how long it took against the frame budget";

// The widgets it points to are children of the window's body and are deleted by Qt, not here. The
// base class is constructed first, which is why the initializers can already use body.
class RenderGraphWindow : public Window {
public:
    explicit RenderGraphWindow(QWidget* parent);

    void togglePause();
    void refresh();

    QLabel* summary;
    GraphView* view;
    QPushButton* pauseButton;
    bool paused = false;
};

// The QPointer turns null by itself when the window is destroyed, so callers need no closing hook
// and can't reach a deleted window. A hidden window that still exists stays in it.
QPointer<RenderGraphWindow>& openWindow()
{
    static QPointer<RenderGraphWindow> window;
    return window;
}

RenderGraphWindow::RenderGraphWindow(QWidget* parent)
    : Window(QStringLiteral("Render Graph"), 1000, 480, parent, true),
      summary(new QLabel(body)),
      view(new GraphView(body)),
      pauseButton(nullptr)
{
    setSizeGripEnabled(true);
    summary->setTextFormat(Qt::RichText);
    summary->setWordWrap(true);
    summary->setStyleSheet(QStringLiteral("color:#D8DADD;"));
    summary->setObjectName(QStringLiteral("renderGraphSummary"));
    // Room for two lines of text whatever the summary says, so a text that changes between one and
    // two lines doesn't move the graph below it. With a line spacing of 16 the height is 38.
    summary->setFixedHeight(2 * summary->fontMetrics().lineSpacing() + 6);
    summary->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    auto* scale = new QComboBox(body);
    scale->addItems({QStringLiteral("Scale: Auto"), QStringLiteral("Scale: 2 frames"), QStringLiteral("Scale: 4 frames"),
                     QStringLiteral("Scale: 10 frames")});
    auto* interval = new QCheckBox(QStringLiteral("Interval between frames"), body);
    interval->setChecked(true);
    controls->addWidget(scale);
    controls->addWidget(interval);
    controls->addStretch();

    view->setMouseTracking(true);
    view->setMinimumSize(560, 280);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    view->setCursor(Qt::CrossCursor);
    view->setObjectName(QStringLiteral("renderGraphView"));

    auto* help = new QLabel(QString::fromUtf8(kHelp), body);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color:#AEB4BA;"));

    bodyLayout->addWidget(summary);
    bodyLayout->addLayout(controls);
    bodyLayout->addWidget(view, 1);
    bodyLayout->addWidget(help);

    pauseButton = addButton(QStringLiteral("Pause"), false, true);
    QPushButton* close = addButton(QStringLiteral("Close"), true, false);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The combo box reports -1 when nothing is selected; the clamp turns that into 0, Auto, and
    // keeps the array access in range.
    connect(scale, &QComboBox::currentIndexChanged, this, [this](int index) {
        view->setScale(kScales[std::clamp(index, 0, 3)]);
    });
    connect(interval, &QCheckBox::toggled, view, &GraphView::setShowInterval);
    connect(pauseButton, &QPushButton::clicked, this, &RenderGraphWindow::togglePause);
    // A click in the graph takes the same path as the button, so the button's text, the view and
    // the flag change together.
    view->onClick = [this] { togglePause(); };

    // A child of the window, so it ends with it. It keeps ticking during a pause, when refresh
    // returns at once.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &RenderGraphWindow::refresh);
    timer->start(kRefreshMs);
}

// The flag has to change before the refresh, which does nothing while it is set. Refreshing here
// brings the graph up to date on resuming without waiting up to 100 ms for the next tick.
void RenderGraphWindow::togglePause()
{
    paused = !paused;
    pauseButton->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    view->setPaused(paused);
    if (!paused)
        refresh();
}

// One reading of the clock serves as cutoff base, summary time and right edge of the plot, so text
// and bars describe the same span. At 60 s on the source's clock, frames are requested from 49.5 s
// on.
void RenderGraphWindow::refresh()
{
    if (paused)
        return;
    QElapsedTimer stopwatch;
    stopwatch.start();
    const RenderGraphSource& source = renderGraphSource();
    const std::int64_t now = source.nowNs();
    std::vector<FrameSample> frames = source.framesSince(now - kSnapshotNs);
    // Must come before the frames are moved into the view below, which leaves this vector without
    // usable contents.
    const QString text = renderGraphSummaryText(summarizeFrames(frames, now));
    if (summary->text() != text)
        summary->setText(text);
    // Set before the frames, so that an empty snapshot is drawn against the current rate's budget.
    view->setFallbackFrameRate(source.frameRate());
    view->setFrames(std::move(frames), now, QDateTime::currentMSecsSinceEpoch());
    // Time spent in this refresh as fractional milliseconds: 2,500,000 ns is stored as 2.5.
    view->setProperty("refreshMs", double(stopwatch.nsecsElapsed()) / 1e6);
}

// The click target of a status tile.
class ClickTile : public QObject {
public:
    // Parented to the tile, so the filter is deleted along with the widget it watches.
    ClickTile(QWidget* tile, std::function<bool()> enabled) : QObject(tile), enabled_(std::move(enabled)) {}

    // Returning true ends the event here, before the tile sees it. That happens for a tooltip
    // while disabled and for a left press while enabled; other events continue as usual. The
    // enabled state is asked anew at each event, so it may change at any time.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
            if (auto* widget = qobject_cast<QWidget*>(watched))
                widget->setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
            break;
        case QEvent::ToolTip:
            if (!isEnabled())
                return true;
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && isEnabled()) {
                toggleRenderGraph();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // An empty function is tested first, since calling one would throw.
    bool isEnabled() const { return !enabled_ || enabled_(); }

    std::function<bool()> enabled_;
};

}  // namespace

// Built on the first call and shared by reference, so assigning to the result changes the source
// for later readers. The defaults make every member callable, which lets the window open before an
// engine is attached.
RenderGraphSource& renderGraphSource()
{
    static RenderGraphSource source{
        .framesSince = [](std::int64_t) { return std::vector<FrameSample>{}; },
        .frameRate = [] { return 29.97; },
        .nowNs = [] { return RenderClock::steady().now(); },
    };
    return source;
}

// The functions hold a reference to the engine, so it must outlive their use. The compositor is
// looked up at each call and may be null, which yields an empty list.
RenderGraphSource engineRenderGraphSource(Engine& engine)
{
    return {
        .framesSince =
            [&engine](std::int64_t cutoff) {
                const Compositor* compositor = engine.devices().compositor();
                return compositor ? compositor->frameRecordsSince(cutoff) : std::vector<FrameSample>{};
            },
        .frameRate = [&engine] { return engine.pacer().frameRate(); },
        .nowNs = [] { return RenderClock::steady().now(); },
    };
}

// An existing window is shown before it is raised because it may be hidden. A new one is stored,
// then refreshed once before it appears, so it doesn't start blank until the first timer tick.
void openRenderGraph()
{
    if (RenderGraphWindow* window = openWindow()) {
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    markFeatureSeen("renderGraph");
    auto* window = new RenderGraphWindow(MainWindow::instance());
    openWindow() = window;
    window->refresh();
    window->show();
    window->raise();
    window->activateWindow();
}

// A window covered by others still counts as visible, so this closes it instead of bringing it
// forward.
void toggleRenderGraph()
{
    if (RenderGraphWindow* window = openWindow(); window && window->isVisible())
        window->close();
    else
        openRenderGraph();
}

void refreshRenderGraph()
{
    if (RenderGraphWindow* window = openWindow())
        window->refresh();
}

QWidget* renderGraphWindow() { return openWindow().data(); }

void installClickTile(QWidget* widget, std::function<bool()> enabled)
{
    if (!widget)
        return;
    widget->installEventFilter(new ClickTile(widget, std::move(enabled)));
    // Only the starting cursor; the filter chooses between hand and arrow each time the pointer
    // enters.
    widget->setCursor(Qt::PointingHandCursor);
    widget->setToolTip(QString::fromUtf8(kTileTip));
}

}  // namespace kvn
