/*
 * Offers a list of capture targets or network sources under an input's card menu and swaps the
 * input's source when one is chosen. At module start a picker is registered for each kind of
 * source; the registry builds its empty submenu, and the rows are gathered when that submenu is
 * about to show. A chosen row looks its input up again by key, copies the stored source, changes
 * it and hands it to replaceInput. Rows hold keys and labels by value and no InputState pointer,
 * since the input may be replaced or removed while a menu is open.
 */
#include "ui/sourcemenu/source_menu.h"

#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/capture/desktop_source.h"
#include "sources/input_menu_registry.h"
#include "sources/network_source_lists.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

// Compared after each "&" has been doubled, so a label of 69 characters with two of them counts as
// 71 and is cut. The cut length, 67, is written out in addSourceRow and has to stay below this
// limit.
constexpr qsizetype kLongestRow = 70;
constexpr qsizetype kErrorShown = 90;

// Fills a picker with the rows of the input `key`.
using RowsFn = std::function<void(QMenu*, const std::string& key)>;

// The title after a change of source: the operator's own title stays, one
// that named the old source or the kind follows the new source.
std::string newTitle(const InputState& input, const std::string& oldLabel, const std::string& newLabel)
{
    const std::string& title = input.title;
    // A title equal to the type or to the kind's display name counts as never chosen by the
    // operator. With old label "Screen 1" and new label "Screen 2", the titles "Screen 1" and
    // "Desktop" (for that type) become "Screen 2", while "Main stage" stays.
    const bool kindName = title == input.type || title == inputKind(input.type).title.otherwise;
    if (!title.empty() && title != oldLabel && !kindName)
        return title;
    return newLabel;
}

void desktopRows(QMenu* menu, const std::string& key, Engine& engine)
{
    const InputState* input = engine.store().inputByKey(key);
    if (!input)
        return;
    const std::string current = input->source.desktopSourceId.value_or(std::string());
    std::string error;
    const std::vector<DesktopTarget> targets = listScreensAndWindows(&error);
    int rows = 0;
    const auto addRow = [&](const DesktopTarget& t) {
        addSourceRow(menu, QString::fromStdString(t.label), t.id == current,
                     [&engine, key, id = t.id, label = t.label] { applyDesktopTarget(engine, key, id, label); });
        ++rows;
    };
    // Two passes over one list put the screens above the windows and keep the order of
    // listScreensAndWindows within each group.
    for (const DesktopTarget& t : targets)
        if (!t.isWindow)
            addRow(t);
    if (rows > 0)
        menu->addSeparator();
    for (const DesktopTarget& t : targets)
        if (t.isWindow)
            addRow(t);
    if (rows == 0)
        menu->addAction(QStringLiteral("Nothing to capture was found"))->setEnabled(false);
    // Shown even when targets were found, since a listing can fail in part. The text is cut to 90
    // characters without an ellipsis.
    if (!error.empty()) {
        menu->addSeparator();
        menu->addAction(QString::fromStdString(error).left(kErrorShown))->setEnabled(false);
    }
}

void networkRows(QMenu* menu, const std::string& key, Engine& engine, const NetworkSourceLists* lists)
{
    const InputState* input = engine.store().inputByKey(key);
    if (!input)
        return;
    const std::string type = input->type;
    const std::string current = input->source.deviceLabel.value_or(std::string());
    std::vector<std::string> names = networkSources(lists, type);
    // Plain byte order, so capitals sort before small letters: "Studio" comes before "alpha".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        addSourceRow(menu, QString::fromStdString(name), name == current,
                     [&engine, key, name, type] { applyNetworkSource(engine, key, name, type); });
    // A source that has dropped off the network keeps a checked row, so the operator still sees
    // what the input is set to. Choosing it does nothing.
    if (!current.empty() && std::find(names.begin(), names.end(), current) == names.end())
        addSourceRow(menu, QString::fromStdString(current + " (not on the network now)"), true, [] {});
    if (names.empty() && current.empty())
        menu->addAction(QStringLiteral("No %1 sources were found on the network").arg(QString::fromStdString(type)))
            ->setEnabled(false);
}

InputMenuRegistry::Item picker(const QString& title, SourcePicker kind, RowsFn rows)
{
    InputMenuRegistry::Item item;
    item.title = title;
    item.appliesTo = [kind](const InputState& input) { return inputKind(input.type).sourcePicker == kind; };
    item.inCardMenu = true;
    // Title and row filler are captured by value because the registry calls this long after picker
    // has returned.
    item.buildMenu = [title, rows](QMenu* menu, const std::string& key) {
        QMenu* sub = menu->addMenu(title);
        sub->setToolTipsVisible(true);
        QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, rows, key] {
            // Filled once per submenu: opening it again shows the same rows, and a new search
            // needs a newly built card menu. If the input was gone, nothing was added and the next
            // opening tries again.
            if (sub->isEmpty())
                rows(sub, key);
        });
        menu->addSeparator();
    };
    return item;
}

// Test entry: the rows of an input's picker as JSON, after opening it; with
// "<key>|<n>" the n-th row (from 0, separators counted) is chosen.
std::string pickerRows(const std::string& arg, const Store& store, const InputMenuRegistry& items)
{
    const auto bar = arg.find('|');
    // Without a bar, find gives npos and substr takes the whole argument as the key.
    const std::string key = arg.substr(0, bar);
    const InputState* input = store.inputByKey(key);
    if (!input)
        return "no input " + key;
    QMenu card;
    items.addCardItems(&card, *input);
    QMenu* sub = nullptr;
    for (QAction* action : card.actions())
        if (action->menu())
            sub = action->menu();
    if (!sub)
        return "no picker";
    // Fills the submenu through the same handler as a real opening, without showing it. The
    // actions must be read after this, as the submenu is empty before.
    Q_EMIT sub->aboutToShow();
    const QList<QAction*> actions = sub->actions();
    if (bar != std::string::npos) {
        // With two screens listed, row 2 is the separator and row 3 the first window. Text that is
        // no number reads as 0, so "key|" picks the first row.
        const int n = std::atoi(arg.c_str() + bar + 1);
        if (n < 0 || n >= actions.size())
            return "no row " + std::to_string(n);
        actions[n]->trigger();
        return "chosen";
    }
    nlohmann::json rows = nlohmann::json::array();
    for (QAction* action : actions)
        rows.push_back({{"text", action->text().toStdString()},
                        {"tip", action->toolTip().toStdString()},
                        {"checked", action->isChecked()},
                        {"enabled", action->isEnabled()},
                        {"separator", action->isSeparator()}});
    return rows.dump();
}

}  // namespace

QAction* addSourceRow(QMenu* menu, const QString& label, bool checked, std::function<void()> action)
{
    QString text = label;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (text.size() > kLongestRow)
        text = text.left(67) + QStringLiteral("…");
    QAction* row = menu->addAction(text);
    row->setCheckable(true);
    row->setChecked(checked);
    row->setToolTip(label);
    // The call runs on a stack copy, so the captured key and label do not depend on the row or its
    // connection outliving the rebuild it starts.
    QObject::connect(row, &QAction::triggered, row, [action = std::move(action)] {
        std::function<void()> copy = action;
        copy();
    });
    return row;
}

void applyDesktopTarget(Engine& engine, const std::string& key, const std::string& targetId,
                        const std::string& targetLabel)
{
    const InputState* input = engine.store().inputByKey(key);
    if (!input)
        return;
    // A copy of the whole source, so fields other than the target id and label carry over to the
    // rebuilt input.
    InputSource source = input->source;
    const std::string oldLabel = source.deviceLabel.value_or(std::string());
    source.desktopSourceId = targetId;
    source.deviceLabel = targetLabel;
    // Worked out before replaceInput, because it reads the input that call replaces.
    const std::string title = newTitle(*input, oldLabel, targetLabel);
    engine.inputList().replaceInput(key, "Desktop", source, title, {}, true);
}

void applyNetworkSource(Engine& engine, const std::string& key, const std::string& name, const std::string& type)
{
    const InputState* input = engine.store().inputByKey(key);
    if (!input)
        return;
    const std::string oldLabel = input->source.deviceLabel.value_or(std::string());
    if (oldLabel == name)
        return;
    InputSource source = input->source;
    source.deviceLabel = name;
    const std::string title = newTitle(*input, oldLabel, name);
    engine.inputList().replaceInput(key, type, source, title, {}, true);
}

KVN_MODULE(76, sourcemenu)

void kvn_module_init_sourcemenu(const ModuleContext& context)
{
    if (!context.inputMenus || !context.engine)
        return;
    Engine& engine = *context.engine;
    const NetworkSourceLists* lists = context.sourceLists;
    const RowsFn desktop = [&engine](QMenu* menu, const std::string& key) { desktopRows(menu, key, engine); };
    // NDI and OMT share this filler; networkRows tells them apart by the input's own type.
    const RowsFn network = [&engine, lists](QMenu* menu, const std::string& key) {
        networkRows(menu, key, engine, lists);
    };
    context.inputMenus->add(picker(QStringLiteral("Capture Source"), SourcePicker::Desktop, desktop));
    context.inputMenus->add(picker(QStringLiteral("NDI Source"), SourcePicker::Ndi, network));
    context.inputMenus->add(picker(QStringLiteral("OMT Source"), SourcePicker::Omt, network));
    // The hook and the row fillers keep references, so the engine and the menu registry must
    // outlive them.
    context.testHooks.add({"sourcemenu.rows", [&engine, &items = *context.inputMenus](const std::string& arg) {
                               return pickerRows(arg, engine.store(), items);
                           }});
}

}  // namespace kvn
