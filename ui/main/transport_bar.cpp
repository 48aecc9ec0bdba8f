/*
 * Draws a monitor's transport row and turns clicks, drags and wheel steps into engine calls. A 100
 * ms timer runs TransportBar::refresh, which finds the input on Preview or on air in the store,
 * shows or hides the controls and pushes the input's times into the PositionBar and the label. The
 * bar knows nothing of the engine: it reports through the `seek` and `menu` callbacks that the row
 * installs. The row's actions name their input by `key`, which refresh sets and clears. Times are
 * in milliseconds, and a mark below 0 is not set.
 */
#include "ui/main/transport_bar.h"

#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "engine/running_sources.h"
#include "model/function_call.h"
#include "model/input_kinds.h"
#include "model/input_types.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/level_scale.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace kvn {

namespace {

const QColor kTransportIconColour(QStringLiteral("#D8DADD"));

// A time from the show: NaN and -inf count as 0; +inf stays, to saturate later.
double boundedTime(double ms) { return std::isnan(ms) ? 0.0 : ms; }
// A mark: NaN counts as "not set".
double boundedMark(double ms) { return std::isnan(ms) ? -1.0 : ms; }

Btn* transportButton(const QString& icon, const QString& toolTip, QWidget* row)
{
    auto* button = new Btn(QString(), toolTip, row);
    button->setIcon(makeIcon(icon, kTransportIconColour, 15));
    button->setIconSize(QSize(15, 15));
    button->setFixedSize(32, 22);
    button->setStyleSheet(QStringLiteral("padding:0px;min-height:0px;"));
    return button;
}

}  // namespace

// NaN is replaced before the division, and the max lifts negative times to 0. Hours do not wrap:
// 3725000 ms is 3725 s and reads 01:02:05, while 100 hours read 100:00:00.
QString formatTime(double milliseconds)
{
    const std::int64_t s = std::max<std::int64_t>(boundedInt64(boundedTime(milliseconds) / 1000), 0);
    const QChar zero(u'0');
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, zero)
        .arg((s / 60) % 60, 2, 10, zero)
        .arg(s % 60, 2, 10, zero);
}

// Without a positive duration there is no end to count towards, so the text holds the position
// alone.
QString transportTimeText(double position, double duration, double markOut, int selectedIndex, int itemCount)
{
    position = boundedTime(position);
    duration = boundedTime(duration);
    markOut = boundedMark(markOut);
    QString text = formatTime(position);
    if (duration > 0) {
        // The remaining time runs to the mark out if that lies inside the input, else to the end.
        // Position 10000, duration 60000 and mark out 40000 read 00:00:10 / 00:01:00 / 00:00:30.
        // Past the mark out the difference is negative, which formatTime shows as zero.
        const double end = markOut > 0 && markOut < duration ? markOut : duration;
        text += QStringLiteral(" / ") + formatTime(duration) + QStringLiteral(" / ") + formatTime(end - position);
    }
    // The index is widened before 1 is added, so even the largest int cannot overflow; index 2 of
    // 5 items reads 3/5.
    if (itemCount > 0)
        text = QStringLiteral("%1/%2  ").arg(qint64(selectedIndex) + 1).arg(itemCount) + text;
    return text;
}

// --- PositionBar ---

PositionBar::PositionBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(20);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click or drag to seek; mouse wheel: one frame (Shift: ten); right-click: Mark In / Out"));
}

PositionBar::~PositionBar() = default;

// Cleans the values once here, so that painting and seeking can compare them without meeting NaN.
// Each refresh overwrites the position that a drag or wheel step has set ahead of the engine.
void PositionBar::setValues(double newPosition, double newDuration, double newMarkIn, double newMarkOut)
{
    position = boundedTime(newPosition);
    duration = boundedTime(newDuration);
    markIn = boundedMark(newMarkIn);
    markOut = boundedMark(newMarkOut);
    update();
}

// The result is the wheel step in milliseconds: 25 fps gives 40. A NaN `fps` fails the comparison
// and so falls back to `productionFps` as well.
void PositionBar::setFrameRate(double fps, double productionFps)
{
    const double rate = fps > 0 ? fps : productionFps;
    frameStep = 1000.0 / (rate >= 1 ? rate : 1.0);  // NaN and rates below 1 count as 1
}

// Called on every refresh, so an unchanged state returns early. `cursorApplied` lets the first
// call through even when it matches the initial `readOnly`.
void PositionBar::setReadOnly(bool on)
{
    if (on == readOnly && cursorApplied)
        return;
    readOnly = on;
    cursorApplied = true;
    setCursor(on ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

// Maps a time to a pixel on the track, which is inset by 6 at both ends. In a bar 212 wide the
// track is 200, so a quarter of the duration lands at 6 + 50 = 56. Times outside the input stick
// to the ends, and without a duration everything sits at the left end.
double PositionBar::xFor(double t) const
{
    const double left = 6;
    const double trackWidth = width() - 12;
    const double fraction = duration > 0 ? boundedValue(t / duration, 0, 1) : 0;
    return left + trackWidth * fraction;
}

// The inverse of xFor: in a bar 212 wide, x = 56 is a quarter of the duration. The clamp keeps a
// drag that leaves the widget within the input, and the minimum width of 1 avoids dividing by zero
// in a very narrow bar.
void PositionBar::seekTo(double x)
{
    if (!(duration > 0) || !seek)
        return;
    const double t = boundedValue((x - 6) / std::max(width() - 12, 1), 0, 1) * duration;
    // Moves the handle at once instead of waiting for the next refresh to bring the new position
    // from the store.
    position = t;
    update();
    seek(t);
}

void PositionBar::mousePressEvent(QMouseEvent* event)
{
    if (readOnly)
        return;
    if (event->button() == Qt::RightButton) {
        // The marks are positions in the input, so there is no menu without a duration.
        if (menu && duration > 0)
            menu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton)
        seekTo(event->position().x());
}

void PositionBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!readOnly && (event->buttons() & Qt::LeftButton))
        seekTo(event->position().x());
}

void PositionBar::wheelEvent(QWheelEvent* event)
{
    if (readOnly || !(duration > 0) || !seek) {
        event->ignore();  // on to the parent
        return;
    }
    // A wheel that reports only horizontal movement steps too. Just the sign counts below, so each
    // event is one step whatever the size of its delta.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0)
        return;
    // At 25 fps a step is 40 ms, or 400 ms with Shift.
    const double step = frameStep * ((event->modifiers() & Qt::ShiftModifier) ? 10 : 1);
    position = boundedValue(position + (delta > 0 ? step : -step), 0, duration);
    update();
    seek(position);
}

// Paints from back to front: track, marked range, mark lines, played part, then the position. The
// order matters because the layers overlap.
void PositionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int mid = height() / 2;
    const QRectF track(6, mid - 2, width() - 12, 4);
    painter.setPen(QColor(QStringLiteral("#3E4854")));
    painter.setBrush(QColor(QStringLiteral("#0C0F12")));
    painter.drawRect(track);
    if (!(duration > 0))
        return;
    painter.setPen(Qt::NoPen);
    // One mark is enough for a range: a missing mark in means the start, a missing mark out the
    // end of the input.
    if (markIn >= 0 || markOut >= 0) {
        const double from = xFor(markIn > 0 ? markIn : 0);
        const double to = xFor(markOut >= 0 ? markOut : duration);
        painter.fillRect(QRectF(from, track.top(), to - from, track.height()), QColor(QStringLiteral("#2E5F8A")));
    }
    for (double mark : {markIn, markOut})
        if (mark >= 0)
            painter.fillRect(QRectF(xFor(mark) - 1, mid - 6, 2, 12), QColor(QStringLiteral("#FFB000")));
    const double x = xFor(position);
    painter.fillRect(QRectF(track.left(), mid - 1, x - track.left(), 2), QColor(QStringLiteral("#4DA3FF")));
    // A read-only bar gets a thin line in place of the handle, so it does not look draggable.
    if (readOnly) {
        painter.fillRect(QRectF(x - 1, mid - 5, 2, 10), QColor(QStringLiteral("#E6E6E6")));
        return;
    }
    painter.setPen(QColor(QStringLiteral("#1A1A1A")));
    painter.setBrush(QColor(QStringLiteral("#E6E6E6")));
    painter.drawRoundedRect(QRectF(x - 5, mid - 8, 10, 16), 2, 2);
}

// --- TransportBar ---

TransportBar::TransportBar(bool isOutput, QWidget* parent, Engine& engine)
    : QWidget(parent), isOutput(isOutput), engine_(engine), timer_(new QTimer(this))
{
    setFixedHeight(26);
    setStyleSheet(QStringLiteral("background:#14181D;"));
    setObjectName(isOutput ? QStringLiteral("outputTransport") : QStringLiteral("previewTransport"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 4, 2);
    row->setSpacing(3);
    restartButton = transportButton(QStringLiteral("restore"), QStringLiteral("Restart"), this);
    playButton = transportButton(QStringLiteral("play"), QStringLiteral("Play / Pause"), this);
    loopButton = transportButton(QStringLiteral("loop"), QStringLiteral("Loop"), this);
    previousButton = transportButton(QStringLiteral("prev"), QStringLiteral("Previous item"), this);
    nextButton = transportButton(QStringLiteral("next"), QStringLiteral("Next item"), this);
    bar = new PositionBar(this);
    bar->setObjectName(isOutput ? QStringLiteral("outputPositionBar") : QStringLiteral("previewPositionBar"));
    timeLabel = new QLabel(this);
    timeLabel->setStyleSheet(QStringLiteral("color:#D1D1D1;font-size:10px;background:transparent;"));
    timeLabel->setMinimumWidth(118);
    timeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timeLabel->setToolTip(QStringLiteral("Position / Duration / Remaining"));
    timeLabel->setObjectName(isOutput ? QStringLiteral("outputTime") : QStringLiteral("previewTime"));
    row->addWidget(restartButton);
    row->addWidget(playButton);
    row->addWidget(loopButton);
    row->addWidget(bar, 1);
    row->addWidget(previousButton);
    row->addWidget(nextButton);
    row->addWidget(timeLabel);

    // This and the button handlers below read `key` at the time of the click, so they follow the
    // input the row shows by then. An empty key means that no playable input is shown.
    connect(restartButton, &QPushButton::clicked, this, [this] {
        if (!key.empty())
            engine_.sources().restart(key);
    });
    connect(playButton, &QPushButton::clicked, this, [this] {
        if (!key.empty())
            engine_.sources().playPause(key);
    });
    connect(previousButton, &QPushButton::clicked, this, [this] {
        if (!key.empty())
            engine_.sources().previousItem(key);
    });
    connect(nextButton, &QPushButton::clicked, this, [this] {
        if (!key.empty())
            engine_.sources().nextItem(key);
    });
    // Needs the input itself, not just its key, because the new loop state is the opposite of the
    // one in the store. The button lights up with the next refresh.
    connect(loopButton, &QPushButton::clicked, this, [this] {
        if (const InputState* input = engine_.store().inputByKey(key))
            engine_.sources().setLoop(key, !input->loop);
    });
    bar->seek = [this](double ms) {
        if (!key.empty())
            engine_.sources().seek(key, ms);
    };
    bar->menu = [this](QPoint at) { showMarkMenu(at); };
    setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(timer_, &QTimer::timeout, this, &TransportBar::refresh);
    timer_->start(100);
    // Fills the row now rather than after the first 100 ms. It must come last, since refresh uses
    // every widget created above.
    refresh();
}

TransportBar::~TransportBar() = default;

// Brings the whole row in line with the store. It looks the input up anew each time and keeps only
// its key, so no pointer into the store outlives the call.
void TransportBar::refresh()
{
    const Store& store = engine_.store();
    const auto& shown = isOutput ? store.state.active : store.state.preview;
    const InputState* input = shown ? store.inputByKey(*shown) : nullptr;
    const bool transport = input && isPlaybackType(input->type);
    // The Preview row has its controls whenever the input can play; the Output row needs the
    // setting as well. Without it the bar and the time stay visible, and the bar turns read-only.
    const bool controls = transport && (!isOutput || store.settings.options.videoControlsUnderOutput);
    const bool items = transport && inputKind(input->type).transportItems;
    bar->setVisible(transport);
    timeLabel->setVisible(transport);
    restartButton->setVisible(controls);
    playButton->setVisible(controls);
    loopButton->setVisible(controls);
    previousButton->setVisible(controls && items);
    nextButton->setVisible(controls && items);
    bar->setReadOnly(!controls);
    // Clearing the key turns the button and seek handlers into no-ops until a playable input is
    // shown again.
    if (!transport) {
        key.clear();
        return;
    }
    key = input->key;
    bar->setFrameRate(input->fps, engine_.pacer().frameRate());
    const bool playing = input->state == "Running";
    // The icon is rebuilt only when the state flips, not ten times a second. `playingShown` starts
    // as false, which matches the play icon set in the constructor.
    if (playing != playingShown) {
        playingShown = playing;
        playButton->setIcon(makeIcon(playing ? QStringLiteral("pause") : QStringLiteral("play"), kTransportIconColour, 15));
    }
    loopButton->setOn(input->loop);
    bar->setValues(input->position, input->duration, input->markIn, input->markOut);
    // A count of 0 makes transportTimeText leave out the item prefix.
    const int count = items && input->list ? int(input->list->items.size()) : 0;
    timeLabel->setText(transportTimeText(input->position, input->duration, input->markOut, input->selectedIndex, count));
}

// The call carries just the function name and the key, no time.
void TransportBar::runMark(const char* function)
{
    engine_.tryExecute(makeFunctionCall(function, key));
}

// Opens the menu and blocks in exec until it closes; the unique_ptr then deletes it. The times in
// the labels are those at opening and do not run on while the menu is up.
void TransportBar::showMarkMenu(const QPoint& globalPos)
{
    const InputState* input = engine_.store().inputByKey(key);
    if (!input)
        return;
    // The store's marks are cleaned as in the bar, so a NaN mark counts as not set and its reset
    // entry is disabled.
    const double markIn = boundedMark(input->markIn);
    const double markOut = boundedMark(input->markOut);
    auto menu = std::make_unique<QMenu>(this);
    connect(menu->addAction(QStringLiteral("Mark In (%1)").arg(formatTime(input->position))), &QAction::triggered,
            this, [this] { runMark("MarkIn"); });
    connect(menu->addAction(QStringLiteral("Mark Out (%1)").arg(formatTime(input->position))), &QAction::triggered,
            this, [this] { runMark("MarkOut"); });
    menu->addSeparator();
    QAction* resetIn = menu->addAction(markIn >= 0 ? QStringLiteral("Reset Mark In (%1)").arg(formatTime(markIn))
                                                   : QStringLiteral("Reset Mark In"));
    resetIn->setEnabled(markIn >= 0);
    connect(resetIn, &QAction::triggered, this, [this] { runMark("MarkResetIn"); });
    QAction* resetOut = menu->addAction(markOut >= 0 ? QStringLiteral("Reset Mark Out (%1)").arg(formatTime(markOut))
                                                     : QStringLiteral("Reset Mark Out"));
    resetOut->setEnabled(markOut >= 0);
    connect(resetOut, &QAction::triggered, this, [this] { runMark("MarkResetOut"); });
    QAction* reset = menu->addAction(QStringLiteral("Reset"));
    reset->setEnabled(markIn >= 0 || markOut >= 0);
    connect(reset, &QAction::triggered, this, [this] { runMark("MarkReset"); });
    menu->exec(globalPos);
}

// Only the Output row has this menu, because its setting does not affect the Preview row.
void TransportBar::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isOutput)
        return;
    Store& store = engine_.store();
    auto menu = std::make_unique<QMenu>(this);
    QAction* action = menu->addAction(QStringLiteral("Show video controls under Output (Restart, Play / Pause, Loop, seek)"));
    action->setCheckable(true);
    // The check mark is set before `toggled` is connected; the other way round, opening the menu
    // with the option on would already write the settings.
    action->setChecked(store.settings.options.videoControlsUnderOutput);
    connect(action, &QAction::toggled, this, [&store](bool on) {
        store.patchSettings([on](AppSettings& settings) { settings.options.videoControlsUnderOutput = on; });
    });
    menu->exec(event->globalPos());
}

}  // namespace kvn
