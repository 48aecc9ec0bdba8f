// The controller panel's layout, its refresh from the replay state and its
// wheel control; the event table is in replay_table.cpp, its menus in
// replay_menus.cpp and the MultiView in replay_windows.cpp.
#include "replay/ui/replay_panel.h"

#include "engine/engine.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay/ui/replay_bars.h"
#include "replay/ui/replay_display.h"
#include "replay/ui/replay_runner.h"
#include "replay/ui/replay_windows.h"
#include "ui/kit/icons.h"
#include "ui/main/main_window.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStorageInfo>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// One speed button each, from left to right. refresh lights the one equal to the rounded speed, so
// at 0.38 none is lit.
constexpr int kSpeedPercents[] = {25, 33, 50, 75, 100};
// One notch of a common wheel: Qt gives angleDelta in eighths of a degree, and 15 degrees make
// 120. Finer wheels and touchpads send smaller parts, which handleWheel adds up.
constexpr int kWheelNotch = 120;
constexpr double kWheelSpeedStep = 0.05;

const QString kWhite = QStringLiteral("#FFFFFF");
// No padding on the speed buttons: a bold "100%" is as wide as its 40 px button.
const QString kSpeedPadding = QStringLiteral(" QPushButton{padding:0px;}");

// The weight comes from the sheet handed in; the function itself sets none.
QLabel* boldLabel(const QString& text, const QString& sheet, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(sheet);
    return label;
}

// A row of the panel keeps its height whatever it shows (the recording
// label's lines, a disabled panel): only the event table gives and takes
// height, so no button moves under the pointer.
QHBoxLayout* rowLayout(QWidget* parent, int spacing)
{
    parent->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

// Builds the widgets, then connects, then refreshes once. refresh and repaintBars use buttons and
// bars without a null check, so no signal or timer may reach them before build has run. The
// engine, the replay engine and the store are held by reference and must outlive the panel.
ReplayPanel::ReplayPanel(Engine& engine, ReplayEngine& replay, bool undocked, QWidget* parent)
    : QWidget(parent), engine_(engine), replay_(replay), store_(engine.store()), undocked_(undocked)
{
    setObjectName(QStringLiteral("replayPanel"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#replayPanel{background:#1E2328;} QLabel{color:#D8DADD;}"));
    build();
    // Both change signals lead to the same refresh, so it may run more than once for one user
    // action and has to stay repeatable and cheap.
    connect(&replay_, &ReplayEngine::changed, this, &ReplayPanel::refresh);
    connect(&store_, &Store::changed, this, &ReplayPanel::refresh);
    connect(&replay_, &ReplayEngine::positionChanged, this, &ReplayPanel::repaintBars);
    barTimer_ = new QTimer(this);
    connect(barTimer_, &QTimer::timeout, this, [this] {
        repaintBars();
        updateRecordingLabel();
    });
    // Ten times a second the bars and the recording label follow the clock, without waiting for a
    // change signal.
    barTimer_->start(100);
    // Installed on the application, so that the wheel with a modifier also works over the rest of
    // the main window. Events for all widgets pass through it, so eventFilter must let go of what
    // is not its own.
    qApp->installEventFilter(this);
    table_->viewport()->installEventFilter(this);
    refresh();
}

// The filter comes off while the panel is still whole, before the base destructor deletes the
// child widgets.
ReplayPanel::~ReplayPanel() { qApp->removeEventFilter(this); }

// Adds the rows from top to bottom. The monitors and the table alone have a stretch factor, 2 and
// 3, so they share the spare height at about two fifths to three fifths; while the monitors are
// hidden the table takes it all.
void ReplayPanel::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background:#8B0000;"));
    layout->addWidget(line);
    layout->addWidget(buildTopRow());
    monitors_ = new QWidget(this);
    monitors_->setObjectName(QStringLiteral("replayMonitors"));
    monitorGrid_ = new QGridLayout(monitors_);
    monitorGrid_->setContentsMargins(0, 0, 0, 0);
    monitorGrid_->setSpacing(2);
    monitors_->setMinimumHeight(220);
    monitors_->hide();
    layout->addWidget(monitors_, 2);
    layout->addWidget(buildListRow());
    table_ = new QTableWidget(0, 5, this);
    setUpTable();
    layout->addWidget(table_, 3);
    layout->addWidget(buildMarkRow());
    layout->addWidget(buildTransportRow());
    layout->addWidget(buildBarRow());
    positionBar_ = new replaybars::PositionBar(replay_, this);
    positionBar_->setObjectName(QStringLiteral("replayPositionBar"));
    layout->addWidget(positionBar_);
    connectDialogs();
}

QWidget* ReplayPanel::buildTopRow()
{
    auto* top = new QWidget(this);
    QHBoxLayout* layout = rowLayout(top, 4);
    dockButton_ = makeReplayButton(QString(), 24, 24,
                                   undocked_ ? QStringLiteral("Dock the Instant Replay Controller")
                                             : QStringLiteral("Undock the Instant Replay Controller"),
                                   top);
    dockButton_->setIcon(makeIcon(QStringLiteral("pin"), kWhite, 16));
    connect(dockButton_, &QPushButton::clicked, this, &ReplayPanel::dock);
    search_ = new QComboBox(top);
    search_->setEditable(true);
    search_->setFixedSize(130, 22);
    search_->setStyleSheet(QStringLiteral("QComboBox{background:#000;color:#fff;border:1px solid #fff;}"));
    // Click focus on both the combo box and its line edit keeps Tab from landing in the search.
    // Return and the clear button give the focus up again.
    search_->setFocusPolicy(Qt::ClickFocus);
    search_->lineEdit()->setFocusPolicy(Qt::ClickFocus);
    search_->lineEdit()->setPlaceholderText(QStringLiteral("Search"));
    search_->lineEdit()->setObjectName(QStringLiteral("replaySearch"));
    // The table is filtered while the user types; the find button only runs the same fill once
    // more.
    connect(search_, &QComboBox::editTextChanged, this, [this] { fillTable(true); });
    connect(search_->lineEdit(), &QLineEdit::returnPressed, this, [this] { search_->lineEdit()->clearFocus(); });
    auto* find = makeReplayButton(QString(), 22, 22, QStringLiteral("Search / Filter events by keyword"), top);
    find->setIcon(makeIcon(QStringLiteral("search"), kWhite, 16));
    connect(find, &QPushButton::clicked, this, [this] { fillTable(true); });
    auto* clear = makeReplayButton(QStringLiteral("\u2715"), 22, 22, QStringLiteral("Clear search"), top);
    connect(clear, &QPushButton::clicked, this, [this] {
        // Emptying a filled search emits editTextChanged, which refills the table, so no fill is
        // called here.
        search_->setEditText(QString());
        search_->lineEdit()->clearFocus();
        search_->clearFocus();
    });
    live_ = makeReplayButton(
        QStringLiteral("Live"), 89, 30,
        QStringLiteral("Live: new events use the current time. Off = Recorded mode (events use the position below)"),
        top);
    connect(live_, &QPushButton::clicked, this, [this] { run("ReplayLiveToggle"); });
    monitorsButton_ =
        makeReplayButton(QStringLiteral("Monitors"), 89, 30, QStringLiteral("Show the Replay MultiView in this window"), top);
    // The monitors start hidden and this button is what shows them, so a docked panel, where it is
    // hidden, offers no way to open them.
    monitorsButton_->setVisible(undocked_);
    connect(monitorsButton_, &QPushButton::clicked, this, [this] {
        // The visibility flips first, because refresh reads it to light or dim the button.
        monitors_->setVisible(!monitors_->isVisible());
        rebuildMonitors();
        refresh();
    });
    layout->addWidget(dockButton_);
    layout->addStretch();
    layout->addWidget(search_);
    layout->addWidget(find);
    layout->addWidget(clear);
    layout->addSpacing(20);
    layout->addWidget(live_);
    layout->addWidget(monitorsButton_);
    layout->addStretch();
    return top;
}

QWidget* ReplayPanel::buildListRow()
{
    auto* lists = new QWidget(this);
    QHBoxLayout* layout = rowLayout(lists, 0);
    for (int i = 0; i < kReplayLists; ++i) {
        // Styled by the refresh.
        auto* button = makeReplayButton(QString::number(i + 1), 37, 28, QString(), lists);
        button->setStyleSheet(QString());
        // The index counts from 0 and the function names from 1: the first button, i = 0, runs
        // "ReplaySelectEvents1".
        connect(button, &QPushButton::clicked, this,
                [this, i] { run("ReplaySelectEvents" + std::to_string(i + 1)); });
        layout->addWidget(button);
        // The position in the vector is the list's index; refresh relies on there being
        // kReplayLists buttons in this order.
        listButtons_.push_back(button);
    }
    layout->addStretch();
    return lists;
}

QWidget* ReplayPanel::buildMarkRow()
{
    auto* mark = new QWidget(this);
    QHBoxLayout* layout = rowLayout(mark, 6);
    layout->addWidget(boldLabel(QStringLiteral("Mark"), QStringLiteral("color:#fff;font-weight:700;"), mark));
    struct MarkButton {
        const char* text;
        const char* tip;
        const char* function;
        const char* value;
    };
    static const MarkButton marks[] = {
        {"In", "Start an event at the current time", "ReplayMarkIn", ""},
        {"Out", "Complete the event", "ReplayMarkOut", ""},
        {"- 5", "Create an event from the previous 5 seconds", "ReplayMarkInOut", "5"},
        {"- 10", "Previous 10 seconds", "ReplayMarkInOut", "10"},
        {"- 20", "Previous 20 seconds", "ReplayMarkInOut", "20"},
    };
    for (const MarkButton& m : marks) {
        auto* button = makeReplayButton(QString::fromUtf8(m.text), 41, 29, QString::fromUtf8(m.tip), mark);
        // The lambda takes its own copy of the entry; the pointers in it lead to string literals,
        // so they stay valid for as long as the button lives.
        connect(button, &QPushButton::clicked, this,
                [this, m] { run(m.function, QString::fromUtf8(m.value)); });
        layout->addWidget(button);
    }
    layout->addSpacing(10);
    linked_ = makeReplayButton(QStringLiteral("A|B"), 45, 30, QStringLiteral("A and B linked (same time, different angles)"), mark);
    channelA_ = makeReplayButton(QStringLiteral("A"), 33, 30, QStringLiteral("Control channel A only"), mark);
    channelB_ = makeReplayButton(QStringLiteral("B"), 33, 30, QStringLiteral("Control channel B only"), mark);
    connect(linked_, &QPushButton::clicked, this, [this] { run("ReplaySelectChannelAB"); });
    connect(channelA_, &QPushButton::clicked, this, [this] { run("ReplaySelectChannelA"); });
    connect(channelB_, &QPushButton::clicked, this, [this] { run("ReplaySelectChannelB"); });
    layout->addWidget(linked_);
    layout->addWidget(channelA_);
    layout->addWidget(channelB_);
    layout->addSpacing(10);
    auto* angles = new QWidget(mark);
    auto* grid = new QGridLayout(angles);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    // Row 0 is channel A and row 1 channel B, the same numbers the replay engine takes for its
    // channels. Column 0 holds the letter, column 1 the "P" button and columns 2 to 17 the angles.
    for (int c = 0; c < 2; ++c) {
        const QString letter = c == 0 ? QStringLiteral("A") : QStringLiteral("B");
        grid->addWidget(boldLabel(letter, QStringLiteral("color:#fff;font-weight:700;font-size:10px;"), angles), c, 0);
        auto* own = makeReplayButton(QStringLiteral("P"), 31, 26, QStringLiteral("Use the angles of the playing event"), angles);
        connect(own, &QPushButton::clicked, this, [this, c] {
            const ReplayChannel& channel = replay_.channel(c);
            // Without a playing event there is no angle to return to, and the click does nothing.
            if (channel.current)
                replay_.setCamera(c, channel.current->camera);
        });
        grid->addWidget(own, c, 1);
        // "P" takes index 0, so that angle k lies at index k. refresh counts on this when it reads
        // angleButtons_[c][k] from 1 to 16.
        angleButtons_[c].push_back(own);
        for (int k = 1; k <= 16; ++k) {
            auto* angle = makeReplayButton(QString::number(k), 31, 26, QString(), angles);
            angle->setObjectName(QStringLiteral("replayAngle%1%2").arg(letter).arg(k));
            // The name is put together here and captured by value: c = 1 and k = 3 give
            // "ReplayBCamera3".
            const std::string function = "Replay" + letter.toStdString() + "Camera" + std::to_string(k);
            connect(angle, &QPushButton::clicked, this, [this, function] { run(function); });
            grid->addWidget(angle, c, k + 1);
            angleButtons_[c].push_back(angle);
        }
    }
    layout->addWidget(angles);
    auto* swap = makeReplayButton(QStringLiteral("\u21C6"), 34, 30, QStringLiteral("Swap A and B (angles and playback)"), mark);
    connect(swap, &QPushButton::clicked, this, [this] { run("ReplaySwapChannels"); });
    quad_ = makeReplayButton(QStringLiteral("Quad View"), 80, 30, QStringLiteral("Quad View (channels A, B, C, D)"), mark);
    connect(quad_, &QPushButton::clicked, this, [this] { run("ReplayToggleQuadMode"); });
    layout->addWidget(swap);
    layout->addWidget(quad_);
    layout->addStretch();
    importButton_ = makeReplayButton(
        QStringLiteral("Import"), 58, 30,
        QStringLiteral("Import Clips: add video files to the event list (each file becomes an event)"), mark);
    exportButton_ = makeReplayButton(QStringLiteral("Export"), 58, 30,
                                     QStringLiteral("Export Clips: export the selected events to video files"), mark);
    layout->addWidget(importButton_);
    layout->addWidget(exportButton_);
    return mark;
}

QWidget* ReplayPanel::buildTransportRow()
{
    auto* transport = new QWidget(this);
    QHBoxLayout* layout = rowLayout(transport, 4);
    configure_ = makeReplayButton(QString(), 30, 30, QStringLiteral("Configure Instant Replay"), transport);
    configure_->setIcon(makeIcon(QStringLiteral("gear"), kWhite, 16));
    record_ = makeReplayButton(QString(), 39, 39, QStringLiteral("Start / stop recording"), transport);
    connect(record_, &QPushButton::clicked, this, [this] { run("ReplayStartStopRecording"); });
    recordingLabel_ = new QLabel(transport);
    recordingLabel_->setObjectName(QStringLiteral("replayRecordingLabel"));
    recordingLabel_->setWordWrap(true);
    recordingLabel_->setFixedWidth(130);
    // As high as the row's buttons: its lines, however they wrap, never grow the row.
    recordingLabel_->setFixedHeight(39);
    recordingLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    recordingLabel_->setStyleSheet(QStringLiteral("color:#FF5252;font-size:10px;font-weight:600;"));
    playPause_ = makeReplayButton(QString(), 45, 39, QStringLiteral("Play / Pause"), transport);
    connect(playPause_, &QPushButton::clicked, this, &ReplayPanel::playOrPause);
    reverse_ = makeReplayButton(QStringLiteral("\u2190"), 30, 30, QStringLiteral("Reverse playback direction"), transport);
    connect(reverse_, &QPushButton::clicked, this, [this] { toggle(&ReplaySource::reverse); });
    auto* last = makeReplayButton(QStringLiteral("\u21BB"), 44, 39, QStringLiteral("Play Last Event"), transport);
    // refresh does not restyle this button, so the larger font set once stays.
    last->setStyleSheet(replaystyle::base + QStringLiteral(" QPushButton{font-size:20px;}"));
    connect(last, &QPushButton::clicked, this, [this] { replay_.playLastEvent(true); });
    playEvents_ = makeReplayButton(QStringLiteral("Play Events"), 91, 39,
                                   QStringLiteral("Play the selected events (each checked angle in turn)"), transport);
    connect(playEvents_, &QPushButton::clicked, this, [this] {
        // One button both starts and stops. It looks at channel B in mode "B" and at channel A in
        // the other modes, as refresh does when it lights the button, so a lit button is one that
        // stops.
        if (replay_.channel(replay_.mode() == "B" ? 1 : 0).sequenceActive)
            replay_.stopEvents(true);
        else
            playSelected(true);
    });
    playOptions_ = makeReplayButton(QStringLiteral("\u25BE"), 13, 39, QStringLiteral("Play options"), transport);
    previous_ = makeReplayButton(QString(), 44, 39, QStringLiteral("Previous event / angle"), transport);
    previous_->setIcon(makeIcon(QStringLiteral("prev"), kWhite, 16));
    connect(previous_, &QPushButton::clicked, this, [this] { run("ReplayPlayPrevious"); });
    next_ = makeReplayButton(QString(), 44, 39, QStringLiteral("Next event / angle"), transport);
    next_->setIcon(makeIcon(QStringLiteral("next"), kWhite, 16));
    connect(next_, &QPushButton::clicked, this, [this] { run("ReplayPlayNext"); });
    loop_ = makeReplayButton(QStringLiteral("Loop"), 46, 30, QStringLiteral("Loop the events until turned off"), transport);
    connect(loop_, &QPushButton::clicked, this, [this] { toggle(&ReplaySource::loop); });
    music_ = makeReplayButton(QStringLiteral("\u266A"), 30, 30, QStringLiteral("Play music during events"), transport);
    // The casts give the initializer list a single element type; the order in it is the order in
    // the row.
    for (QWidget* w : {static_cast<QWidget*>(configure_), static_cast<QWidget*>(record_),
                       static_cast<QWidget*>(recordingLabel_), static_cast<QWidget*>(playPause_),
                       static_cast<QWidget*>(reverse_), static_cast<QWidget*>(last), static_cast<QWidget*>(playEvents_),
                       static_cast<QWidget*>(playOptions_), static_cast<QWidget*>(previous_),
                       static_cast<QWidget*>(next_), static_cast<QWidget*>(loop_), static_cast<QWidget*>(music_)})
        layout->addWidget(w);
    layout->addSpacing(8);
    for (int percent : kSpeedPercents) {
        auto* button = makeReplayButton(QStringLiteral("%1%").arg(percent), 40, 29, QString(), transport);
        button->setStyleSheet(replaystyle::base + kSpeedPadding);
        connect(button, &QPushButton::clicked, this, [this, percent] { replay_.setSpeed(percent / 100.0); });
        layout->addWidget(button);
        // The percentage is kept beside its button, so refresh can compare it with the current
        // speed without reading the text.
        speedButtons_.emplace_back(percent, button);
    }
    speedSlider_ = new QSlider(Qt::Horizontal, transport);
    speedSlider_->setRange(0, 100);
    speedSlider_->setTickPosition(QSlider::TicksBelow);
    speedSlider_->setTickInterval(10);
    speedSlider_->setFocusPolicy(Qt::NoFocus);
    speedSlider_->setFixedWidth(90);
    // Receives every value change, whether dragged or set by code; refresh therefore moves the
    // slider with its signals blocked.
    connect(speedSlider_, &QSlider::valueChanged, this, [this](int value) { replay_.setSpeed(value / 100.0); });
    layout->addWidget(speedSlider_);
    layout->addStretch();
    return transport;
}

QWidget* ReplayPanel::buildBarRow()
{
    auto* bars = new QWidget(this);
    auto* layout = rowLayout(bars, 4);
    auto* zoom = makeReplayButton(QString(), 22, 25, QStringLiteral("Zoom the position bar for finer control"), bars);
    zoom->setIcon(makeIcon(QStringLiteral("search"), kWhite, 16));
    zoom->setCheckable(true);
    // The zoom belongs to this panel's bar and is not stored in the configuration: 60 seconds when
    // on, 0 when off. build creates the position bar only after this row, which works because the
    // lambda reads the member at the click.
    connect(zoom, &QPushButton::toggled, this, [this](bool on) { positionBar_->setZoomSeconds(on ? 60 : 0); });
    statusBar_ = new replaybars::StatusBar(replay_, bars);
    statusBar_->setObjectName(QStringLiteral("replayStatusBar"));
    auto* now = makeReplayButton(QString(), 29, 26, QStringLiteral("Jump to Now"), bars);
    now->setIcon(makeIcon(QStringLiteral("next"), kWhite, 16));
    connect(now, &QPushButton::clicked, this, [this] { run("ReplayJumpToNow"); });
    layout->addWidget(zoom);
    layout->addWidget(statusBar_, 1);
    layout->addWidget(now);
    return bars;
}

void ReplayPanel::run(const std::string& function, const QString& value) { runReplayFunction(replay_, function, value); }

void ReplayPanel::toggle(bool ReplaySource::*flag)
{
    // Takes a pointer to member, so one function serves each on/off option. The flag is flipped
    // inside the edit, on the value found there, and `false` marks the edit as not structural.
    replay_.editCfg([flag](ReplaySource& replay) { replay.*flag = !(replay.*flag); }, false);
}

void ReplayPanel::playSelected(bool allAngles)
{
    const ReplaySource* replay = replayConfig(store_);
    if (!replay)
        return;
    std::vector<int> ids = replay_.selectedIds();
    // With nothing selected the last row of the table is played, which depends on what the table
    // currently shows. With an empty table as well, the engine gets an empty list.
    if (ids.empty() && !rowIds_.empty())
        ids.push_back(rowIds_.back());
    replay_.playEvents(ids, replay->autoTransition, allAngles);
}

void ReplayPanel::playOrPause()
{
    // With events chosen in the table, ▶ plays them from their in points
    // (the one angle each was marked on); it pauses what plays, and resumes
    // an event paused part way, as "ReplayPlayPause" does for the playhead.
    const ReplaySource* replay = replayConfig(store_);
    // In mode "B" channel B decides, otherwise channel A, also when both are linked.
    const ReplayChannel& first = replay_.channel(replay_.mode() == "B" ? 1 : 0);
    const std::vector<int> ids = replay_.selectedIds();
    // Live mode does not count as playing here, the same rule by which refresh chooses between the
    // pause and the play icon.
    const bool playing = first.playing && replay && !replay->live;
    // True when the channel stands before the out point of an event that is among the chosen ones.
    // With an out point of 15000, a position of 12000 is resumed, while at 15000 the event is over
    // and the chosen events start again.
    const bool pausedInChosen = first.current && first.position < first.current->out &&
                                std::find(ids.begin(), ids.end(), first.current->eventId) != ids.end();
    // Playing, nothing chosen, or paused inside a chosen event: each of these falls through to the
    // plain play/pause below, and so does a missing Replay input.
    if (replay && !playing && !ids.empty() && !pausedInChosen) {
        replay_.playEvents(ids, false, false);
        return;
    }
    run("ReplayPlayPause");
}

void ReplayPanel::dock()
{
    // The same button works both ways: a docked panel opens the separate controller, an undocked
    // one closes its window and brings up the main window's tab.
    if (!undocked_) {
        openReplayController();
        return;
    }
    window()->close();
    // Nothing after the close touches a member of this panel, whose window has just been closed;
    // keep it that way when adding steps.
    if (MainWindow* main = MainWindow::instance())
        main->showBottomTab(QStringLiteral("Replay"));
}

void ReplayPanel::repaintBars()
{
    statusBar_->update();
    positionBar_->update();
}

// Brings every control in line with the configuration and the engine's channels. It runs on each
// change of either, so texts, icons and styles are set only when they differ, and the slider is
// moved without emitting, or the refresh would itself change the replay state.
void ReplayPanel::refresh()
{
    const ReplaySource* replay = replayConfig(store_);
    // Without a Replay input the whole panel is disabled, and the controls keep their last look
    // until one is there again.
    setEnabled(replay != nullptr);
    if (!replay) {
        fillTable(false);  // empties it
        return;
    }
    setReplayStyle(live_, replay->live ? replaystyle::alert : replaystyle::base);
    setReplayStyle(monitorsButton_, monitors_->isVisible() ? replaystyle::active : replaystyle::base);
    const int current = replaySelectedList(store_);
    for (int i = 0; i < kReplayLists; ++i) {
        QPushButton* button = listButtons_[i];
        // The list of names may be shorter than the number of lists, and a name may be empty; both
        // fall back to the number. With the names "Goals" and "" the buttons read "Goals", "2",
        // "3" and so on.
        const bool named = i < int(replay->eventNames.size()) && !replay->eventNames[i].empty();
        const QString text = named ? QString::fromStdString(replay->eventNames[i]) : QString::number(i + 1);
        if (button->text() != text)
            button->setText(text);
        // A text 60 pixels wide gives a button of 74; a short one such as "7" stays at 37.
        button->setFixedWidth(std::max(37, button->fontMetrics().horizontalAdvance(text) + 14));
        setReplayStyle(button, i == current ? replaystyle::selectedList : replaystyle::otherList);
    }
    const std::string mode = replay_.mode();
    setReplayStyle(linked_, mode == "AB" ? replaystyle::active : replaystyle::base);
    setReplayStyle(channelA_, mode == "A" ? replaystyle::active : replaystyle::base);
    setReplayStyle(channelB_, mode == "B" ? replaystyle::active : replaystyle::base);
    // The count is the highest camera slot in use, so cameras in slots 1 and 3 show the buttons 1
    // to 3. At least button 1 stays visible when there is no camera.
    const int shownAngles = std::max(1, replayCameraCount(store_));
    for (int c = 0; c < 2; ++c) {
        const int camera = replay_.channel(c).camera;
        for (int k = 1; k <= 16; ++k) {
            // Channel cameras count from 0 and buttons from 1, so camera 0 lights button 1. All 16
            // buttons exist from the start and are only shown or hidden.
            QPushButton* angle = angleButtons_[c][k];
            angle->setVisible(k <= shownAngles);
            setReplayStyle(angle, k == camera + 1 ? replaystyle::active : replaystyle::base);
        }
    }
    setReplayStyle(quad_, replay->quad ? replaystyle::active : replaystyle::base);
    const bool recording = replay_.isRecording();
    const ReplayChannel& first = replay_.channel(mode == "B" ? 1 : 0);
    const bool pause = first.playing && !replay->live;
    // Packs both icon states into one number: recording adds 1, pause adds 2, so recording during
    // playback gives 3. The icons are drawn again only when this number changes, not on each
    // refresh.
    const int icons = (recording ? 1 : 0) | (pause ? 2 : 0);
    if (icons != iconState_) {
        iconState_ = icons;
        record_->setIcon(makeIcon(QStringLiteral("record"), QColor(recording ? "#F6D1D1" : "#D8DADD"), 20));
        record_->setIconSize(QSize(20, 20));
        playPause_->setIcon(makeIcon(pause ? QStringLiteral("pause") : QStringLiteral("play"), kWhite, 18));
        playPause_->setIconSize(QSize(18, 18));
    }
    setReplayStyle(record_, recording ? replaystyle::alert : replaystyle::base);
    setReplayStyle(reverse_, replay->reverse ? replaystyle::active : replaystyle::base);
    setReplayStyle(loop_, replay->loop ? replaystyle::active : replaystyle::base);
    setReplayStyle(music_, replay->music ? replaystyle::active : replaystyle::base);
    setReplayStyle(playEvents_, first.sequenceActive ? replaystyle::active : replaystyle::base);
    // Previous and next step through a running sequence of events, so they are off while there is
    // none.
    previous_->setEnabled(first.sequenceActive);
    next_->setEnabled(first.sequenceActive);
    const long percent = std::lround(replay->speed * 100);
    // The padding must be appended in both cases, because a style sheet set here replaces the one
    // given when the button was built.
    for (auto& [buttonPercent, button] : speedButtons_)
        setReplayStyle(button, (buttonPercent == percent ? replaystyle::active : replaystyle::base) + kSpeedPadding);
    if (!speedSlider_->isSliderDown()) {
        // A speed of 1.5 is shown as 100, the slider's end. If that were emitted, setSpeed(1.0)
        // would follow and a mere refresh would slow the replay. A slider held by the user is not
        // moved at all.
        const QSignalBlocker blocker(speedSlider_);
        speedSlider_->setValue(int(std::lround(std::min(replay->speed, 1.0) * 100)));
    }
    fillTable(false);
    repaintBars();
    // Fills the monitors only when they are visible with an empty grid; a filled grid is not
    // rebuilt on every change.
    if (monitors_->isVisible() && monitorGrid_->count() == 0)
        rebuildMonitors();
}

void ReplayPanel::updateRecordingLabel()
{
    // Outside a recording the label is emptied once and the disk is not asked.
    if (!replay_.isRecording()) {
        if (!recordingLabel_->text().isEmpty())
            recordingLabel_->clear();
        return;
    }
    // The volume's free space, asked once a second rather than on every
    // 100 ms update; unmeasurable counts as none left.
    if (!freeMeasured_.isValid() || freeMeasured_.elapsed() >= 1000) {
        const QStorageInfo volume(QString::fromStdString(replay_.sessionFolder()));
        freeBytes_ = volume.isValid() && volume.isReady() ? double(volume.bytesAvailable()) : 0;
        freeMeasured_.start();
    }
    const QString text = replaybars::recordingText(replay_, freeBytes_);
    // The text is set only when it differs, which spares a relayout on most ticks of the timer if
    // it reads the same.
    if (recordingLabel_->text() != text)
        recordingLabel_->setText(text);
}

bool ReplayPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel comes first, for any object in the application; other events matter only on the
    // table's viewport. Returning true keeps the event from its receiver, so whatever is not
    // handled has to return false.
    if (event->type() == QEvent::Wheel)
        return handleWheel(watched, static_cast<QWheelEvent*>(event));
    if (table_ && watched == table_->viewport())
        return viewportEvent(event);
    return false;
}

// Decides from the modifiers what the wheel controls, gathers its movement into whole notches and
// applies them. False leaves the event to the widget under the pointer.
bool ReplayPanel::handleWheel(QObject* watched, QWheelEvent* event)
{
    auto* target = qobject_cast<QWidget*>(watched);
    // The application's filter also sees objects that are no widgets, such as native windows, and
    // the cast drops them. An open dialog or popup keeps the wheel to itself, and a hidden or
    // disabled panel does not react.
    if (!target || !isVisible() || !isEnabled() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return false;
    QWidget* own = target->window();
    // Accepts the panel's own window and the main window, so an undocked panel can also be driven
    // from over the main window, though only with a modifier.
    if (own != window() && own != MainWindow::instance())
        return false;
    // Drops flags such as the keypad's, which would spoil the exact comparisons below. Since they
    // are exact, a combination like Shift with Control matches none and is passed on.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    enum class Mode { Speed, Frames, Seconds } mode;
    if (modifiers == Qt::NoModifier) {
        const bool playing = replay_.channel(0).playing || replay_.channel(1).playing;
        const bool overPanel = target == this || isAncestorOf(target);
        const bool overTable = target == table_ || table_->isAncestorOf(target);
        // Without a modifier the wheel sets the speed only while a channel plays and the pointer
        // is on the panel but not on the table, which needs it for scrolling.
        if (!playing || !overPanel || overTable)
            return false;
        mode = Mode::Speed;
    } else if (modifiers == Qt::ShiftModifier) {
        mode = Mode::Speed;
    } else if (modifiers == Qt::ControlModifier || modifiers == Qt::MetaModifier) {
        mode = Mode::Frames;
    } else if (modifiers == Qt::AltModifier) {
        mode = Mode::Seconds;
    } else {
        return false;
    }
    const QPoint delta = event->angleDelta();
    // On some platforms a held modifier turns the vertical wheel into a horizontal one, so x is
    // used when y is 0.
    wheelRemainder_ += delta.y() != 0 ? delta.y() : delta.x();
    const int steps = wheelRemainder_ / kWheelNotch;
    // Part of a notch is kept for later and the event still consumed, or the widget below would
    // scroll in between.
    if (steps == 0)
        return true;
    // Keeps what is left with its sign, as integer division cuts towards zero: 150 gives one step
    // and leaves 30, and -150 gives minus one step and leaves -30.
    wheelRemainder_ %= kWheelNotch;
    const ReplaySource* replay = replayConfig(store_);
    switch (mode) {
    case Mode::Speed: {
        const double speed = replay ? replay->speed : 1;
        // Each notch is worth 0.05: from 0.5, three notches up give 0.65. Rounding to hundredths
        // keeps binary fractions from piling up, which would also stop the speed from matching a
        // button.
        replay_.setSpeed(std::round((speed + steps * kWheelSpeedStep) * 100) / 100);
        break;
    }
    case Mode::Frames:
        // The sign carries the direction: two notches back send "-2".
        run("ReplayJumpFrames", QString::number(steps));
        break;
    case Mode::Seconds:
        // Live mode is left and the channels are stopped before the seek, so the wheel moves a
        // standing playhead rather than one that runs on.
        if (replay && replay->live)
            replay_.setLive(false);
        for (int c : replay_.channelsFor(""))
            replay_.channel(c).playing = false;
        // Positions are in milliseconds, one second to a notch: from 42000, two notches back seek
        // to 40000.
        replay_.seek(replay_.channelPosition(-1) + steps * 1000.0);
        break;
    }
    return true;
}

}  // namespace kvn
