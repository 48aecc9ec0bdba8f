/*
 * Hooks Zoom into the application's windows, dialogs, input pages, settings tabs and input menus,
 * and fills the submenu that edits the shared meeting set-up. registerUi runs first and leaves
 * callbacks in the registries; they do their work later, when a menu opens or an item is clicked.
 * Whether an entry is enabled comes from the service's status at that moment, while the settings
 * submenu is drawn from one copy of the set-up. Clicks in that submenu go through change(), which
 * passes a small edit to patchSetup instead of writing that copy back.
 */
#include "meetings/zoom/windows/zoom_menus.h"

#include "app/input_pages.h"
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/window_list.h"
#include "meetings/zoom/meeting_setup.h"
#include "meetings/zoom/return_feed.h"
#include "meetings/zoom/windows/add_input_page.h"
#include "meetings/zoom/windows/input_options.h"
#include "meetings/zoom/windows/input_page.h"
#include "meetings/zoom/windows/manager_window.h"
#include "meetings/zoom/windows/setup_window.h"
#include "meetings/zoom/zoom_service.h"
#include "model/input_state.h"
#include "sources/input_menu_registry.h"
#include "ui/kit/settings_widgets.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>

namespace kvn::zoom {

namespace {

// An exact, case-sensitive match; the same test decides which inputs get the settings tab and
// which get the menu items.
bool isZoom(const InputState& input) { return input.type == "Zoom"; }

// Session states as the menu reads them, afresh each time it opens.
bool sessionIn(std::initializer_list<const char*> states)
{
    // Read once, so that all the names are compared with the same state even if the session moves
    // on meanwhile.
    const std::string state = serviceStatus().state;
    for (const char* s : states)
        if (state == s)
            return true;
    return false;
}

// The edit sets one field and is handed over as a function, so values that went stale while the
// menu was open are not stored again with it.
void change(const std::string& key, std::function<void(MeetingSetup&)> edit) { patchSetup(key, edit); }

// One checkable item per choice, the stored one checked; choosing one
// stores it in `field`.
void addChoices(QMenu* menu, const std::string& key, const std::vector<std::string>& choices,
                const std::string& current, std::string MeetingSetup::*field)
{
    // The outer lambda holds its own copies of key and choice, because it runs at the click, when
    // this loop is long over. The inner one borrows from it and so relies on patchSetup running
    // the edit before it returns. If the stored value is not among the choices, no item is
    // checked.
    for (const std::string& choice : choices)
        addCheckAction(menu, QString::fromStdString(choice), choice == current,
                       [key, choice, field] { change(key, [&](MeetingSetup& s) { s.*field = choice; }); });
}

}  // namespace

void buildMeetingSettingsMenu(QMenu* menu, const std::string& inputKey)
{
    // Titles, ticks and enabled states below all come from this copy. It ends with the function,
    // so the handlers capture single values from it and not s itself.
    const MeetingSetup s = setupForInput(inputKey);
    const std::string key = inputKey;
    const QString name = QString::fromStdString(s.name);
    // "&" in the name is shown, not read as a shortcut mark.
    menu->addAction(QStringLiteral("Your Name: ") + QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")) +
                        QStringLiteral("\u2026"),
                    menu, [key, name] {
        // The dialog starts with the plain name, not the one with doubled "&". Cancelling, or an
        // answer that is blank after trimming, leaves the stored name alone; "  Ann " is stored as
        // "Ann".
        bool ok = false;
        const QString answer = QInputDialog::getText(MainWindow::instance(), QStringLiteral("Zoom"),
                                                     QStringLiteral("Your name in the meeting"), QLineEdit::Normal,
                                                     name, &ok)
                                   .trimmed();
        if (ok && !answer.isEmpty())
            change(key, [&](MeetingSetup& setup) { setup.name = answer.toStdString(); });
    });
    // The texts shown here are also the values stored and compared, so rewording one changes the
    // stored set-up and loses the tick for values saved before.
    addChoices(menu->addMenu(QStringLiteral("Capture Mode")), key, {"Recording", "Streaming"}, s.capture,
               &MeetingSetup::capture);
    addChoices(menu->addMenu(QStringLiteral("Return Video Source")), key, returnVideoChoices(), s.videoSource,
               &MeetingSetup::videoSource);
    addChoices(menu->addMenu(QStringLiteral("Return Audio Source")), key, returnAudioChoices(), s.audioSource,
               &MeetingSetup::audioSource);

    // Two items show one flag, so exactly one is ticked. Each stores a fixed value, which makes
    // choosing the ticked one again harmless.
    QMenu* microphone = menu->addMenu(QStringLiteral("Microphone Mode"));
    addCheckAction(microphone, QStringLiteral("Original sound for musicians"), s.originalSound,
                   [key] { change(key, [](MeetingSetup& setup) { setup.originalSound = true; }); });
    addCheckAction(microphone, QStringLiteral("Noise removal (Zoom default)"), !s.originalSound,
                   [key] { change(key, [](MeetingSetup& setup) { setup.originalSound = false; }); });
    microphone->addSeparator();
    const std::pair<const char*, bool MeetingSetup::*> toggles[] = {
        {"High-fidelity music mode", &MeetingSetup::hifiMusic},
        {"Echo cancellation", &MeetingSetup::echoCancel},
        {"Stereo audio", &MeetingSetup::stereo},
    };
    for (const auto& [title, field] : toggles) {
        // Fixed now so that the click does the opposite of the tick the user saw: an item drawn as
        // ticked stores false.
        const bool next = !(s.*field);
        QAction* action = addCheckAction(microphone, QString::fromUtf8(title), s.*field, [key, field, next] {
            change(key, [&](MeetingSetup& setup) { setup.*field = next; });
        });
        // Without original sound the three options are greyed but keep their ticks and stored
        // values, so they return as they were when it is chosen again.
        action->setEnabled(s.originalSound);
    }

    addChoices(menu->addMenu(QStringLiteral("Resolution of New Inputs")), key, resolutionChoices(), s.resolution,
               &MeetingSetup::resolution);
    menu->addSeparator();
    const bool black = !s.blackCards;
    addCheckAction(menu, QStringLiteral("Black Screen When There Is No Picture"), s.blackCards,
                   [key, black] { change(key, [&](MeetingSetup& setup) { setup.blackCards = black; }); });
}

void registerUi(const ModuleContext& context)
{
    setManagerEngine(context.engine);
    context.windows.add({QStringLiteral("Zoom Manager"), &openManager, QStringLiteral("Zoom")});
    context.dialogs.add({"zoomManager", &openManager});
    context.dialogs.add({"zoomSetup", [] { openSetup({}); }});
    context.inputPages.add({QStringLiteral("Zoom"), QStringLiteral("grid"), &addInputPage, false, {}});
    // The windows, dialogs and input pages are required of the context; the settings tabs and
    // input menus are pointers that may be null, and then just that part is left out.
    if (context.inputSettingsTabs)
        context.inputSettingsTabs->add({QStringLiteral("Zoom"), &isZoom, &inputPage});
    InputMenuRegistry* menus = context.inputMenus;
    if (!menus)
        return;
    // Every entry on every Zoom input; the meeting's state only disables
    // them, so none moves under the pointer as the meeting comes and goes.
    const auto item = [](const char* title, std::function<bool()> when) {
        // The part all entries share. An empty `when` leaves enabledFor unset; otherwise the input
        // passed to it is ignored, since the session does not belong to a single input.
        InputMenuItem entry;
        entry.title = QString::fromUtf8(title);
        entry.appliesTo = &isZoom;
        if (when)
            entry.enabledFor = [when = std::move(when)](const InputState&) { return when(); };
        return entry;
    };
    InputMenuItem setup = item("Zoom Setup\u2026", {});
    setup.action = [](const std::string& key) { openSetup(key); };
    InputMenuItem manager = item("Zoom Manager", {});
    manager.action = [](const std::string&) { openManager(); };
    // While "reconnecting", both Connect and Disconnect are enabled; while "connected" or
    // "joining", just Disconnect is; in any other state, just Connect.
    InputMenuItem connect = item("Connect", [] { return !sessionIn({"connected", "joining"}); });
    connect.action = [](const std::string&) { joinMeeting(); };
    InputMenuItem disconnect = item("Disconnect", [] { return sessionIn({"connected", "joining", "reconnecting"}); });
    disconnect.action = [](const std::string&) { leaveMeeting(); };
    InputMenuItem settings = item("Meeting Settings", {});
    settings.buildMenu = &buildMeetingSettingsMenu;
    InputMenuItem participant = item("Participant Source", {});
    participant.buildMenu = &participantMenu;
    InputMenuItem videoType = item("Video Type", {});
    videoType.buildMenu = &videoTypeMenu;
    InputMenuItem resolution = item("Max Participant Resolution", {});
    resolution.buildMenu = &resolutionMenu;
    InputMenuItem audio = item("Audio Source", {});
    audio.buildMenu = &audioMenu;
    // Mute and unmute split on selfMuted, so a connected session offers one of them and any other
    // state offers neither.
    InputMenuItem mute = item("Mute Self", [] { return sessionIn({"connected"}) && !serviceStatus().selfMuted; });
    mute.action = [](const std::string&) { setSelfMute(true); };
    InputMenuItem unmute = item("Unmute Self", [] { return sessionIn({"connected"}) && serviceStatus().selfMuted; });
    unmute.action = [](const std::string&) { setSelfMute(false); };
    // This list sets the order of registration, and an entry built above but not named here would
    // not be registered. Pointers let each entry be moved out instead of copied, so the locals are
    // spent afterwards.
    for (InputMenuItem* entry : {&setup, &manager, &connect, &disconnect, &settings, &participant, &videoType, &resolution, &audio, &mute,
                                  &unmute})
        menus->add(std::move(*entry));
}

}  // namespace kvn::zoom
