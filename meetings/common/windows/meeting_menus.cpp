#include "meetings/common/windows/meeting_menus.h"

#include "app/input_pages.h"
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/window_list.h"
#include "meetings/common/meeting_module.h"
#include "meetings/common/windows/add_page.h"
#include "meetings/common/windows/input_tab.h"
#include "meetings/common/windows/manager_window.h"
#include "meetings/common/windows/module_ui.h"
#include "meetings/common/windows/setup_window.h"
#include "model/input_params.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/input_menu_registry.h"
#include "ui/kit/settings_widgets.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>

namespace kvn::meeting {

namespace {


// One checkable item per choice, `current` checked; choosing one stores it
// in that field of the shared setup.
void setupChoices(ModuleUi& ui, QMenu* menu, const std::string& key, const std::vector<std::string>& choices,
                  const std::string& current, std::string MeetingSetup::*field)
{
    ModuleUi* owner = &ui;
    for (const std::string& choice : choices)
        addCheckAction(menu, QString::fromStdString(choice), choice == current, [owner, key, choice, field] {
            owner->module.updateSetup(key, [&](MeetingSetup& s) { s.*field = choice; });
        });
}

struct VideoType {
    const char* value;
    const char* text;
};
constexpr VideoType kVideoTypes[] = {
    {"Video", "Camera (Video)"},
    {"Share", "Screen Share"},
    {"Auto", "Auto (Share while sharing, else Camera)"},
};

}  // namespace

QString menuText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return shown;
}

void meetingSettingsMenu(ModuleUi& ui, QMenu* menu, const std::string& inputKey)
{
    const MeetingSetup s = ui.module.loadSetup(inputKey);
    const std::string key = inputKey;
    ModuleUi* owner = &ui;
    const QString name = QString::fromStdString(s.name);
    menu->addAction(QStringLiteral("Your Name: ") + menuText(s.name) + QStringLiteral("\u2026"), menu, [owner, key, name] {
        bool ok = false;
        const QString answer = QInputDialog::getText(MainWindow::instance(), owner->texts.nameDialogTitle,
                                                     QStringLiteral("Your name in the meeting"), QLineEdit::Normal,
                                                     name, &ok)
                                   .trimmed();
        if (ok && !answer.isEmpty())
            owner->module.updateSetup(key, [&](MeetingSetup& setup) { setup.name = answer.toStdString(); });
    });
    setupChoices(ui, menu->addMenu(QStringLiteral("Return Video Source")), key, videoSources(), s.videoSource,
                 &MeetingSetup::videoSource);
    setupChoices(ui, menu->addMenu(QStringLiteral("Return Audio Source")), key, audioSources(), s.audioSource,
                 &MeetingSetup::audioSource);
    setupChoices(ui, menu->addMenu(QStringLiteral("Resolution of New Inputs")), key, resolutions(), s.resolution,
                 &MeetingSetup::resolution);
    menu->addSeparator();
    const bool direct = !s.direct;
    addCheckAction(menu, QStringLiteral("Media Past a VPN"), s.direct, [owner, key, direct] {
        owner->module.updateSetup(key, [&](MeetingSetup& setup) { setup.direct = direct; });
    });
    const bool black = !s.blackCards;
    addCheckAction(menu, QStringLiteral("Black Screen When There Is No Picture"), s.blackCards, [owner, key, black] {
        owner->module.updateSetup(key, [&](MeetingSetup& setup) { setup.blackCards = black; });
    });
}

void participantMenu(ModuleUi& ui, QMenu* menu, const std::string& inputKey)
{
    const std::string current = paramText(inputParams(ui.module.store(), inputKey), "participant", {});
    const std::string key = inputKey;
    ModuleUi* owner = &ui;
    addCheckAction(menu, QStringLiteral("First Participant"), current.empty(),
                   [owner, key] { owner->module.selectParticipant(key, {}); });
    menu->addSeparator();
    std::vector<std::string> listed;
    for (const MeetingParticipant& p : ui.module.participants()) {
        if (std::find(listed.begin(), listed.end(), p.name) != listed.end())
            continue;
        listed.push_back(p.name);
        const std::string name = p.name;
        addCheckAction(menu, menuText(name), name == current, [owner, key, name] { owner->module.selectParticipant(key, name); });
    }
    if (!current.empty() && std::find(listed.begin(), listed.end(), current) == listed.end())
        addCheckAction(menu, menuText(current) + QStringLiteral(" (not in the meeting)"), true, {});
}

void videoTypeMenu(ModuleUi& ui, QMenu* menu, const std::string& inputKey)
{
    const std::string current = paramText(inputParams(ui.module.store(), inputKey), "data", "Video");
    const std::string key = inputKey;
    ModuleUi* owner = &ui;
    for (const VideoType& type : kVideoTypes) {
        const std::string value = type.value;
        addCheckAction(menu, QString::fromUtf8(type.text), value == current,
                       [owner, key, value] { owner->module.setParam(key, "data", value); });
    }
}

void resolutionMenu(ModuleUi& ui, QMenu* menu, const std::string& inputKey)
{
    const std::string current =
        paramText(inputParams(ui.module.store(), inputKey), "resolution", ui.module.loadSetup(inputKey).resolution);
    const std::string key = inputKey;
    ModuleUi* owner = &ui;
    for (const std::string& choice : resolutions())
        addCheckAction(menu, QString::fromStdString(choice), choice == current,
                       [owner, key, choice] { owner->module.setParam(key, "resolution", choice); });
}

void audioMenu(ModuleUi& ui, QMenu* menu, const std::string& inputKey)
{
    const std::vector<std::string>& choices = ui.texts.audioChoices;
    std::string current = paramText(inputParams(ui.module.store(), inputKey), "audio", {});
    if (std::find(choices.begin(), choices.end(), current) == choices.end())
        current = choices.empty() ? std::string() : choices.front();
    const std::string key = inputKey;
    ModuleUi* owner = &ui;
    for (const std::string& choice : choices)
        addCheckAction(menu, QString::fromStdString(choice), choice == current,
                       [owner, key, choice] { owner->module.setParam(key, "audio", choice); });
}

void registerUi(ModuleUi& ui, const ModuleContext& context)
{
    ui.engine = context.engine;
    ModuleUi* owner = &ui;
    const std::string type = ui.module.table().typeName;
    const auto ofModule = [type](const InputState& input) { return input.type == type; };

    if (InputMenuRegistry* menus = context.inputMenus) {
        using Shown = bool (*)(const ModuleUi&);
        // An entry the meeting's state makes pointless stays in its place,
        // disabled, so the entries below it never move under the pointer.
        const auto item = [&](const QString& title, Shown when) {
            InputMenuItem entry;
            entry.title = title;
            entry.appliesTo = [type](const InputState& input) { return input.type == type; };
            if (when)
                entry.enabledFor = [owner, when](const InputState&) { return when(*owner); };
            return entry;
        };
        const auto action = [&](const QString& title, Shown when, std::function<void(const std::string&)> run) {
            InputMenuItem entry = item(title, when);
            entry.action = std::move(run);
            menus->add(std::move(entry));
        };
        const auto submenu = [&](const QString& title, void (*build)(ModuleUi&, QMenu*, const std::string&)) {
            InputMenuItem entry = item(title, nullptr);
            entry.buildMenu = [owner, build](QMenu* menu, const std::string& key) { build(*owner, menu, key); };
            menus->add(std::move(entry));
        };
        const Shown idle = [](const ModuleUi& u) { return !meetingActive(u); };
        const Shown active = [](const ModuleUi& u) { return meetingActive(u); };
        const Shown unmuted = [](const ModuleUi& u) {
            const MeetingStatus s = u.module.statusSnapshot();
            return s.state == QLatin1String("connected") && !s.mutedSelf;
        };
        const Shown muted = [](const ModuleUi& u) {
            const MeetingStatus s = u.module.statusSnapshot();
            return s.state == QLatin1String("connected") && s.mutedSelf;
        };
        action(ui.texts.setupItem, nullptr, [owner](const std::string& key) { openSetup(*owner, key); });
        action(ui.module.table().managerName, nullptr, [owner](const std::string&) { openManager(*owner); });
        action(QStringLiteral("Connect"), idle, [owner](const std::string&) { owner->module.join(); });
        action(QStringLiteral("Disconnect"), active, [owner](const std::string&) { owner->module.leave(); });
        submenu(QStringLiteral("Meeting Settings"), &meetingSettingsMenu);
        submenu(QStringLiteral("Participant Source"), &participantMenu);
        submenu(QStringLiteral("Video Type"), &videoTypeMenu);
        submenu(QStringLiteral("Participant Resolution"), &resolutionMenu);
        submenu(QStringLiteral("Audio Source"), &audioMenu);
        action(QStringLiteral("Mute Self"), unmuted, [owner](const std::string&) { owner->module.setMuted(true); });
        action(QStringLiteral("Unmute Self"), muted, [owner](const std::string&) { owner->module.setMuted(false); });
    }

    context.inputPages.add({ui.texts.pageName, QStringLiteral("grid"),
                            [owner](InputPageMaker& maker) { return buildAddPage(*owner, maker); }, true,
                            ui.texts.pageAfter});
    if (context.inputSettingsTabs)
        context.inputSettingsTabs->add(
            {ui.texts.tabTitle, ofModule, [owner](const std::string& key) { return buildInputTab(*owner, key); }});
    context.windows.add({ui.module.table().managerName, [owner] { openManager(*owner); }, ui.texts.group});
    context.dialogs.add({ui.module.table().managerDialog, [owner] { openManager(*owner); }});
    context.dialogs.add({ui.texts.setupDialog, [owner] { openSetup(*owner, {}); }});
}

}  // namespace kvn::meeting
