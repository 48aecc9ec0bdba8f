// The bottom bar: Add Input, the output group (Record, MultiCorder,
// External, Stream, OMT, NDI, SRT, PlayList, each behind its settings
// button) and the tool buttons, and its step of the main window's refresh.
#include "ui/main/bottom_bar.h"

#include "app/module_context.h"
#include "engine/engine.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/main/add_input_menu.h"
#include "ui/main/dark_bar.h"
#include "ui/main/main_window.h"
#include "ui/main/output_menus.h"
#include "ui/main/status_texts.h"
#include "ui/main/tools_menu.h"
#include "ui/main/top_bar.h"
#include "ui/main/window_glue.h"
#include "ui/windows/message_boxes.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <algorithm>

namespace kvn {

namespace {

// Used both as the page name handed to openSettingsPage and as wording in the settings buttons'
// tips, so a change here changes both.
const QString kOutputsPage = QStringLiteral("Outputs / NDI / OMT / SRT");
const QColor kBottomIconColour(0xD8, 0xDA, 0xDD);

// True when at least one output's bit is set; an empty list counts as all off.
bool anyOn(const std::vector<bool>& bits)
{
    return std::find(bits.begin(), bits.end(), true) != bits.end();
}

// The refresh sets the tips again and again; the comparison spares the widget a tool tip change
// event when the text is the same.
void setBarTip(QWidget* widget, const QString& tip)
{
    if (widget->toolTip() != tip)
        widget->setToolTip(tip);
}

Btn* bottomIconButton(const QString& icon, const QString& toolTip, QWidget* parent)
{
    auto* button = new Btn(QString(), toolTip, parent);
    button->setIcon(makeIcon(icon, kBottomIconColour, 16));
    button->setFixedWidth(26);
    return button;
}

// One output group: the settings button first, then its buttons, 10 px from the next.
QHBoxLayout* addOutputGroup(QHBoxLayout* outputs)
{
    auto* group = new QHBoxLayout;
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(3);
    // The first group gets no gap before it. The spacers count as items too, which does no harm as
    // the test is just for an empty layout.
    if (outputs->count() > 0)
        outputs->addSpacing(10);
    outputs->addLayout(group);
    return group;
}

}  // namespace

// The button becomes a child of window->outputGroup, so buildBottomBar has to create that widget
// before the first call.
Btn* makeGearButton(MainWindow* window, const QString& toolTip)
{
    auto* button = new Btn(QString(), toolTip, window->outputGroup);
    button->setIcon(makeIcon(QStringLiteral("gear"), kBottomIconColour, 16));
    button->setFixedWidth(24);
    return button;
}

// Wires one family's pair of buttons. The window is the context object of both connections, so
// they end with it, and the family name is copied because the clicks come long after this call.
void connectNetOutputButtons(MainWindow* window, Btn* mainButton, Btn* settingsButton, const QString& family)
{
    const WindowOpeners* openers = window->context().windowOpeners;
    // Opening the settings is not subject to the lock; the main button's lock test sits in
    // toggleNetOutputs.
    QObject::connect(settingsButton, &QPushButton::clicked, window,
                     [openers] { openSettingsPage(openers, kOutputsPage); });
    QObject::connect(mainButton, &QPushButton::clicked, window,
                     [window, openers, family] { toggleNetOutputs(window->engine(), openers, family); });
}

// Tells whether a click on the family's button has anything to start. SRT always passes, so for
// SRT toggleNetOutputs goes straight to the engine and shows the error it gives.
bool netOutputsSetUp(const OutputsSettings& outputs, const QString& family)
{
    if (family == QLatin1String("SRT"))
        return true;
    // Any family other than SRT and NDI is read as OMT.
    const bool ndi = family == QLatin1String("NDI");
    // Only the first eight slots count, and fewer when the list is shorter; the cap also keeps the
    // index within the list.
    const std::size_t count = std::min<std::size_t>(outputs.slots.size(), 8);
    for (std::size_t i = 0; i < count; ++i)
        if (ndi ? outputs.slots[i].ndi : outputs.slots[i].omt)
            return true;
    // With no slot turned on, the audio outputs or the cameras alone are enough.
    return ndi ? outputs.audioNdi || outputs.cameraNdi : outputs.audioOmt || outputs.cameraOmt;
}

// A click first has to pass the lock, which ends it without a message, then the set-up test, then
// the engine. Failing either of the last two shows a toast and opens the outputs page, so that the
// user lands where the cause can be changed.
void toggleNetOutputs(Engine& engine, const WindowOpeners* openers, const QString& family)
{
    const Store& store = engine.store();
    if (store.state.ui.locked)
        return;
    if (!netOutputsSetUp(store.settings.outputs, family)) {
        showToast(QStringLiteral("No ") + family + QStringLiteral(" output is set up: turn ") + family
                      + QStringLiteral(" on for an output, the audio outputs or the cameras here"),
                  6000);
        openSettingsPage(openers, kOutputsPage);
        return;
    }
    std::string error;
    // The function name is put together from the family: "NDI" calls StartStopNDIOutput. One
    // function both starts and stops, so no current state is needed here.
    if (!engine.tryExecute(makeFunctionCall("StartStop" + family.toStdString() + "Output"), &error)) {
        showToast(QString::fromStdString(error), 6000);
        openSettingsPage(openers, kOutputsPage);
    }
}

// Three states from two bit lists: off, on but waiting (warn), and connected (live). One
// connection is enough for live: with two outputs on and one connected, the button is live, does
// not warn, and the tip lists just the connected one.
NetButtonState srtButtonState(const OutputsStatus& status)
{
    NetButtonState state;
    const bool on = anyOn(status.srt);
    const bool connected = anyOn(status.srtConnected);
    state.live = on && connected;
    state.warn = on && !connected;
    // The settings button is lit in both running states, so it shows that SRT is on even while the
    // main button only warns.
    state.settingsLive = on;
    state.toolTip = on && connected
                        ? QStringLiteral("SRT Output ") + listSetBits(status.srtConnected)
                              + QStringLiteral(" connected. Click to stop the SRT outputs")
                    : on ? QStringLiteral("SRT Output ") + listSetBits(status.srt)
                               + QStringLiteral(" on, waiting for the connection. Click to stop")
                         : QStringLiteral("Start every SRT output that is set up (Settings ▸ Outputs / NDI / OMT / SRT)");
    return state;
}

// Works out the record button from the status alone. When several conditions hold, the tip follows
// the order part ended, frames dropped, take ended, plain text; the warning is set by either of
// the first two.
NetButtonState recordButtonState(const OutputsStatus& status)
{
    NetButtonState state;
    state.live = state.settingsLive = status.recording;
    // Counted only during a take, so a number left from an earlier one cannot raise the warning.
    const bool dropping = status.recording && status.recordingDropped > 0;
    // A take that ended by itself: why, in the tip until the next start.
    // The button is lit only while a take runs: the status line's REC
    // clock shows the reason in amber. A running take one of whose
    // recordings ended by itself warns, and says which and why.
    const bool ended = !status.recording && status.recordingError.has_value();
    // recordingError has to be present as well, because the tip below dereferences it. With
    // recordingStopped "A" and the error "disk full" the tip begins "A stopped: disk full; the
    // take goes on".
    const bool partEnded = status.recording && !status.recordingStopped.empty() && status.recordingError.has_value();
    state.warn = dropping || partEnded;
    state.toolTip = partEnded ? QString::fromStdString(status.recordingStopped + " stopped: " + *status.recordingError)
                                    + QStringLiteral("; the take goes on. Click to stop")
                    : dropping ? QStringLiteral("Recording: ")
                                     + QString::fromStdString(droppedFramesText(status.recordingDropped,
                                                                                status.recordingFrames))
                                     + QStringLiteral(": the encoder or the machine does not keep up. Click to stop")
                    : ended ? QStringLiteral("Recording stopped: ") + QString::fromStdString(*status.recordingError)
                                  + QStringLiteral(". Click to record again")
                            : QStringLiteral("Start or stop Recording");
    return state;
}

// Frames dropped count only while a stream is live, but streamingDown warns by itself, so the
// button can warn without being live. The tip has its own wording for dropped frames alone.
NetButtonState streamButtonState(const OutputsStatus& status)
{
    NetButtonState state;
    state.live = state.settingsLive = anyOn(status.streaming);
    const bool dropping = state.live && status.streamingDropped > 0;
    state.warn = anyOn(status.streamingDown) || dropping;
    state.toolTip = dropping ? QStringLiteral("Streaming: ")
                                   + QString::fromStdString(droppedFramesText(status.streamingDropped,
                                                                              status.streamingFrames))
                                   + QStringLiteral(": the encoder or the machine does not keep up. Click to stop")
                             : QStringLiteral("Start or stop Streaming");
    return state;
}

// The NDI and OMT buttons have two lit or unlit states and no warning: lit means set up and not
// switched off. A family that is not set up stays dark whatever its off flag says, and its tip
// then points to the settings instead of offering a start.
NetButtonState netButtonState(const OutputsSettings& outputs, const OutputsStatus& status, const QString& family)
{
    NetButtonState state;
    const bool setUp = netOutputsSetUp(outputs, family);
    // The status holds "off" flags, so a family that is set up counts as sending until its flag is
    // raised.
    const bool stopped = family == QLatin1String("NDI") ? status.ndiOff : status.omtOff;
    state.live = state.settingsLive = setUp && !stopped;
    state.toolTip = !setUp ? QStringLiteral("No ") + family
                                 + QStringLiteral(" output is set up: click to choose them in Settings ▸ Outputs / NDI / OMT / SRT")
                    : state.live ? family + QStringLiteral(" outputs are sending. Click to stop them all")
                                 : family + QStringLiteral(" outputs are stopped. Click to start every ") + family
                                       + QStringLiteral(" output that is set up");
    return state;
}

// Creates the bar and sets the button members that refreshBottomBar uses without a null test, so
// this has to run first. The layout runs from Add Input through the output groups and a stretch to
// the tool buttons at the right.
QWidget* MainWindow::buildBottomBar()
{
    QWidget* bar = darkBar(26, nullptr);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(3);

    auto* addInput = new SplitBtn(QStringLiteral("Add Input"),
                                  QStringLiteral("Add a new Input such as a Video, Camera or Image"), bar);
    // The pointers are copied into the actions below, which therefore depend on the registries
    // themselves and not on local variables of this function.
    const WindowOpeners* openers = context_.windowOpeners;
    const WindowGetterRegistry* getters = context_.windowGetters;
    connect(addInput, &SplitBtn::clicked, this, [openers] { openInputSelect(openers, QString()); });
    // The two halves differ: the main part opens the full dialog, the arrow the quick menu at the
    // point the signal brings.
    connect(addInput, &SplitBtn::menuRequested, this,
            [this](QPoint at) { showAddInputMenu(engine_, context_, at); });
    layout->addWidget(addInput);

    // Holds all the output groups in one widget, so that the refresh can hide them together. It
    // must exist before the first makeGearButton call, which uses it as the parent.
    outputGroup = new QWidget(bar);
    auto* outputs = new QHBoxLayout(outputGroup);
    outputs->setContentsMargins(8, 0, 0, 0);
    outputs->setSpacing(3);
    // Drops the signal's checked flag, so that any action without parameters fits. Having the
    // window as context object ends the connection when the window goes.
    const auto onClick = [this](QPushButton* button, std::function<void()> action) {
        connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    };
    // This and the next two helpers return an action for later and keep just a bare pointer to the
    // name, so they are to be given string literals.
    const auto toggle = [this, openers](const char* kind) {
        return [this, openers, kind] { toggleOutput(engine_, openers, QLatin1String(kind)); };
    };
    const auto dialog = [](const char* name) { return [name] { runFunctionOrNotice(QLatin1String(name)); }; };
    const auto settingsPage = [openers](const char* page) {
        return [openers, page] { openSettingsPage(openers, QLatin1String(page)); };
    };
    // A click that a locked show ignores.
    const auto unlessLocked = [this](std::function<void()> action) {
        // The lock is read at each click, not when the bar is built, so locking the show takes
        // effect at once without connecting anything anew.
        return [this, action = std::move(action)] {
            if (!store_.state.ui.locked)
                action();
        };
    };

    QHBoxLayout* group = addOutputGroup(outputs);
    recordSettingsButton = makeGearButton(this, QStringLiteral("Configure Recording"));
    recordButton = new Btn(QStringLiteral("Record"), QStringLiteral("Start or stop Recording"), outputGroup);
    recordButton->setObjectName(QStringLiteral("recordButton"));
    // The settings buttons are connected without unlessLocked and so open while the show is
    // locked; only the start and stop side is held back.
    onClick(recordSettingsButton, dialog("recording"));
    onClick(recordButton, unlessLocked(toggle("Recording")));
    group->addWidget(recordSettingsButton);
    group->addWidget(recordButton);

    group = addOutputGroup(outputs);
    multiCorderSettingsButton = makeGearButton(this, QStringLiteral("Configure recording of multiple camera inputs"));
    multiCorderButton = new Btn(QStringLiteral("MultiCorder"), QStringLiteral("Start or Stop MultiCorder"), outputGroup);
    onClick(multiCorderSettingsButton, dialog("multicorder"));
    onClick(multiCorderButton, unlessLocked(toggle("MultiCorder")));
    group->addWidget(multiCorderSettingsButton);
    group->addWidget(multiCorderButton);

    group = addOutputGroup(outputs);
    externalSettingsButton = makeGearButton(
        this, QStringLiteral("External Output settings (virtual cameras, DeckLink and other output devices)"));
    externalButton = new Btn(
        QStringLiteral("External"),
        QStringLiteral("Start or stop External Output: the Kavren Video virtual cameras and the output devices "
                       "(DeckLink …) of Settings ▸ External Output. Right-click: Output 2-4 sources, single virtual "
                       "cameras"),
        outputGroup);
    externalInfoButton = new Btn(QStringLiteral("i"), QStringLiteral("External Output information"), outputGroup);
    externalInfoButton->setFixedWidth(18);
    // Lit once and for all: the refresh shows this button only while the external output runs, so
    // its light never needs to change.
    externalInfoButton->setLive(true);
    onClick(externalSettingsButton, settingsPage("External Output"));
    onClick(externalButton, unlessLocked(toggle("External")));
    // The menu opens at the mouse pointer, read when the click arrives.
    connect(externalButton, &Btn::rightClicked, this,
            [this, openers] { showExternalMenu(engine_, openers, QCursor::pos()); });
    onClick(externalInfoButton, [getters] { toggleWindow(getters, QStringLiteral("externalInfo")); });
    for (Btn* button : {externalSettingsButton, externalButton, externalInfoButton})
        group->addWidget(button);

    group = addOutputGroup(outputs);
    streamSettingsButton = makeGearButton(this, QStringLiteral("Configure Streaming settings"));
    streamButton = new SplitBtn(QStringLiteral("Stream"), QStringLiteral("Start or stop Streaming"), outputGroup);
    streamButton->mainButton()->setObjectName(QStringLiteral("streamButton"));
    onClick(streamSettingsButton, dialog("streaming"));
    // Connected directly because onClick takes a QPushButton, while the click of this button is
    // SplitBtn's own signal.
    connect(streamButton, &SplitBtn::clicked, this, unlessLocked(toggle("Streaming")));
    connect(streamButton, &SplitBtn::menuRequested, this, [this](QPoint at) {
        // A local menu is enough, as exec blocks until it closes and the chosen action has run by
        // then.
        QMenu menu;
        menu.addAction(QStringLiteral("Start All Streams"),
                       [this] { engine_.tryExecute(makeFunctionCall("StartStreaming")); });
        menu.exec(at);
    });
    group->addWidget(streamSettingsButton);
    group->addWidget(streamButton);

    // Takes the members as references to pointers, so that it fills in the buttons the refresh
    // uses later. Capturing everything by reference is fine since the lambda runs only inside this
    // function; the lasting connections are made by connectNetOutputButtons, which copies what it
    // needs.
    const auto netGroup = [&](const char* family, Btn*& mainButton, Btn*& settingsButton) {
        const QString name = QLatin1String(family);
        QHBoxLayout* row = addOutputGroup(outputs);
        settingsButton = makeGearButton(this, name + QStringLiteral(" output settings (Settings ▸ ") + kOutputsPage
                                                  + QStringLiteral(")"));
        mainButton = new Btn(name, QStringLiteral("Start or stop every ") + name + QStringLiteral(" output that is set up"),
                             outputGroup);
        // No unlessLocked here: toggleNetOutputs tests the lock itself.
        connectNetOutputButtons(this, mainButton, settingsButton, name);
        row->addWidget(settingsButton);
        row->addWidget(mainButton);
    };
    netGroup("OMT", omtButton, omtSettingsButton);
    netGroup("NDI", ndiButton, ndiSettingsButton);
    netGroup("SRT", srtButton, srtSettingsButton);

    group = addOutputGroup(outputs);
    playListSettingsButton = makeGearButton(this, QStringLiteral("Configure a PlayList of Inputs"));
    playListButton = new Btn(QStringLiteral("PlayList"), QStringLiteral("Start or Stop a PlayList of Inputs"), outputGroup);
    onClick(playListSettingsButton, dialog("playlist"));
    onClick(playListButton, toggle("PlayList"));  // also while locked
    group->addWidget(playListSettingsButton);
    group->addWidget(playListButton);
    layout->addWidget(outputGroup);
    // Takes up the spare width, which pushes the tool buttons to the right end; it also does so
    // while the output groups are hidden.
    layout->addStretch();

    auto* overlay = new Btn(QStringLiteral("Overlay"), QStringLiteral("Configure overlay settings"), bar);
    onClick(overlay, [getters] { toggleWindow(getters, QStringLiteral("overlay")); });
    toolsButton = bottomIconButton(QStringLiteral("menu"), QStringLiteral("Tools"), bar);
    // The position is worked out at the click, because the window may have moved since the bar was
    // built.
    onClick(toolsButton, [this] { showToolsMenu(toolsButton->mapToGlobal(QPoint(0, 0))); });
    Btn* statistics = bottomIconButton(QStringLiteral("stats"), QStringLiteral("View performance statistics"), bar);
    onClick(statistics, [getters] { toggleWindow(getters, QStringLiteral("statistics")); });
    Btn* shortcuts = bottomIconButton(QStringLiteral("grid"), QStringLiteral("View shortcuts"), bar);
    onClick(shortcuts, [getters] { toggleWindow(getters, QStringLiteral("shortcutsPanel")); });
    Btn* snapshot = bottomIconButton(QStringLiteral("camera"), QStringLiteral("Take image snapshot of Output"), bar);
    onClick(snapshot, [this] { saveSnapshotAs(engine_); });
    // Starts with the open padlock, which matches the unset "lockedIcon" property that the refresh
    // reads as false.
    lockButton = bottomIconButton(QStringLiteral("lockopen"),
                            QStringLiteral("Lock or unlock buttons such as Close and Start/Stop Recording"), bar);
    // Flips the value inside the patch, so it starts from the state being patched and not from one
    // captured earlier. The button's icon is not touched here; it follows at the next refresh.
    onClick(lockButton, [this] { store_.patch([](ProductionState& show) { show.ui.locked = !show.ui.locked; }, false); });
    for (Btn* button : {overlay, toolsButton, statistics, shortcuts, snapshot, lockButton})
        layout->addWidget(button);
    return bar;
}

// Copies the show's state onto the buttons and changes nothing in the store, so running it again
// with the same state gives the same bar. The state functions above decide on lights, warnings and
// tips; this method hands their results to the widgets.
void MainWindow::refreshBottomBar()
{
    const ProductionState& show = store_.state;
    const OutputsStatus& status = show.outputsStatus;
    const OutputsSettings& outputs = store_.settings.outputs;
    outputGroup->setVisible(!show.ui.basic);

    const auto live = [](bool on, std::initializer_list<Btn*> buttons) {
        for (Btn* button : buttons)
            button->setLive(on);
    };
    const NetButtonState record = recordButtonState(status);
    // One call serves both buttons, since recordButtonState sets live and settingsLive to the same
    // value.
    live(record.live, {recordButton, recordSettingsButton});
    recordButton->setWarn(record.warn);
    setBarTip(recordButton, record.toolTip);
    live(status.external, {externalButton, externalSettingsButton});
    externalInfoButton->setVisible(status.external);
    live(status.multiCorder, {multiCorderButton, multiCorderSettingsButton});
    live(status.playList, {playListButton, playListSettingsButton});

    // Writes every part of the state each time, so a warning or light from an earlier refresh goes
    // out when its cause is gone. For NDI and OMT the warning is thus always cleared.
    const auto apply = [&](const NetButtonState& state, Btn* button, Btn* settings) {
        button->setLive(state.live);
        button->setWarn(state.warn);
        settings->setLive(state.settingsLive);
        setBarTip(button, state.toolTip);
    };
    apply(srtButtonState(status), srtButton, srtSettingsButton);
    apply(netButtonState(outputs, status, QStringLiteral("NDI")), ndiButton, ndiSettingsButton);
    apply(netButtonState(outputs, status, QStringLiteral("OMT")), omtButton, omtSettingsButton);

    const NetButtonState stream = streamButtonState(status);
    // The stream button consists of two buttons, so light and warning go to both halves to make
    // them look like one; the tip goes to the main half.
    live(stream.live, {streamButton->mainButton(), streamButton->arrowButton(), streamSettingsButton});
    streamButton->mainButton()->setWarn(stream.warn);
    streamButton->arrowButton()->setWarn(stream.warn);
    setBarTip(streamButton->mainButton(), stream.toolTip);

    // Lit while at least one data source advances by itself and is not paused, which shows
    // activity that would otherwise be out of sight behind the menu.
    toolsButton->setLive(std::any_of(show.dataSources.begin(), show.dataSources.end(),
                                     [](const DataSource& source) { return source.autoNext && !source.paused; }));
    // The property remembers which padlock is drawn, so that the icon is made anew only when the
    // lock changes and not at each refresh. The null test draws one in any case if the button has
    // none.
    if (show.ui.locked != lockButton->property("lockedIcon").toBool() || lockButton->icon().isNull()) {
        lockButton->setProperty("lockedIcon", show.ui.locked);
        lockButton->setIcon(makeIcon(show.ui.locked ? QStringLiteral("lock") : QStringLiteral("lockopen"), kBottomIconColour, 16));
    }
}

}  // namespace kvn
