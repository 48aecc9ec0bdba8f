/*
 * Builds the context, settings and Fade menus of an input card from the input's state at the
 * moment they open. Ticks and list entries are a snapshot of that state, while a choice acts later
 * through the input's key. Many entries send a named function call to the engine; others patch the
 * input, restart its source or open a window. The card's methods at the end only create a menu,
 * have it filled and run it, and show nothing when the input is gone.
 */
#include "ui/main/card_menus.h"

#include "app/browser_hooks.h"
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "app/title_editor_hooks.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/running_sources.h"
#include "model/function_call.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/input_menu_registry.h"
#include "ui/main/input_card.h"
#include "ui/main/notices.h"
#include "ui/main/transition_controls.h"
#include "ui/slideshow/slideshow_window.h"
#include "ui/windows/message_boxes.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <cmath>
#include <memory>

namespace kvn {

namespace {

// The playback speeds on offer, where 1 is normal speed; the entry texts and the SetRate values
// are both made from these numbers.
constexpr double kRates[] = {0.25, 0.5, 0.75, 1, 1.25, 1.5, 2};

// True also for an input of another kind that carries a title state. The menu code asks this
// before it looks at the kind, so the title entries win.
bool isTitleInput(const InputState& input)
{
    return inputKind(input.type).cardMenu == CardMenu::Title || input.gt.has_value();
}

// An entry that sends `function` for the input (with `value` when given).
QAction* sendEntry(QMenu* menu, const QString& text, Engine& engine, const std::string& key, const char* function,
                   const std::string& value = {})
{
    QAction* entry = menu->addAction(text);
    // The lambda owns copies of the key and value but keeps only the pointer for `function`, so
    // pass a string literal. The menu is the connection's context, so the connection ends with the
    // menu. A refused call shows no message here.
    QObject::connect(entry, &QAction::triggered, menu, [&engine, key, function, value] {
        engine.tryExecute(makeFunctionCall(function, key, value));
    });
    return entry;
}

// An entry that opens the input's settings window on its General tab.
QAction* settingsEntry(QMenu* menu, const QString& text, const std::string& key)
{
    QAction* entry = menu->addAction(text);
    // Captures the key by value, because the caller's string may be gone when the entry is
    // triggered.
    QObject::connect(entry, &QAction::triggered, menu, [key] { openInputSettings(key, QStringLiteral("General")); });
    return entry;
}

// The presets submenu appears only when the title state holds at least one preset; an input that
// is a title by kind alone gets just the editor and Reload.
void addTitleEntries(QMenu* menu, const InputState& input, Engine& engine)
{
    QAction* editor = menu->addAction(QStringLiteral("Title Editor"));
    QObject::connect(editor, &QAction::triggered, menu, [key = input.key] { openTitleEditor(key); });
    sendEntry(menu, QStringLiteral("Reload"), engine, input.key, "ResetInput")
        ->setToolTip(QStringLiteral("Load the title again: its file (Title Designer changes), pictures and Data "
                                    "Sources; texts changed here stay"));
    if (!input.gt || input.gt->presets.empty())
        return;
    QMenu* presets = menu->addMenu(QStringLiteral("Title Presets"));
    // Presets are numbered from 1 in the text and in the SelectIndex value, but selectedPreset
    // counts from 0: with selectedPreset 2, the entry "Preset 3" is ticked and sends "3".
    for (int i = 0; i < int(input.gt->presets.size()); ++i) {
        QAction* entry = sendEntry(presets, QStringLiteral("Preset %1").arg(i + 1), engine, input.key, "SelectIndex",
                                   std::to_string(i + 1));
        entry->setCheckable(true);
        entry->setChecked(i == input.gt->selectedPreset);
    }
}

// The two checkable entries show what the page reports now, and a click sends the matching enable
// or disable call through setBrowserKeyboard or setBrowserMouse.
void addBrowserEntries(QMenu* menu, const InputState& input, Engine& engine, const BrowserHooks* browser)
{
    const std::string& key = input.key;
    sendEntry(menu, QStringLiteral("Go Back"), engine, key, "BrowserBack");
    sendEntry(menu, QStringLiteral("Go Forward"), engine, key, "BrowserForward");
    sendEntry(menu, QStringLiteral("Reload"), engine, key, "BrowserReload");
    menu->addSeparator();
    const auto& interaction = hookOf(browser, kBrowserInteraction);
    // Without a hook the menu assumes that the page takes the mouse but not the keyboard.
    const auto [mouse, keyboard] = interaction ? interaction(key) : std::pair<bool, bool>(true, false);
    QAction* keys = menu->addAction(QStringLiteral("Keyboard Enabled"));
    keys->setCheckable(true);
    keys->setChecked(keyboard);
    keys->setToolTip(QStringLiteral(
        "Key presses go to the web page; Kavren keyboard shortcuts are inactive until this is turned off"));
    // Qt flips a checkable entry before it emits triggered, so `on` is already the new state.
    QObject::connect(keys, &QAction::triggered, menu,
                     [&engine, key](bool on) { setBrowserKeyboard(engine, key, on); });
    QAction* pointer = menu->addAction(QStringLiteral("Mouse Enabled"));
    pointer->setCheckable(true);
    pointer->setChecked(mouse);
    QObject::connect(pointer, &QAction::triggered, menu,
                     [&engine, key](bool on) { setBrowserMouse(engine, key, on); });
    // The browser module opens the Interact window by name.
    sendEntry(menu, QStringLiteral("Interact…"), engine, key, "BrowserInteract");
    menu->addSeparator();
    settingsEntry(menu, QStringLiteral("Properties"), key);
}

// Needs input.mix to be set, since it is read without a test; addKindEntries checks it first.
void addMixEntries(QMenu* menu, const InputState& input, Engine& engine)
{
    QAction* controls = menu->addAction(QStringLiteral("Show Mix Controls"));
    controls->setCheckable(true);
    // Set before the connection below is made, because toggled also fires on setChecked and would
    // patch the input just from opening the menu.
    controls->setChecked(input.mix->controls);
    QObject::connect(controls, &QAction::toggled, menu, [&engine, key = input.key](bool on) {
        // The input may have gone or lost its mix record while the menu was open; then nothing is
        // patched.
        if (const InputState* now = engine.store().inputByKey(key); now && now->mix)
            engine.patchInput(key, [on](InputState& in) {
                if (in.mix)
                    in.mix->controls = on;
            });
    });
}

// Uses the title when there is one, else the file name without its folder: number 3 with the path
// "clips/intro.mp4" and no title gives "3. intro.mp4".
QString listItemText(int number, const ListItem& item)
{
    const QString name = item.title ? QString::fromStdString(*item.title)
                                    : QFileInfo(QString::fromStdString(item.path)).fileName();
    return QStringLiteral("%1. %2").arg(number).arg(name);
}

void addListEntries(QMenu* menu, const InputState& input, Engine& engine)
{
    const std::string& key = input.key;
    int added = 0;
    if (input.list) {
        const ListItems& items = input.list->items;
        for (int i = 0; i < int(items.size()); ++i) {
            // With items A, B and C and B disabled, the menu shows 1 and 3, and the entry for C
            // sends "3". Renumbering the visible entries would select the wrong item.
            if (!items[size_t(i)].enabled)
                continue;  // skipped, but the others keep their numbers
            QAction* entry = sendEntry(menu, listItemText(i + 1, items[size_t(i)]), engine, key, "SelectIndex",
                                       std::to_string(i + 1));
            entry->setCheckable(true);
            entry->setChecked(i == input.selectedIndex);
            ++added;
        }
    }
    // Covers an input without a list, an empty list and a list whose items are all disabled; the
    // placeholder cannot be chosen.
    if (added == 0)
        menu->addAction(QStringLiteral("(empty list)"))->setEnabled(false);
    menu->addSeparator();
    sendEntry(menu, QStringLiteral("Previous"), engine, key, "PreviousItem");
    sendEntry(menu, QStringLiteral("Next"), engine, key, "NextItem");
    // The call carries no on or off value; the tick only shows the list's shuffle state when the
    // menu was built.
    QAction* shuffle = sendEntry(menu, QStringLiteral("Shuffle"), engine, key, "ListShuffle");
    shuffle->setCheckable(true);
    shuffle->setChecked(input.list && input.list->shuffle);
    settingsEntry(menu, QStringLiteral("Edit List…"), key);
}

void addMediaEntries(QMenu* menu, const InputState& input, Engine& engine)
{
    const std::string& key = input.key;
    QMenu* speeds = menu->addMenu(QStringLiteral("PlayBack Speed"));
    for (const double rate : kRates) {
        // A rate of 0.25 gives the text "0.25x" and the value "0.25", and 1 gives "1x" and "1".
        QAction* entry = sendEntry(speeds, QStringLiteral("%1x").arg(QString::number(rate)), engine, key, "SetRate",
                                   QString::number(rate, 'g', 6).toStdString());
        entry->setCheckable(true);
        // Compared with a tolerance, as the rate may carry rounding error: 1.0004 still ticks
        // "1x", while 1.1 ticks no entry.
        entry->setChecked(std::abs(input.rate - rate) < 0.001);
    }
    QAction* restart = menu->addAction(QStringLiteral("Restart"));
    // Goes straight to the running sources with the key instead of sending a function call.
    QObject::connect(restart, &QAction::triggered, menu, [&engine, key] { engine.sources().restart(key); });
}

// Slides are not listed one by one; SelectIndex counts from 1, so "1" is the first slide.
void addSlideEntries(QMenu* menu, const InputState& input, Engine& engine)
{
    const std::string& key = input.key;
    sendEntry(menu, QStringLiteral("First Slide"), engine, key, "SelectIndex", "1");
    sendEntry(menu, QStringLiteral("Previous"), engine, key, "PreviousItem");
    sendEntry(menu, QStringLiteral("Next"), engine, key, "NextItem");
    QAction* settings = menu->addAction(QStringLiteral("SlideShow Settings"));
    QObject::connect(settings, &QAction::triggered, menu, [&engine, key] { openSlideShowSettings(engine, key); });
}

// The entries of the input's kind; a title state brings the title's entries
// to an input of any kind.
void addKindEntries(QMenu* menu, const InputState& input, Engine& engine, const BrowserHooks* browser)
{
    // Must come before the switch: an input with a title state gets the title entries in place of
    // those of its own kind.
    if (isTitleInput(input)) {
        addTitleEntries(menu, input, engine);
        return;
    }
    switch (inputKind(input.type).cardMenu) {
    case CardMenu::Browser:
        addBrowserEntries(menu, input, engine, browser);
        break;
    case CardMenu::Mix:
        if (input.mix)
            addMixEntries(menu, input, engine);
        break;
    case CardMenu::List:
        addListEntries(menu, input, engine);
        break;
    case CardMenu::Media:
        addMediaEntries(menu, input, engine);
        break;
    case CardMenu::Slides:
        addSlideEntries(menu, input, engine);
        break;
    // Title inputs have returned above, so this case only keeps the switch complete.
    case CardMenu::Title:
    case CardMenu::None:
        break;
    }
}

// Each state has its own function name, so the call sets the state outright rather than flipping
// it, and repeating it asks for the same state.
void sendSwitch(Engine& engine, const std::string& key, bool on, const char* enabled, const char* disabled)
{
    engine.tryExecute(makeFunctionCall(on ? enabled : disabled, key));
}

}  // namespace

bool fillInputMenu(QMenu* menu, const std::string& key, Engine& engine, const InputMenuRegistry& items,
                   const BrowserHooks* browser)
{
    const InputState* found = engine.store().inputByKey(key);
    if (!found)
        return false;
    // A module's builder may change the show: work on a copy.
    const InputState input = *found;
    // The order here is the order in the menu: the modules' inline entries, the entries of the
    // kind, then the modules' trailing ones.
    items.addCardItems(menu, input);
    addKindEntries(menu, input, engine, browser);
    items.addTrailingItems(menu, input);
    // Title inputs already have "Reload", which sends the same ResetInput call, so they get no
    // second entry for it.
    if (!isTitleInput(input)) {
        // The separator is left out when nothing stands above "Reset".
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        sendEntry(menu, QStringLiteral("Reset"), engine, key, "ResetInput");
    }
    return true;
}

// Checks the input before adding anything, so that a false result leaves the menu as it was and
// the caller does not open it.
bool fillGearMenu(QMenu* menu, const std::string& key, Engine& engine)
{
    if (!engine.store().inputByKey(key))
        return false;
    QAction* copy = menu->addAction(QStringLiteral("Create Virtual Input"));
    QObject::connect(copy, &QAction::triggered, menu, [&engine, key] { engine.inputList().duplicateInput(key); });
    QAction* still = menu->addAction(QStringLiteral("Create Snapshot"));
    QObject::connect(still, &QAction::triggered, menu, [&engine, key] { snapshotInput(engine, key); });
    return true;
}

// Unlike the plain menu entries, this one asks for the error text, so the user hears of both
// success and failure.
void snapshotInput(Engine& engine, const std::string& key)
{
    std::string error;
    if (engine.tryExecute(makeFunctionCall("SnapshotInput", key), &error))
        showToast(QStringLiteral("Snapshot saved to the recording folder"), 2500);
    else
        showWarning(QString::fromStdString(error), QStringLiteral("Kavren"));
}

void setBrowserKeyboard(Engine& engine, const std::string& key, bool on)
{
    sendSwitch(engine, key, on, "BrowserKeyboardEnabled", "BrowserKeyboardDisabled");
}

void setBrowserMouse(Engine& engine, const std::string& key, bool on)
{
    sendSwitch(engine, key, on, "BrowserMouseEnabled", "BrowserMouseDisabled");
}

// ---- The card's own menus

void InputCard::thumbMenu(const QPoint& globalPos)
{
    QMenu menu;
    // Stands in when the context has no registry, so that fillInputMenu can take a reference. It
    // is static and const, and all cards share the one empty registry.
    static const InputMenuRegistry noItems;
    const InputMenuRegistry& items = context_.inputMenus ? *context_.inputMenus : noItems;
    // exec blocks until the menu closes, so the menu can live on the stack and its entries are
    // triggered while it still exists.
    if (fillInputMenu(&menu, key, engine_, items, context_.browserHooks))
        menu.exec(globalPos);
}

void InputCard::gearMenu(const QPoint& globalPos)
{
    QMenu menu;
    if (fillGearMenu(&menu, key, engine_))
        menu.exec(globalPos);
}

// Does nothing unless the input exists and has a mix record. The current effect and duration are
// read before the menu opens; `input` is not used after that, as the show may change meanwhile.
void InputCard::mixTransitionMenu(const QPoint& globalPos)
{
    const InputState* input = store_.inputByKey(key);
    if (!input || !input->mix)
        return;
    // The callbacks below capture this reference and a copy of the key rather than the card
    // itself, so they do not depend on the card while the menu is open.
    Engine& engine = engine_;
    const std::string mixKey = key;
    // The input or its record may be gone by the time a choice is made.
    auto onEffect = [&engine, mixKey](const std::string& effect) {
        engine.patchInput(mixKey, [&](InputState& in) {
            if (in.mix)
                in.mix->transition = effect;
        });
    };
    auto onDuration = [&engine, mixKey](double ms) {
        engine.patchInput(mixKey, [&](InputState& in) {
            if (in.mix)
                in.mix->duration = ms;
        });
    };
    // The caller owns the menu that transitionMenu returns; the unique_ptr deletes it once exec
    // has returned.
    std::unique_ptr<QMenu> menu(
        transitionMenu(store_, input->mix->transition, input->mix->duration, onEffect, onDuration, true));
    menu->exec(globalPos);
}

}  // namespace kvn
