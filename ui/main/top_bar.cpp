// The top bar: preset commands on the left, Pause Inputs, Basic/Advanced,
// Settings and Help on the right, and floating over it the Fullscreen and
// transition-panel buttons with the output indicators, placed against the
// monitors' centre column.
#include "ui/main/top_bar.h"

#include "app/module_context.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/running_sources.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/input_types.h"
#include "model/preset_formats.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/main/dark_bar.h"
#include "ui/main/fullscreen_menu.h"
#include "ui/main/help_menu.h"
#include "ui/main/main_window.h"
#include "ui/main/monitors_panel.h"
#include "ui/main/notices.h"
#include "ui/main/preset_commands.h"
#include "ui/main/status_texts.h"
#include "ui/main/window_glue.h"
#include "ui/settings/settings_pages.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <algorithm>

namespace kvn {

namespace {

// These strings are both the menu labels and the values written to transitionDisplay.position, so
// rewording one also changes what is stored and compared.
const char* const kPlacements[] = {"Centre", "Bottom Left", "Bottom Centre", "Bottom Right"};

// Padding is 0 so that the 20 px added by fitIndicatorWidth are the button's whole side margin;
// the bold weight makes the text wider than in the default style.
const QString kSoloSheet = QStringLiteral(
    "QPushButton{background:#E8C000;border:1px solid #FFE040;color:#000;font-weight:700;padding:0px;}");

// Places in the indicator list (REC, STREAM, MC, EXT, SRT, SOLO).
constexpr std::size_t kRecIndicator = 0;
// buildTopBar creates the indicators and indicatorConditions lists their flags in this same order.
// One inserted in between shifts these places, and refreshTopBar would then colour the wrong
// button.
constexpr std::size_t kStreamIndicator = 1;
constexpr std::size_t kSrtIndicator = 4;

// False for an empty list, so no streams or no SRT outputs count as nothing set.
bool anySet(const std::vector<bool>& bits)
{
    return std::find(bits.begin(), bits.end(), true) != bits.end();
}

// " (Connection refused)": why the first stream without its connection
// that says why never got one; empty when it dropped.
QString refusalText(const OutputsStatus& status)
{
    // The two lists may differ in length, and a missing reason counts as empty. With down {true,
    // true} and reasons {"", "Connection refused"}, the first stream is skipped and the second
    // gives " (Connection refused)".
    for (std::size_t i = 0; i < status.streamingDown.size(); ++i) {
        const std::string reason = i < status.streamingReason.size() ? status.streamingReason[i] : std::string();
        if (!status.streamingDown[i] || reason.empty())
            continue;  // off, on air or still making its first connection
        // The search ends at the first stream that is down with a reason. If that reason is
        // kConnectionLost the text is empty, even when a later stream was refused.
        return reason == kConnectionLost ? QString() : QStringLiteral(" (") + QString::fromStdString(reason) + ")";
    }
    return {};
}

// For functions that need no arguments. Nothing is read back here; the buttons get their new look
// from the state, in the refresh methods.
void runNamed(Engine& engine, const char* name)
{
    engine.tryExecute(makeFunctionCall(name));
}

void setTip(QWidget* widget, const QString& tip)
{
    // Qt sends a tooltip change event on every setToolTip, so a refresh that finds the same text
    // leaves the widget alone.
    if (widget->toolTip() != tip)
        widget->setToolTip(tip);
}

// As wide as the text in the font the style gives it, plus 20 px, so that
// bold text is never clipped.
void fitIndicatorWidth(Btn* button)
{
    // The style sheet's font reaches the button when it is polished. Measured earlier, the text
    // could be taken in the default font; a text 30 px wide in the final font gives a button of 50
    // px.
    button->ensurePolished();
    button->setFixedWidth(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 20);
}

QIcon barIcon(const char* name)
{
    return makeIcon(QLatin1String(name), QColor(QStringLiteral("#D8DADD")), 16);
}

}  // namespace

// A page is chosen by its title: fillSettingsMenu passes the titles of settingsPages(), while
// buildTopBar passes literals such as "Display" and "Recording". Those literals have to follow
// when a title changes.
void openSettingsPage(const WindowOpeners* openers, const QString& page)
{
    openOrNotice(openers, kOpenSettingsPage, page, "Settings", QStringLiteral("Settings"));
}

void fillSettingsMenu(QMenu* menu, const WindowOpeners* openers)
{
    // The title is copied into the action, so the action does not depend on the loop's page.
    // `openers` is kept as a bare pointer and must outlive the menu.
    for (const SettingsPage& page : settingsPages())
        menu->addAction(page.title, [openers, title = page.title] { openSettingsPage(openers, title); });
}

// The window's topBar must be set first, because it becomes the button's parent. The place in
// `indicators` is simply the order of the calls, which refreshTopBar relies on when it pairs
// buttons with conditions.
Btn* makeIndicator(MainWindow* window, const QString& text, const QString& toolTip, std::function<void()> action)
{
    auto* button = new Btn(text, toolTip, window->topBar);
    button->setObjectName(QStringLiteral("indicator") + text);
    button->setLive(true);
    fitIndicatorWidth(button);
    // Starts hidden; refreshTopBar shows it once its condition holds.
    button->hide();
    QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
    window->indicators.push_back(button);
    return button;
}

// Works on the given state alone and touches no widget. Solo is looked for on the inputs first,
// then on the buses.
std::vector<bool> indicatorConditions(const ProductionState& show)
{
    const OutputsStatus& status = show.outputsStatus;
    bool solo = std::any_of(show.inputs.begin(), show.inputs.end(),
                            [](const InputState& input) { return input.audio.solo; });
    // `!solo` does more than end the loop early: the body assigns, so without it a bus that is not
    // soloed would overwrite a solo already found on an input or an earlier bus.
    for (int bus = 0; bus < 7 && !solo; ++bus)
        solo = show.audio.buses.bus(bus).solo;
    // REC shows a take that runs, never one that ended (the status line and
    // the Record button say what ended it); STREAM stays, in trouble, while
    // what ended a stream by itself stands.
    return {status.recording,
            anyStreamRuns(status) || status.streamingError.has_value(),
            status.multiCorder,
            status.external,
            anySet(status.srt),
            solo};
}

void pausePlayingInputs(Engine& engine)
{
    // Copies of the keys, not pointers to the inputs, so they stay valid whatever a pause does to
    // the input list.
    std::vector<std::string> keys;
    for (const InputState& input : engine.store().state.inputs) {
        // Those with a media transport; cameras, colours and streams go on.
        if (isPlaybackType(input.type) && playState(input) == PlayState::Running)
            keys.push_back(input.key);
    }
    // Keys first: pausing changes the show under the loop.
    for (const std::string& key : keys)
        engine.sources().pause(key);
}

void showRecentPresetsMenu(Store& store, const QPoint& at)
{
    // The menu lives on the stack and exec blocks until it closes, so the actions may hold `store`
    // by reference.
    QMenu menu;
    const std::vector<std::string> recent = store.settings.recentPresets;
    for (const std::string& path : recent) {
        // Each action captures its own copy of the path; the opening itself goes through the
        // variant that asks for confirmation.
        const QString file = QString::fromStdString(path);
        menu.addAction(file, [&store, file] { openPresetFileConfirmed(store, file); });
    }
    // Without recent presets there is no separator at the top of the menu.
    if (!menu.isEmpty())
        menu.addSeparator();
    for (const PresetFormat& format : presetFormats()) {
        // The label is used whole to choose the format in the dialog, but shortened for the menu:
        // everything from the first " (" on is cut, so "Name (*.ext)" reads "Open Name…".
        const QString label = format.label;
        menu.addAction(QStringLiteral("Open ") + label.section(QStringLiteral(" ("), 0, 0) + QStringLiteral("…"),
                       [&store, label] { openPresetDialog(store, label); });
    }
    if (!presetFormats().empty())
        menu.addSeparator();
    // Empties the stored list, not this menu, which closes on the click; the next one is built
    // from the settings again.
    menu.addAction(QStringLiteral("Clear"), [&store] {
        store.patchSettings([](AppSettings& settings) { settings.recentPresets.clear(); });
    });
    menu.exec(at);
}

void showTransitionPlacementMenu(Store& store, const QPoint& at)
{
    QMenu menu;
    // A stored position that equals none of the four leaves every entry unticked.
    const std::string current = store.settings.options.transitionDisplay.position;
    for (const char* place : kPlacements) {
        QAction* action = menu.addAction(QLatin1String(place));
        action->setCheckable(true);
        action->setChecked(current == place);
        // A std::string copy, so the handler stores exactly the text that is compared with the
        // setting above.
        const std::string chosen = place;
        QObject::connect(action, &QAction::triggered, &menu, [&store, chosen] {
            // Position and visibility change in one patch, so no state in between shows the panel
            // at its old place.
            store.patchSettings([&](AppSettings& settings) {
                settings.options.transitionDisplay.position = chosen;
                settings.options.transitionDisplay.visible = true;
            });
        });
    }
    menu.exec(at);
}

// Creates every button once and connects it; texts, colours and visibility that depend on the show
// are left to refreshTopBar and refreshTransitionButton. The left and right groups are in the
// layout, while the floating buttons and indicators are children of the bar without a layout place
// and are positioned by hand.
QWidget* MainWindow::buildTopBar()
{
    QWidget* bar = darkBar(26, this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);

    auto* presetLabel = new QLabel(QStringLiteral("Preset"), bar);
    presetLabel->setStyleSheet(QStringLiteral("color:#fff;font-weight:700;background:transparent;padding-right:6px;"));
    layout->addWidget(presetLabel);

    auto* newButton = new Btn(QStringLiteral("New"), QStringLiteral("New Preset"), bar);
    connect(newButton, &QPushButton::clicked, this, [this] { presetNew(store_); });
    auto* openButton = new SplitBtn(QStringLiteral("Open"), QStringLiteral("Open a Preset"), bar);
    // An empty format here, where the entries of the drop-down pass the label of one format.
    connect(openButton, &SplitBtn::clicked, this, [this] { openPresetDialog(store_, QString()); });
    connect(openButton, &SplitBtn::menuRequested, this, [this](QPoint at) { showRecentPresetsMenu(store_, at); });
    auto* save = new Btn(QStringLiteral("Save"), QStringLiteral("Save changes to currently open Preset file"), bar);
    // The flag is what separates the two commands: false for Save, true for Save As.
    connect(save, &QPushButton::clicked, this, [this] { savePresetAs(store_, false); });
    auto* saveAs = new SplitBtn(QStringLiteral("Save As"), QStringLiteral("Save to a new Preset file"), bar);
    connect(saveAs, &SplitBtn::clicked, this, [this] { savePresetAs(store_, true); });
    connect(saveAs, &SplitBtn::menuRequested, this, [this](QPoint at) {
        QMenu menu;
        menu.addAction(QStringLiteral("Save As Bundle"), [this] { saveBundleAs(store_); });
        menu.exec(at);
    });
    auto* last = new Btn(QStringLiteral("Last"), QStringLiteral("Open the last Preset"), bar);
    connect(last, &QPushButton::clicked, this, [this] { openLastPresetConfirmed(store_); });
    // Named as the function it runs: "Undo" puts the closed input back.
    restoreButton = new Btn(QStringLiteral("Undo"), QStringLiteral("Restore closed input"), bar);
    restoreButton->setIcon(barIcon("restore"));
    restoreButton->hide();
    connect(restoreButton, &QPushButton::clicked, this, [this] { engine_.inputList().undoRemove(); });
    // The list type is spelled out because the buttons are of different classes, from which the
    // compiler cannot deduce a common element type.
    for (QWidget* widget : std::initializer_list<QWidget*>{newButton, openButton, save, saveAs, last, restoreButton})
        layout->addWidget(widget);
    // The stretch takes the free width and keeps the two groups at the ends, leaving the middle
    // for the floating controls.
    layout->addStretch();

    pauseButton = new Btn(QStringLiteral("Pause Inputs"), QStringLiteral("Pause all currently playing video inputs"), bar);
    connect(pauseButton, &QPushButton::clicked, this, [this] { pausePlayingInputs(engine_); });
    basicButton = new Btn(QStringLiteral("Basic"),
                          QStringLiteral("Toggle the display of advanced buttons within the main window"), bar);
    // Changes the state only; the button's text follows when refreshTopBar next runs.
    connect(basicButton, &QPushButton::clicked, this,
            [this] { store_.patch([](ProductionState& show) { show.ui.basic = !show.ui.basic; }, false); });
    auto* settings = new SplitBtn(QStringLiteral("Settings"), QStringLiteral("Settings"), bar);
    // Read once here and captured as a pointer by the handlers below. The Fullscreen menu reads it
    // from context_ at each click instead.
    const WindowOpeners* openers = context_.windowOpeners;
    connect(settings, &SplitBtn::clicked, this, [openers] { openSettingsPage(openers, QStringLiteral("Display")); });
    connect(settings, &SplitBtn::menuRequested, this, [openers](QPoint at) {
        QMenu menu;
        fillSettingsMenu(&menu, openers);
        menu.exec(at);
    });
    auto* help = new Btn(QStringLiteral("?"), QStringLiteral("Help: What's New, updates, reporting a bug, Kavren support"),
                         bar);
    help->setFixedWidth(22);
    connect(help, &QPushButton::clicked, this, [this, help] { showHelpMenu(store_, help); });
    for (QWidget* widget : std::initializer_list<QWidget*>{pauseButton, basicButton, settings, help})
        layout->addWidget(widget);

    // Floating over the bar, placed by placeMonitorControls.
    fullscreenButton =
        new SplitBtn(QStringLiteral("Fullscreen"), QStringLiteral("Toggle on or off the Fullscreen Output display"), bar);
    // placeMonitorControls repeats this 120 as a number, and its 128 is this width plus a gap of
    // 8; change them together.
    fullscreenButton->setFixedWidth(120);
    connect(fullscreenButton, &SplitBtn::clicked, this, [this] { runNamed(engine_, "Fullscreen"); });
    connect(fullscreenButton, &SplitBtn::menuRequested, this,
            [this](QPoint at) { showFullscreenMenu(engine_, context_.outputProbes, context_.windowOpeners, at); });
    transitionButton = new SplitBtn(
        QString(), QStringLiteral("Show or hide the transition panel (Quick Play, Cut, T-Bar …). The arrow: where it sits"),
        bar);
    transitionButton->mainButton()->setIcon(barIcon("tbar"));
    transitionButton->mainButton()->setStyleSheet(QStringLiteral("padding:0px;"));
    transitionButton->setFixedWidth(42);
    connect(transitionButton, &SplitBtn::clicked, this, [this] { runNamed(engine_, "TransitionPanelShowHide"); });
    connect(transitionButton, &SplitBtn::menuRequested, this,
            [this](QPoint at) { showTransitionPlacementMenu(store_, at); });

    // Must come before the makeIndicator calls, which take their parent from topBar.
    topBar = bar;
    // The order of these calls has to match kRecIndicator, kStreamIndicator, kSrtIndicator and the
    // list returned by indicatorConditions.
    makeIndicator(this, QStringLiteral("REC"), QStringLiteral("Recording"),
                  [openers] { openSettingsPage(openers, QStringLiteral("Recording")); });
    makeIndicator(this, QStringLiteral("STREAM"), QStringLiteral("Streaming"),
                  [] { runFunctionOrNotice(QStringLiteral("streamingStatus")); });
    makeIndicator(this, QStringLiteral("MC"), QStringLiteral("MultiCorder is recording"),
                  [] { runFunctionOrNotice(QStringLiteral("multiCorder")); });
    makeIndicator(this, QStringLiteral("EXT"), QStringLiteral("External Output is running"),
                  [] { runFunctionOrNotice(QStringLiteral("externalInfo")); });
    makeIndicator(this, QStringLiteral("SRT"), QStringLiteral("SRT Output is on"),
                  [openers] { openSettingsPage(openers, QStringLiteral("Outputs / NDI / OMT / SRT")); });
    Btn* solo = makeIndicator(
        this, QStringLiteral("SOLO"),
        QStringLiteral("Solo is on: only soloed audio is heard in the headphones. Click to turn every Solo off"),
        [this] { runNamed(engine_, "SoloAllOff"); });
    // Solo has a look of its own, so the live state that makeIndicator gave it is taken off again.
    solo->setLive(false);
    solo->setStyleSheet(kSoloSheet);
    // The width was fitted before the bold style sheet was set, so it is measured once more.
    fitIndicatorWidth(solo);
    return bar;
}

void MainWindow::placeMonitorControls()
{
    // May be called before the monitors or the buttons exist; there is nothing to align then.
    if (!monitors || !fullscreenButton)
        return;
    const int h = topBar->height() - 4;
    const int tw = transitionButton->width();
    // Every control sits 2 px from the top and is 4 px lower than the bar, which leaves 2 px free
    // below as well.
    const auto place = [h](QWidget* widget, int x, int width) { widget->setGeometry(x, 2, width, h); };
    if (monitors->centreAtBottom()) {
        // Here the row grows leftward from Pause Inputs. With that button at x = 900, Fullscreen
        // is at 772, the 42 px transition button at 726, and a visible REC 40 px wide at 682, so
        // REC ends up nearest to the transition button.
        const int x = pauseButton->geometry().left();
        place(fullscreenButton, x - 128, 120);
        place(transitionButton, x - 128 - tw - 4, tw);
        int cursor = transitionButton->geometry().left();
        for (Btn* indicator : indicators) {
            // A hidden indicator takes no room: it is placed at the cursor without moving it, so
            // the visible ones stay 4 px apart.
            if (indicator->isVisible())
                cursor -= indicator->width() + 4;
            place(indicator, cursor, indicator->width());
            indicator->raise();
        }
    } else {
        const QRect centre = monitors->centreRect();
        // Both lie inside the window: map through it.
        const int c = topBar->mapFrom(this, monitors->mapTo(this, centre.topLeft())).x();
        const int cw = centre.width();
        // Fullscreen takes the exact width of the monitors' centre column and overrides its fixed
        // width's place in the other arrangement.
        place(fullscreenButton, c, cw);
        int cursor = c + cw + 4;
        // The transition button goes left of Fullscreen only if it clears Undo by more than 4 px.
        // With c = 600 and a width of 42 it would start at 554, so Undo must end before 550;
        // otherwise it goes to the right and the indicators start after it.
        if (c - tw - 4 > restoreButton->geometry().right() + 4) {
            place(transitionButton, c - tw - 4, tw);
        } else {
            place(transitionButton, cursor, tw);
            cursor += tw + 4;
        }
        for (Btn* indicator : indicators) {
            place(indicator, cursor, indicator->width());
            indicator->raise();
            if (indicator->isVisible())
                cursor += indicator->width() + 4;
        }
    }
    // Raised last, so that these two lie above the bar's other children wherever they overlap.
    fullscreenButton->raise();
    transitionButton->raise();
}

// Brings the bar in line with the store's state. It needs buildTopBar to have run, since it uses
// the buttons and indexes `indicators` without a check.
void MainWindow::refreshTopBar()
{
    const ProductionState& show = store_.state;
    const OutputsStatus& status = show.outputsStatus;
    // The text names the mode a click leads to, not the current one: in basic mode the button says
    // "Advanced".
    const QString mode = show.ui.basic ? QStringLiteral("Advanced") : QStringLiteral("Basic");
    if (basicButton->text() != mode)
        basicButton->setText(mode);

    const std::vector<InputState>& closed = show.ui.closedInputs;
    // isVisibleTo asks whether the button would show if the bar did. isVisible is false for every
    // button while the window itself is hidden, so it would report a change that is none.
    if (restoreButton->isVisibleTo(topBar) != !closed.empty())
        restoreButton->setVisible(!closed.empty());
    // back() is undefined on an empty list, hence the check.
    if (!closed.empty())
        setTip(restoreButton, QStringLiteral("Restore closed input: ") + QString::fromStdString(closed.back().title));

    fullscreenButton->mainButton()->setOn(status.fullscreen);
    fullscreenButton->arrowButton()->setOn(status.fullscreen);

    // One flag per indicator, matched by place; the loop stops at the shorter list.
    const std::vector<bool> shown = indicatorConditions(show);
    bool moved = false;
    for (std::size_t i = 0; i < indicators.size() && i < shown.size(); ++i) {
        if (indicators[i]->isVisibleTo(topBar) == shown[i])
            continue;
        indicators[i]->setVisible(shown[i]);
        moved = true;
    }
    // Positions depend on which indicators are visible, so they are worked out once, after all
    // flags are applied.
    if (moved)
        placeMonitorControls();

    // A take that drops frames warns, with its count, as one does one of
    // whose recordings ended by itself, saying which.
    Btn* rec = indicators[kRecIndicator];
    const bool recDrops = status.recordingDropped > 0;
    const bool recPartStopped = !status.recordingStopped.empty();
    rec->setWarn(recDrops || recPartStopped);
    rec->setLive(!recDrops && !recPartStopped);
    QString recTip = recPartStopped ? QString::fromStdString(status.recordingStopped) + QStringLiteral(" stopped") : QString();
    // Both troubles share one tip: a stopped recording comes first and the dropped frames follow
    // after "; ". With drops alone the tip starts with "Recording: ".
    if (recDrops)
        recTip += (recTip.isEmpty() ? QStringLiteral("Recording: ") : QStringLiteral("; ")) +
                  QString::fromStdString(droppedFramesText(status.recordingDropped, status.recordingFrames));
    setTip(rec, recTip.isEmpty() ? QStringLiteral("Recording") : recTip);

    Btn* stream = indicators[kStreamIndicator];
    const std::vector<bool>& down = status.streamingDown;
    // A stream is on air only while connected: before its first connection
    // it is connecting, after a refusal or a loss it has no connection.
    std::vector<bool> connecting(down.size()), lost(down.size());
    for (std::size_t i = 0; i < down.size(); ++i) {
        // A reason tells the two cases apart. With down {true, true, false} and reasons {"",
        // "Connection refused", ""}, the first stream is connecting, the second is lost and the
        // third is in neither list.
        const bool told = i < status.streamingReason.size() && !status.streamingReason[i].empty();
        connecting[i] = down[i] && !told;
        lost[i] = down[i] && told;
    }
    QString downTip;
    if (anySet(connecting))
        downTip = QStringLiteral("connecting Stream ") + listSetBits(connecting);
    if (anySet(lost))
        downTip += (downTip.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("no connection on Stream ") +
                   listSetBits(lost) + refusalText(status) + QStringLiteral(", reconnecting");
    const bool streamDrops = status.streamingDropped > 0;
    // An error left by one stream does not count as an end while another stream still runs.
    const bool streamEnded = !anyStreamRuns(status) && status.streamingError.has_value();
    stream->setWarn(anySet(down) || streamDrops || streamEnded);
    stream->setLive(!anySet(down) && !streamDrops && !streamEnded);
    // The gravest state wins the tip: ended, then without connection, then dropping frames. The
    // error is dereferenced only when streamEnded has confirmed that it is there.
    setTip(stream, streamEnded ? QStringLiteral("Streaming stopped: ") + QString::fromStdString(*status.streamingError)
                   : anySet(down) ? QStringLiteral("Streaming: ") + downTip
                   : streamDrops ? QStringLiteral("Streaming: ") +
                                       QString::fromStdString(droppedFramesText(status.streamingDropped,
                                                                                status.streamingFrames))
                                 : QStringLiteral("Streaming"));

    Btn* srt = indicators[kSrtIndicator];
    // One connected output is enough for the live look, and the tip then lists just the connected
    // ones. With none connected it lists those that are switched on.
    const bool connected = anySet(status.srtConnected);
    srt->setLive(connected);
    srt->setWarn(!connected);
    setTip(srt, connected ? QStringLiteral("SRT Output ") + listSetBits(status.srtConnected) + QStringLiteral(" connected")
                          : QStringLiteral("SRT Output ") + listSetBits(status.srt) +
                                QStringLiteral(" on, waiting for the connection"));
}

// Reads the settings, not the show, so it is separate from refreshTopBar. Both halves of the split
// button are set, to look like one.
void MainWindow::refreshTransitionButton()
{
    const bool visible = store_.settings.options.transitionDisplay.visible;
    transitionButton->mainButton()->setOn(visible);
    transitionButton->arrowButton()->setOn(visible);
}

}  // namespace kvn
