/*
 * Builds the palette's rows from the application's current state, and loads and saves the list of
 * recent actions. allPaletteItems joins the rows for inputs, functions, windows and presets, each
 * carrying the JSON action that runPaletteAction later interprets, so the member names and ids
 * written here must match what is read there. makeRecentItem goes the other way, from a stored
 * action back to a row. Function badges come from one shared shortcut map, which
 * rebuildFunctionShortcuts has to fill before the function rows are made. A null pointer among the
 * sources just leaves its rows out.
 */
#include "ui/palette/palette_sources.h"

#include "app/function_catalog.h"
#include "app/key_names.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/window_list.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "ui/palette/palette_calls.h"

#include <nlohmann/json.hpp>

#include <QFileInfo>

#include <algorithm>
#include <set>

namespace kvn {
namespace {

// The limit includes the action being added.
constexpr std::size_t kMaxRecent = 12;
const QColor kInputColour(0x1A, 0x3C, 0x75);
const QColor kPresetColour(0x5A, 0x3E, 0x8A);

// dialogTitle looks here before deriving a title from the id. "oscMonitor", for example, would
// otherwise come out as "Osc Monitor".
const std::map<QString, QString>& dialogTitles()
{
    static const std::map<QString, QString> titles{
        {QStringLiteral("recording"), QStringLiteral("Recording Settings")},
        {QStringLiteral("streaming"), QStringLiteral("Streaming Settings")},
        {QStringLiteral("streamingStatus"), QStringLiteral("Streaming Status")},
        {QStringLiteral("multiCorder"), QStringLiteral("MultiCorder")},
        {QStringLiteral("playList"), QStringLiteral("PlayList")},
        {QStringLiteral("externalInfo"), QStringLiteral("External Output Info")},
        {QStringLiteral("replayExport"), QStringLiteral("Replay Export")},
        {QStringLiteral("replayExportLast"), QStringLiteral("Replay Export Last Event")},
        {QStringLiteral("replaySettings"), QStringLiteral("Replay Settings")},
        {QStringLiteral("replayShowHide"), QStringLiteral("Instant Replay (Show / Hide)")},
        {QStringLiteral("shortcutsPanel"), QStringLiteral("Shortcuts Panel")},
        {QStringLiteral("statistics"), QStringLiteral("Statistics")},
        {QStringLiteral("titleDesigner"), QStringLiteral("Title Designer")},
        {QStringLiteral("titleEditor"), QStringLiteral("Title Editor")},
        {QStringLiteral("triggers"), QStringLiteral("Triggers Manager")},
        {QStringLiteral("videoTools"), QStringLiteral("Video Tools")},
        {QStringLiteral("webController"), QStringLiteral("Open Web Controller in Browser")},
        {QStringLiteral("dataSources"), QStringLiteral("Data Sources Manager")},
        {QStringLiteral("diagnostics"), QStringLiteral("Diagnostics")},
        {QStringLiteral("mediaConverter"), QStringLiteral("Media Converter")},
        {QStringLiteral("overlay"), QStringLiteral("Overlay Settings")},
        {QStringLiteral("outputSettings"), QStringLiteral("Output Settings")},
        {QStringLiteral("customiseLayout"), QStringLiteral("Customise MultiView Layout")},
        {QStringLiteral("oscMonitor"), QStringLiteral("OSC Monitor")},
        {QStringLiteral("buttonDeck"), QStringLiteral("Button Deck")},
    };
    return titles;
}

// windowItems skips these ids, compared exactly. "streamingSettings" would derive the title
// "Streaming Settings", which "streaming" already has.
const std::set<QString>& hiddenDialogs()
{
    static const std::set<QString> ids{QStringLiteral("triggersManager"), QStringLiteral("overlaySettings"),
                                       QStringLiteral("recordingSetup"), QStringLiteral("streamingSettings"),
                                       QStringLiteral("commandPalette")};
    return ids;
}

// Each name is both the visible label and the "tab" text handed to openSettings, so changing the
// spelling changes what is asked for. Order here does not show, as windowItems sorts its rows.
constexpr const char* kSettingsPages[] = {"Display",        "Outputs / NDI / OMT / SRT",
                                          "Options",        "Performance",
                                          "Decoders",       "Recording",
                                          "External Output", "Audio",
                                          "Audio Outputs",  "Web Controller",
                                          "Tally Lights",   "Shortcuts",
                                          "Activators",     "Scripting"};

// The one map behind functionShortcuts and rebuildFunctionShortcuts, created on first use.
std::map<std::string, std::string>& shortcutMap()
{
    static std::map<std::string, std::string> map;
    return map;
}

// Gives an empty string when the member is absent or not a string, which lets makeRecentItem read
// stored actions of any shape.
QString text(const Json& object, const char* member)
{
    const auto it = object.find(member);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Adds an item unless an item of that label (ignoring case) came first.
struct WindowSection {
    std::vector<PaletteItem> items;
    // Lower-cased labels already taken. As the first one wins, the order of the add calls decides
    // which action a shared label keeps: a dialog beats a tool window of the same title.
    std::set<QString> labels;

    void add(const QString& label, Json action, const QString& badge)
    {
        if (!labels.insert(label.toLower()).second)
            return;
        PaletteItem item;
        item.section = QStringLiteral("Windows");
        item.label = label;
        item.badge = badge;
        item.icon = badge == QLatin1String("Settings") ? QStringLiteral("@gear") : QStringLiteral("@grid");
        item.completion = label;
        item.action = std::move(action);
        items.push_back(std::move(item));
    }
};

PaletteItem presetItem(const QString& label, const QString& detail, Json action)
{
    PaletteItem item;
    item.section = QStringLiteral("Presets");
    item.label = label;
    item.detail = detail;
    item.icon = QStringLiteral("@folder");
    item.colour = kPresetColour;
    item.completion = label;
    item.action = std::move(action);
    return item;
}

// The pointer leads into the static table and stays valid. It is null when no row has the label,
// as for an action stored under a label that has since changed.
const PaletteInputAction* inputAction(const QString& label)
{
    for (const PaletteInputAction& row : paletteInputActions())
        if (label == QString::fromUtf8(row.label))
            return &row;
    return nullptr;
}

}  // namespace

// The labels are also data: an input action stores its label as "a". After a row is renamed,
// makeRecentItem drops the stored actions that used the old label, and runInputAction answers
// "Unknown action" to them. The empty function name stands for opening the input's settings.
const std::vector<PaletteInputAction>& paletteInputActions()
{
    static const std::vector<PaletteInputAction> rows{
        {"Preview", "PreviewInput"},      {"Cut", "Cut"},
        {"Fade", "Fade"},                 {"Quick Play", "QuickPlay"},
        {"Overlay 1", "OverlayInput1"},   {"Overlay 2", "OverlayInput2"},
        {"Overlay 3", "OverlayInput3"},   {"Overlay 4", "OverlayInput4"},
        {"Audio On / Off", "Audio"},      {"Input Settings…", ""},
    };
    return rows;
}

PaletteItem makeInputItem(const PaletteSources& sources, const InputState& input, const PaletteInputAction& action)
{
    PaletteItem item;
    item.section = QStringLiteral("Inputs");
    // Input 3 titled "Camera" with the row "Cut" gives "3 Camera › Cut". Title and label are
    // filled in by one arg call, so a title that itself contains "%3" is not substituted again.
    item.label = QStringLiteral("%1 %2 › %3")
                     .arg(input.number)
                     .arg(QString::fromStdString(input.title), QString::fromUtf8(action.label));
    item.detail = QString::fromStdString(input.type);
    item.icon = QString::number(input.number);
    item.completion = item.label;
    item.colour = kInputColour;
    // Program is tested first, so an input on both program and preview gets the output colour.
    // With no store or no callbacks the default input colour stays.
    if (sources.store && sources.onProgram && sources.onProgram(input.key))
        item.colour = QColor(QString::fromStdString(sources.store->settings.display.outputColour));
    else if (sources.store && sources.onPreview && sources.onPreview(input.key))
        item.colour = QColor(QString::fromStdString(sources.store->settings.display.previewColour));
    // The key identifies the input, not the number shown. There is no "label" member, so a recent
    // row for this action has to be rebuilt from "key" and "a".
    item.action = Json{{"t", "input"}, {"key", input.key}, {"a", action.label}};
    return item;
}

PaletteItem makeFunctionItem(const FunctionInfo& function)
{
    PaletteItem item;
    item.section = QStringLiteral("Functions");
    item.label = QString::fromStdString(function.name);
    item.icon = QStringLiteral("ƒ");
    // The trailing space leaves the search field ready for parameters, and it is enough for
    // typedFunctionItems to offer the call.
    item.completion = item.label + QLatin1Char(' ');
    std::string detail = function.description;
    // The detail falls back from the catalog's own description to functionDescription, then to the
    // category.
    if (detail.empty())
        detail = functionDescription(function.name);
    item.detail = QString::fromStdString(detail.empty() ? function.category : detail);
    const auto shortcut = functionShortcuts().find(function.name);
    item.badge = QString::fromStdString(shortcut != functionShortcuts().end() ? shortcut->second : function.category);
    // The nested braces make "p" an object with the one member "Function", the shape
    // runPaletteAction copies into the call's parameters.
    item.action = Json{{"t", "fn"}, {"p", {{"Function", function.name}}}, {"label", function.name}};
    return item;
}

const std::map<std::string, std::string>& functionShortcuts() { return shortcutMap(); }

// Refills the map in place: references from functionShortcuts stay valid, but iterators into it do
// not.
void rebuildFunctionShortcuts(const AppSettings& settings)
{
    std::map<std::string, std::string>& map = shortcutMap();
    map.clear();
    for (const Shortcut& shortcut : settings.shortcuts) {
        // A shortcut bound to an input or a value does not stand for the bare function, so it
        // gives no badge. Of several that qualify for one function, the first in the settings
        // wins.
        if (shortcut.disabled || shortcut.fn.empty() || shortcut.key.empty() || shortcut.key == "None" ||
            !shortcut.input.empty() || !shortcut.value.empty() || map.contains(shortcut.fn))
            continue;
        map[shortcut.fn] = keysText(shortcut.modifiers, shortcut.key, "+");
    }
}

QString dialogTitle(const QString& id)
{
    const auto it = dialogTitles().find(id);
    if (it != dialogTitles().end())
        return it->second;
    QString title;
    for (int i = 0; i < id.size(); ++i) {
        if (i == 0) {
            title += id[i].toUpper();
            continue;
        }
        // A space goes in only where a lower-case letter meets an upper-case one, so "webURLInput"
        // becomes "Web URLInput". Index 0 is handled above, which keeps id[i - 1] in range.
        if (id[i].isUpper() && id[i - 1].isLower())
            title += QLatin1Char(' ');
        title += id[i];
    }
    return title;
}

std::vector<PaletteItem> windowItems(const PaletteSources& sources)
{
    WindowSection section;
    if (sources.dialogs) {
        std::vector<QString> ids;
        for (const DialogEntry& entry : sources.dialogs->entries())
            ids.push_back(QString::fromStdString(entry.name));
        // Sorting makes the winner among dialogs with the same title independent of the registry's
        // order.
        std::sort(ids.begin(), ids.end());
        for (const QString& id : ids) {
            // The empty test has to come before back(), which needs at least one character. Ids
            // with a colon or a final digit, such as "overlay2", get no row.
            if (id.isEmpty() || id.contains(QLatin1Char(':')) || hiddenDialogs().contains(id) || id.back().isDigit())
                continue;
            const QString label = dialogTitle(id);
            section.add(label, Json{{"t", "dlg"}, {"id", id.toStdString()}, {"label", label.toStdString()}},
                        QStringLiteral("Window"));
        }
    }
    // The palette does not list its own window. A tool action carries just the title, by which
    // openPaletteAction finds the entry again.
    if (sources.windows)
        for (const WindowEntry& entry : sources.windows->entries())
            if (!entry.title.startsWith(QLatin1String("Command Palette")))
                section.add(entry.title, Json{{"t", "tool"}, {"label", entry.title.toStdString()}},
                            QStringLiteral("Tools"));
    section.add(QStringLiteral("Add Input…"), Json{{"t", "cmd"}, {"id", "addInput"}, {"label", "Add Input…"}},
                QStringLiteral("Window"));
    for (const char* function : {"AudioMixerShowHide", "TransitionPanelShowHide"}) {
        // The string_view compares the text; comparing two const char* would compare addresses.
        const QString label = std::string_view(function) == "AudioMixerShowHide"
                                  ? QStringLiteral("Audio Mixer (Show / Hide)")
                                  : QStringLiteral("Transition Panel (Show / Hide)");
        // These two are "fn" actions, so they run at once and can report an error, unlike the
        // posted window actions around them.
        section.add(label, Json{{"t", "fn"}, {"p", {{"Function", function}}}, {"label", label.toStdString()}},
                    QStringLiteral("Window"));
    }
    // An empty "tab" names no particular page.
    section.add(QStringLiteral("Settings"), Json{{"t", "settings"}, {"tab", ""}, {"label", "Settings"}},
                QStringLiteral("Settings"));
    std::vector<QString> pages;
    for (const char* page : kSettingsPages)
        pages.push_back(QString::fromUtf8(page));
    // Registered tabs follow the built-in pages, so a tab that repeats a built-in title is dropped
    // by add.
    if (sources.settingsTabs)
        for (const SettingsTab& tab : sources.settingsTabs->entries())
            pages.push_back(tab.title);
    pages.push_back(QStringLiteral("Alerts"));
    pages.push_back(QStringLiteral("About"));
    for (const QString& page : pages) {
        const QString label = QStringLiteral("Settings › ") + page;
        section.add(label,
                    Json{{"t", "settings"}, {"tab", page.toStdString()}, {"label", label.toStdString()}},
                    QStringLiteral("Settings"));
    }
    // Rows with the "Settings" badge go last, and each group is alphabetical ignoring case:
    // "Triggers Manager" comes before "Settings › Audio". Ranking keeps this order for equal
    // scores.
    std::stable_sort(section.items.begin(), section.items.end(), [](const PaletteItem& a, const PaletteItem& b) {
        const bool aSettings = a.badge == QLatin1String("Settings");
        const bool bSettings = b.badge == QLatin1String("Settings");
        if (aSettings != bSettings)
            return !aSettings;
        return a.label.compare(b.label, Qt::CaseInsensitive) < 0;
    });
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // vector would be copied.
    return std::move(section.items);
}

std::vector<PaletteItem> presetItems(const AppSettings& settings)
{
    std::vector<PaletteItem> items;
    for (const std::string& path : settings.recentPresets) {
        const QString file = QString::fromStdString(path);
        // The base name keeps all but the last suffix, so "Show.v2.xml" reads "Show.v2". Files of
        // the same name in different folders share a label, and the path in the detail tells them
        // apart.
        const QString label = QStringLiteral("Open Preset › ") + QFileInfo(file).completeBaseName();
        items.push_back(presetItem(label, file, Json{{"t", "preset"}, {"path", path}, {"label", label.toStdString()}}));
    }
    // Each id has to match a branch in runCommand. All start with "preset", which is how
    // makeRecentItem picks their folder icon.
    static const std::pair<const char*, const char*> commands[] = {{"Open Preset…", "presetOpen"},
                                                                   {"Save Preset", "presetSave"},
                                                                   {"Save Preset As…", "presetSaveAs"},
                                                                   {"New Preset", "presetNew"},
                                                                   {"Open Last Preset", "presetLast"}};
    for (const auto& [label, id] : commands)
        items.push_back(presetItem(QString::fromUtf8(label), QString(),
                                   Json{{"t", "cmd"}, {"id", id}, {"label", label}}));
    return items;
}

// The order of the groups matters: rankPaletteItems breaks ties between sections by which came
// first, so inputs lead functions, windows and presets on equal scores.
std::vector<PaletteItem> allPaletteItems(const PaletteSources& sources, const std::vector<FunctionInfo>& catalog)
{
    std::vector<PaletteItem> items;
    // Each input gives one row per action, ten in all, so four inputs already make 40 rows.
    if (sources.store)
        for (const InputState& input : sources.store->state.inputs)
            for (const PaletteInputAction& action : paletteInputActions())
                items.push_back(makeInputItem(sources, input, action));
    for (const FunctionInfo& function : catalog)
        items.push_back(makeFunctionItem(function));
    // The temporary vector lives until the loop ends, so its items can be moved out.
    for (PaletteItem& item : windowItems(sources))
        items.push_back(std::move(item));
    if (sources.store)
        for (PaletteItem& item : presetItems(sources.store->settings))
            items.push_back(std::move(item));
    return items;
}

// Gives no row for an action that is not an object, has an unknown kind, or names an input or
// input action that cannot be found.
std::optional<PaletteItem> makeRecentItem(const PaletteSources& sources, const Json& action)
{
    if (!action.is_object())
        return std::nullopt;
    PaletteItem item;
    item.section = QStringLiteral("Recent");
    item.label = text(action, "label");
    item.completion = item.label;
    item.action = action;
    const QString kind = text(action, "t");
    if (kind == QLatin1String("input")) {
        const InputState* input =
            sources.store ? sources.store->inputByKey(text(action, "key").toStdString()) : nullptr;
        const PaletteInputAction* row = inputAction(text(action, "a"));
        if (!input || !row)
            return std::nullopt;
        // The row is rebuilt from the input as it is now, so a new title, number or colour shows.
        // This replaces the whole item, and the section must be set to "Recent" again.
        item = makeInputItem(sources, *input, *row);
        item.section = QStringLiteral("Recent");
        return item;
    }
    if (kind == QLatin1String("fn")) {
        FunctionCall call;
        // The call is rebuilt just as runPaletteAction does it, so the summary describes what
        // would run.
        if (const auto p = action.find("p"); p != action.end() && p->is_object())
            for (const auto& [name, value] : p->items())
                if (value.is_string())
                    call.params[name] = value.get<std::string>();
        item.detail = paramSummary(sources.store, call);
        if (item.detail.isEmpty())
            item.detail = QString::fromStdString(functionDescription(call.function()));
        item.badge = QStringLiteral("Function");
        item.icon = QStringLiteral("ƒ");
        item.completion = QString::fromStdString(call.function()) + QLatin1Char(' ');
        return item;
    }
    if (kind == QLatin1String("preset")) {
        item.icon = QStringLiteral("@folder");
        item.colour = kPresetColour;
        item.detail = text(action, "path");
        item.badge = QStringLiteral("Preset");
        return item;
    }
    const bool settings = kind == QLatin1String("settings");
    // This check comes after the kinds handled above, and leaves the four that share one simple
    // layout.
    if (!settings && kind != QLatin1String("dlg") && kind != QLatin1String("tool") && kind != QLatin1String("cmd"))
        return std::nullopt;
    item.icon = settings ? QStringLiteral("@gear") : QStringLiteral("@grid");
    item.badge = settings ? QStringLiteral("Settings") : QStringLiteral("Window");
    // "presetSave" gets the folder look of the preset rows, while "addInput" keeps the grid.
    if (kind == QLatin1String("cmd") && text(action, "id").startsWith(QLatin1String("preset"))) {
        item.icon = QStringLiteral("@folder");
        item.colour = kPresetColour;
        item.badge = QStringLiteral("Preset");
    }
    return item;
}

// Settings without a "palette" object, or with a "recent" that is not an array, give an empty
// array, so callers can loop over the result directly.
Json loadPaletteRecent(const Store& store)
{
    const Json palette = settingsExt(store, "palette");
    if (palette.is_object())
        if (const auto recent = palette.find("recent"); recent != palette.end() && recent->is_array())
            return *recent;
    return Json::array();
}

// Puts the action first and drops its earlier copy. With 12 stored, a new action pushes out the
// oldest, while repeating the fifth moves it to the front and keeps all 12.
void savePaletteRecent(Store& store, const Json& action)
{
    Json list = Json::array({action});
    // Whole actions are compared, so the same function with different parameters stays as separate
    // entries.
    for (const Json& earlier : loadPaletteRecent(store))
        if (earlier != action && list.size() < kMaxRecent)
            list.push_back(earlier);
    // The object is read again so that its other members survive the write. Anything that is not
    // an object is replaced, because indexing a JSON string or array by name throws.
    Json palette = settingsExt(store, "palette");
    if (!palette.is_object())
        palette = Json::object();
    palette["recent"] = std::move(list);
    setSettingsExt(store, "palette", palette);
}

}  // namespace kvn
