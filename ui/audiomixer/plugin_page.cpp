/*
 * Shows a strip's plug-in chain as a checkable list and edits the stored chain from it. Each row
 * carries a reference to the entry it was filled from, and the edits look that entry up again in
 * the store, since the chain may have changed after the list was filled. A reference that no
 * longer matches makes the list refill and the edit is dropped. Moving, removing and adding write
 * the chain first and refill the list afterwards. Scanning, held plug-ins and editor windows go
 * through the audio plug-in hooks, which are tested before use because any of them may be unset.
 */
#include "ui/audiomixer/plugin_page.h"

#include "app/audio_plugin_hooks.h"
#include "model/audio_processing.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/program_trust.h"
#include "model/store.h"
#include "model/uuid.h"
#include "ui/audiomixer/page_layout.h"
#include "ui/audiomixer/strip_keys.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace kvn {

namespace {

constexpr int kSlotRole = Qt::UserRole;

// Returns a copy, so callers can keep it while the store changes. It stays empty when there is no
// processing to read.
std::vector<PluginSlot> storedChain(const Store& store, const std::string& key)
{
    std::vector<PluginSlot> chain;
    readProcessing(store, key, [&chain](const Processing& p) { chain = p.plugins; });
    return chain;
}

// What a row was filled from: its entry's id, or for an entry saved without
// one, its place, module and class.
struct SlotRef {
    std::string id;
    int row = -1;
    std::string path;
    std::string uid;
};

// An id finds its entry wherever it has moved to. Without an id the entry must still be at its old
// row with the same module and class, and still have no id; a row of -1 matches nothing. For
// example, an entry without an id read at row 2 is not found once a removal above shifts it to row
// 1.
std::optional<std::size_t> find(const std::vector<PluginSlot>& chain, const SlotRef& ref)
{
    if (ref.row < 0)
        return std::nullopt;
    if (!ref.id.empty()) {
        const auto found =
            std::find_if(chain.begin(), chain.end(), [&ref](const PluginSlot& s) { return s.id == ref.id; });
        return found != chain.end() ? std::optional(std::size_t(found - chain.begin())) : std::nullopt;
    }
    const auto at = std::size_t(ref.row);
    if (at < chain.size() && chain[at].id.empty() && chain[at].path == ref.path && chain[at].uid == ref.uid)
        return at;
    return std::nullopt;
}

// Gives the empty reference, with row -1, when there is no such row or its data is not the three
// strings that refreshPluginList stores. Callers can thus pass currentRow() or a neighbour's row
// without checking the range.
SlotRef rowRef(QListWidget* list, int row)
{
    QListWidgetItem* item = row >= 0 ? list->item(row) : nullptr;
    if (!item)
        return {};
    const QStringList parts = item->data(kSlotRole).toStringList();
    if (parts.size() != 3)
        return {};
    return {parts[0].toStdString(), row, parts[1].toStdString(), parts[2].toStdString()};
}

// Whether every row names an entry of the stored chain; when one does not,
// the list refills (the chain changed elsewhere) and nothing is edited.
bool refsStored(QListWidget* list, const Store& store, const std::string& key, std::initializer_list<SlotRef> refs)
{
    const std::vector<PluginSlot> chain = storedChain(store, key);
    for (const SlotRef& ref : refs)
        if (!find(chain, ref)) {
            // Refilling replaces the list's items, so after a false result callers must not use an
            // item or row they read earlier.
            refreshPluginList(list, store, key);
            return false;
        }
    return true;
}


Btn* iconButton(const QString& icon, const QString& tip)
{
    auto* button = new Btn(QString(), tip);
    button->setIcon(makeIcon(icon, QColor("#D8DADD"), 16));
    return button;
}

bool isPlayListInput(const Store& store, const std::string& key)
{
    const InputState* input = stripInput(store, key);
    return input && inputKind(input->type).role == InputRole::PlayList;
}

// The Plugin choice of Add Plugin from the scanned plug-ins (into
// `plugins`, by the choice's rows). While a scan runs with none found yet it
// says so; the end of a running scan fills it again, keeping the choice.
void fillPluginChoice(QComboBox* choice, QPushButton* ok, std::vector<PluginInfo>& plugins)
{
    const AudioPluginHooks& hooks = audioPluginHooks();
    // Read before clear() drops it. The choice is kept by class id and not by row, as a finished
    // scan may order the plug-ins differently. The placeholder text has no data, so it counts as
    // no choice.
    const QString chosen = choice->currentData().toString();
    plugins = hooks.list ? hooks.list() : std::vector<PluginInfo>{};
    const bool scanning = hooks.scanning && hooks.scanning();
    choice->clear();
    for (const PluginInfo& plugin : plugins) {
        const QString name = QString::fromStdString(plugin.name);
        choice->addItem(plugin.vendor.empty() ? name : name + " (" + QString::fromStdString(plugin.vendor) + ")",
                        QString::fromStdString(plugin.uid));
    }
    if (plugins.empty())
        choice->addItem(scanning ? QStringLiteral("Scanning VST3 plugins…") : QStringLiteral("No VST3 plugins found"));
    else if (const int at = chosen.isEmpty() ? -1 : choice->findData(chosen); at >= 0)
        choice->setCurrentIndex(at);
    // The placeholder row names no plug-in, so OK stays disabled while it is shown.
    ok->setEnabled(!plugins.empty());
    // The callback keeps references to the caller's `plugins` and to the two widgets, so `plugins`
    // must live as long as the combo does.
    if (scanning && hooks.whenScanned)
        hooks.whenScanned(choice, [choice, ok, &plugins] { fillPluginChoice(choice, ok, plugins); });
}

}  // namespace

void refreshPluginList(QListWidget* list, const Store& store, const std::string& stripKey)
{
    // Blocked so that filling the list does not reach the itemChanged handler and get written back
    // to the store as a user's edit.
    const QSignalBlocker block(list);
    const int remembered = list->currentRow();
    list->clear();
    const auto& heldReason = audioPluginHooks().heldReason;
    for (const PluginSlot& slot : storedChain(store, stripKey)) {
        auto* item = new QListWidgetItem(QString::fromStdString(slot.name.empty() ? slot.path : slot.name));
        // The mark goes into the row's text only; the stored name is left as it is.
        if (const std::string why = heldReason ? heldReason(stripKey, slot) : std::string(); !why.empty()) {
            item->setText(item->text() + QStringLiteral(" (held)"));
            item->setToolTip(QStringLiteral("Not loaded: %1. %2 The plug-in loads once you allow it (%3).")
                                 .arg(QString::fromStdString(why), QString::fromStdString(heldBecauseSentence()),
                                      QLatin1String(kHowToAllow)));
        }
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(slot.enabled ? Qt::Checked : Qt::Unchecked);
        // The order id, module path, class is what rowRef reads back; change both together.
        item->setData(kSlotRole, QStringList{QString::fromStdString(slot.id), QString::fromStdString(slot.path),
                                             QString::fromStdString(slot.uid)});
        list->addItem(item);
    }
    // Keeps the selected row number where it can: with row 3 of four selected and one entry
    // removed, min(3, 2) selects row 2. A list without a selection stays without one, since the
    // remembered row is then -1.
    list->setCurrentRow(list->count() == 0 ? -1 : std::min(remembered, list->count() - 1));
}

// Called after the user toggles a check box, so the row already shows the new state and the list
// needs no refill. If the row's entry is gone from the store, the refill discards the toggle.
void setPluginEnabled(QListWidget* list, Store& store, const std::string& stripKey, int row)
{
    const SlotRef ref = rowRef(list, row);
    if (!refsStored(list, store, stripKey, {ref}))
        return;
    const bool on = list->item(row)->checkState() == Qt::Checked;
    edit(store, stripKey, [&](Processing& p) {
        // Looked up again in the record being edited, so the index belongs to this very chain and
        // not to the copy checked before.
        if (const auto at = find(p.plugins, ref))
            p.plugins[*at].enabled = on;
    });
}

// Swaps the selected entry with its neighbour, `step` being -1 for up and +1 for down. At either
// end the neighbour's reference is empty and nothing happens. With row 2 selected and step -1,
// entries 1 and 2 change places and `place` becomes 1.
void movePlugin(QListWidget* list, Store& store, const std::string& stripKey, int step)
{
    const int row = list->currentRow();
    const SlotRef moved = rowRef(list, row);
    const SlotRef other = rowRef(list, row + step);
    if (moved.row < 0 || other.row < 0 || !refsStored(list, store, stripKey, {moved, other}))
        return;
    std::optional<std::size_t> place;
    edit(store, stripKey, [&](Processing& p) {
        // Both places are found before the swap: entries without an id are known by their row,
        // which the swap makes out of date.
        const auto a = find(p.plugins, moved);
        const auto b = find(p.plugins, other);
        if (a && b) {
            std::swap(p.plugins[*a], p.plugins[*b]);
            place = b;
        }
    });
    refreshPluginList(list, store, stripKey);
    // The refill kept the old row number, which now holds the neighbour, so the selection is moved
    // after the entry. Without a swap it is cleared.
    list->setCurrentRow(place && int(*place) < list->count() ? int(*place) : -1);
}

// With no row selected the reference is empty, so the check fails, the list refills and nothing is
// removed.
void removePlugin(QListWidget* list, Store& store, const std::string& stripKey)
{
    const SlotRef ref = rowRef(list, list->currentRow());
    if (!refsStored(list, store, stripKey, {ref}))
        return;
    edit(store, stripKey, [&](Processing& p) {
        if (const auto at = find(p.plugins, ref))
            p.plugins.erase(p.plugins.begin() + std::ptrdiff_t(*at));
    });
    refreshPluginList(list, store, stripKey);
}

void showPluginEditor(QListWidget* list, const Store& store, const std::string& stripKey)
{
    const SlotRef ref = rowRef(list, list->currentRow());
    if (!refsStored(list, store, stripKey, {ref}))
        return;
    const auto& show = audioPluginHooks().showEditor;
    if (!show) {
        showToast(QStringLiteral("No VST3 plugin host in this build"), 2500);
        return;
    }
    const std::vector<PluginSlot> chain = storedChain(store, stripKey);
    // The lookup can be dereferenced because refsStored has just found the same entry in the same
    // stored chain.
    show(stripKey, chain[*find(chain, ref)]);
}

void addPluginDialog(QListWidget* list, Store& store, const std::string& stripKey)
{
    const AudioPluginHooks& hooks = audioPluginHooks();
    // Declared before the dialog and so destroyed after it: the combo's scan callback holds a
    // reference to this list.
    std::vector<PluginInfo> plugins;
    Window dialog(QStringLiteral("Add Plugin"), 460, 0, list->window(), false);
    auto* form = new QFormLayout;
    auto* driver = new QComboBox;
    driver->addItem(QStringLiteral("VST3"));
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("pluginChoice"));
    form->addRow(QStringLiteral("Driver"), driver);
    form->addRow(QStringLiteral("Plugin"), choice);
    dialog.bodyLayout->addLayout(form);
    QPushButton* rescan = dialog.addButton(QStringLiteral("Rescan"), false, true);
    QPushButton* ok = dialog.addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = dialog.addButton(QStringLiteral("Cancel"), false, false);
    ok->setObjectName(QStringLiteral("pluginOk"));
    fillPluginChoice(choice, ok, plugins);
    QObject::connect(rescan, &QPushButton::clicked, &dialog, [&dialog, &hooks] {
        if (hooks.rescan)
            hooks.rescan();
        // Rescanning closes the dialog without adding anything; the user opens it again to choose
        // from the new result.
        dialog.reject();
        showToast(QStringLiteral("Rescanning VST3 plugins…"), 2500);
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted || plugins.empty())
        return;

    const int index = choice->currentIndex();
    // The combo's rows follow `plugins` in order, so the index serves both. An index of -1 falls
    // back to the first plug-in, which exists since the empty list returned above.
    const PluginInfo& plugin = plugins[std::size_t(index < 1 ? 0 : index)];
    PluginSlot slot;
    // A fresh id for each added entry lets the same plug-in stand in a chain twice and still be
    // told apart.
    slot.id = makeUuid();
    slot.path = plugin.path;
    slot.name = plugin.name;
    slot.uid = plugin.uid;
    slot.enabled = true;
    edit(store, stripKey, [&slot](Processing& p) { p.plugins.push_back(slot); });
    refreshPluginList(list, store, stripKey);
    // The editor gets the new slot directly, because the refill keeps the earlier selection and
    // does not select the added row.
    if (hooks.showEditor)
        hooks.showEditor(stripKey, slot);
}

QWidget* buildPluginsPage(Store& store, const std::string& stripKey)
{
    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(page);
    auto* list = new QListWidget;
    layout->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    Btn* up = iconButton(QStringLiteral("up"), QStringLiteral("Move up"));
    Btn* down = iconButton(QStringLiteral("down"), QStringLiteral("Move down"));
    Btn* add = iconButton(QStringLiteral("plus"), QStringLiteral("Add Plugin"));
    Btn* remove = iconButton(QStringLiteral("minus"), QStringLiteral("Remove"));
    auto* editor = new Btn(QStringLiteral("Show Editor"), QString());
    for (Btn* button : {up, down, add, remove})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(editor);
    layout->addLayout(buttons);
    QString note = QStringLiteral("VST3 (64-bit) plugins are processed top to bottom.");
    if (isPlayListInput(store, stripKey))
        note += QStringLiteral(" Plugins are not supported on List inputs.");
    auto* label = new QLabel(note);
    label->setStyleSheet(QStringLiteral("color:#8A939C;"));
    layout->addWidget(label);

    refreshPluginList(list, store, stripKey);
    // The list is the receiver here and below, so these handlers end with it. The strip's key is
    // captured by value because they outlive this call.
    QObject::connect(list, &QListWidget::itemChanged, list, [list, &store, stripKey](QListWidgetItem* item) {
        setPluginEnabled(list, store, stripKey, list->row(item));
    });
    // Goes through the button, so a double-click takes the same path as Show Editor, which acts on
    // the current row.
    QObject::connect(list, &QListWidget::itemDoubleClicked, editor, &QPushButton::click);
    QObject::connect(up, &QPushButton::clicked, list, [list, &store, stripKey] { movePlugin(list, store, stripKey, -1); });
    QObject::connect(down, &QPushButton::clicked, list,
                     [list, &store, stripKey] { movePlugin(list, store, stripKey, +1); });
    QObject::connect(remove, &QPushButton::clicked, list, [list, &store, stripKey] { removePlugin(list, store, stripKey); });
    QObject::connect(editor, &QPushButton::clicked, list,
                     [list, &store, stripKey] { showPluginEditor(list, store, stripKey); });
    QObject::connect(add, &QPushButton::clicked, list,
                     [list, &store, stripKey] { addPluginDialog(list, store, stripKey); });
    return page;
}

}  // namespace kvn
