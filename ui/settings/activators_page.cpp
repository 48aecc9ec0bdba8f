// The Activators page: every stored activator with its MIDI message, found
// by a control pressed in the learn window, added and edited through the
// activator editor, cloned, moved and removed on the live settings at once
// (never the window's copy), exported and imported as JSON files, sent
// again to the feedback devices; below, the MIDI ports the shortcut service
// has open, following its device changes.
#include "app/control_editors.h"
#include "model/control_settings.h"
#include "model/store.h"
#include "model/uuid.h"
#include "remote/shortcuts/shortcuts.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/list_pages.h"
#include "ui/settings/file_work.h"
#include "ui/settings/settings_files.h"
#include "ui/settings/settings_import.h"
#include "ui/settings/settings_window.h"
#include "ui/windows/message_boxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kvn {

namespace {

// State shared by the refresh and the button handlers. ids holds the activator id of each table
// row in row order, current the id of the selected one, empty when nothing is selected. It lives
// behind a shared_ptr because the handlers go on using it after buildActivators has returned.
struct ActivatorRows {
    std::vector<std::string> ids;
    std::string current;
};

// "Note 1 36-43", or "Note 1 36" when the range is one number.
QString activatorMessage(const Activator& a)
{
    QString text = QStringLiteral("%1 %2 %3").arg(QString::fromStdString(a.control)).arg(a.channel).arg(a.noteFrom);
    // A noteTo at or below noteFrom counts as a single number: 36 and 0 give "Note 1 36". The Find
    // handler reads a range the same way, so change both together.
    if (a.noteFrom < a.noteTo)
        text += QStringLiteral("-%1").arg(a.noteTo);
    return text;
}

// Adds a titled list to the row and hands the list back empty; the page's refresh fills it.
QListWidget* deviceColumn(QHBoxLayout* row, const QString& title)
{
    auto* column = new QVBoxLayout;
    auto* label = new QLabel(title);
    label->setStyleSheet(QStringLiteral("color:#6B6B6B;"));
    label->setWordWrap(true);
    column->addWidget(label);
    auto* list = new QListWidget;
    list->setFixedHeight(62);
    column->addWidget(list);
    row->addLayout(column);
    return list;
}

}  // namespace

void importActivatorFile(QWidget* importButton, Store& store)
{
    // The document becomes activators on the worker; the store takes them here.
    openJsonFile(importButton, QStringLiteral("Import Activators"), [&store](const Json& document) -> GuiStep {
        // No value means the document holds no activators; the step returned then only warns and
        // leaves the settings as they are.
        std::optional<std::vector<Activator>> imported = activatorsFromDocument(document);
        if (!imported)
            return [] {
                showWarning(QStringLiteral("The selected file does not contain activators."), QStringLiteral("Kavren"));
            };
        // The list is moved into the returned step because that step runs after this function and
        // its local variable are gone. The store is held by reference and has to outlive the file
        // work.
        return [&store, imported = std::move(*imported)] {
            store.patchSettings([&imported](AppSettings& settings) {
                settings.activators.insert(settings.activators.end(), imported.begin(), imported.end());
            });
            // Comes after the patch, so that the service works from a list that already contains
            // the imported activators.
            Shortcuts::instance()->refreshActivators();
            showToast(QStringLiteral("%1 activator(s) imported").arg(imported.size()), kListToastMs);
        };
    });
}

void exportActivatorFile(QWidget* parent, const Store& store)
{
    saveJsonFile(parent, QStringLiteral("Export Activators"), QStringLiteral("Kavren Activators.json"),
                 Json(store.settings.activators));
}

QWidget* SettingsWindow::buildActivators()
{
    const auto [page, layout] = pageFrame();
    // The handlers capture these references by reference, which binds them to the store and the
    // service themselves, not to the local names, so they stay valid once this function has
    // returned.
    Store& store = store_;
    Shortcuts& shortcuts = *Shortcuts::instance();

    auto* top = new QHBoxLayout;
    top->addStretch();
    auto* find = new QPushButton(QStringLiteral("Find"));
    top->addWidget(find);
    layout->addLayout(top);

    QPushButton* up = nullptr;
    QPushButton* down = nullptr;
    // up and down are set by this call. It has to come before the refresh lambda, which copies
    // both pointers at the moment it is created.
    QTableWidget* table = addListTable(
        layout, {QStringLiteral("Event"), QStringLiteral("Input"), QStringLiteral("Type"), QStringLiteral("Message")},
        up, down);
    table->setObjectName(QStringLiteral("activatorsTable"));
    table->setColumnWidth(0, 200);
    table->setColumnWidth(1, 160);

    auto* buttons = new QHBoxLayout;
    const auto button = [buttons](const char* text) { return addPushButton(buttons, text); };
    QPushButton* add = button("Add");
    QPushButton* edit = button("Edit");
    QPushButton* clone = button("Clone");
    QPushButton* remove = button("Remove");
    QPushButton* devices = button("Enable Devices");
    devices->setStyleSheet(QStringLiteral("font-weight:700;"));
    QPushButton* importButton = button("Import");
    QPushButton* exportButton = button("Export");
    buttons->addStretch();
    QPushButton* resend = button("Refresh");
    resend->setToolTip(QStringLiteral("Send the current state to all activator devices"));
    layout->addLayout(buttons);

    auto* deviceRow = new QHBoxLayout;
    QListWidget* inputs = deviceColumn(deviceRow, QStringLiteral("MIDI Inputs"));
    QListWidget* outputs = deviceColumn(deviceRow, QStringLiteral("MIDI Outputs (activator feedback)"));
    layout->addLayout(deviceRow);

    auto state = std::make_shared<ActivatorRows>();
    // Rebuilds the table, the button states and both port lists from the live store; nothing is
    // updated row by row. It runs after a settings change, a device change and a new selection, so
    // it must not itself count as one of these.
    const auto refresh = [=, &store, &shortcuts] {
        const std::vector<Activator>& list = store.settings.activators;
        state->ids.clear();
        bool selected = false;
        {
            // Filling the table and selecting a row would otherwise emit itemSelectionChanged,
            // whose handler overwrites current and calls refresh again from inside this loop.
            const QSignalBlocker block(table);
            table->setRowCount(int(list.size()));
            for (int row = 0; row < int(list.size()); ++row) {
                const Activator& a = list[std::size_t(row)];
                state->ids.push_back(a.id);
                table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(a.event)));
                table->setItem(row, 1, new QTableWidgetItem(inputDisplayText(store, a.input)));
                table->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(a.type)));
                table->setItem(row, 3, new QTableWidgetItem(activatorMessage(a)));
                // Only the first row with the current id is selected. If the id is no longer in
                // the list, the selection is cleared and current keeps its value, so the row is
                // selected again should the id return.
                if (!selected && a.id == state->current) {
                    table->selectRow(row);
                    selected = true;
                }
            }
            if (!selected)
                table->clearSelection();
        }
        // These five act on the selected activator and are off without one.
        for (QPushButton* b : {edit, clone, remove, up, down})
            b->setEnabled(selected);
        exportButton->setEnabled(!list.empty());
        inputs->clear();
        inputs->addItems(shortcuts.midiInputNames());
        outputs->clear();
        outputs->addItems(shortcuts.midiOutputNames());
    };
    // The table is the context object of the connections, so they end with it and refresh is not
    // called on widgets of a deleted page.
    connect(&store, &Store::settingsChanged, table, refresh);
    connect(&shortcuts, &Shortcuts::devicesChanged, table, refresh);
    addRefresher(refresh);

    connect(table, &QTableWidget::itemSelectionChanged, table, [=] {
        const QList<QTableWidgetItem*> items = table->selectedItems();
        // The row number is read before refresh replaces the items, which deletes the old ones. An
        // empty selection gives row -1 and with it an empty current.
        const int row = items.isEmpty() ? -1 : items.front()->row();
        state->current = row >= 0 && row < int(state->ids.size()) ? state->ids[std::size_t(row)] : std::string();
        refresh();
    });
    connect(table, &QTableWidget::cellDoubleClicked, table, [state](int row) {
        if (row >= 0 && row < int(state->ids.size()))
            openActivatorEditor(state->ids[std::size_t(row)]);
    });
    // An empty id asks the editor for a new activator.
    connect(add, &QPushButton::clicked, table, [] { openActivatorEditor({}); });
    connect(edit, &QPushButton::clicked, table, [state] {
        // Without this check an empty current would open the editor just as Add does.
        if (!state->current.empty())
            openActivatorEditor(state->current);
    });
    connect(clone, &QPushButton::clicked, table, [&store, state, refresh] {
        // The new id is made here, not inside the patch, so that the copy can be selected
        // afterwards. The patch may already refresh the table through settingsChanged while
        // current still names the source; the last refresh then moves the selection to the copy.
        const std::string copy = makeUuid();
        const std::string source = state->current;
        store.patchSettings([&](AppSettings& settings) { cloneAfter(settings.activators, source, copy); });
        state->current = copy;
        refresh();
    });
    connect(remove, &QPushButton::clicked, table, [&store, state, refresh] {
        const std::string id = state->current;
        store.patchSettings([&id](AppSettings& settings) {
            std::erase_if(settings.activators, [&id](const Activator& a) { return a.id == id; });
        });
        // Cleared so that no other row takes over the selection; the refresh then switches the row
        // buttons off.
        state->current.clear();
        refresh();
    });
    // Passes the ids as the table shows them, so the neighbour is the one on screen. current is an
    // id and not a row, so the selection stays with the activator: moved from row 2 to row 1, it
    // is found again at row 1. The redraw comes through settingsChanged.
    const auto move = [&store, state](int direction) {
        store.patchSettings(
            [&](AppSettings& settings) { swapWithShown(settings.activators, state->ids, state->current, direction); });
    };
    connect(up, &QPushButton::clicked, table, [move] { move(-1); });
    connect(down, &QPushButton::clicked, table, [move] { move(1); });
    connect(devices, &QPushButton::clicked, table, [] { openMidiDevices(); });
    connect(resend, &QPushButton::clicked, table, [&shortcuts] {
        shortcuts.refreshActivators();
        showToast(QStringLiteral("Activators refreshed"), kListToastMs);
    });
    connect(importButton, &QPushButton::clicked, table, [importButton, &store] { importActivatorFile(importButton, store); });
    connect(exportButton, &QPushButton::clicked, table, [this, &store] { exportActivatorFile(this, store); });
    connect(find, &QPushButton::clicked, table, [&store, state, refresh] {
        openLearnDialog(true, [&store, state, refresh](const LearnedControl& learned) {
            // A control without a MIDI type can match no activator, so the search ends without a
            // toast.
            if (learned.midiType.empty())
                return;
            // The first match in list order wins, with both ends of the range included: note 40 on
            // channel 1 finds "Note 1 36-43", note 44 does not. std::max makes a range whose end
            // lies below its start match the start alone.
            for (const Activator& a : store.settings.activators) {
                if (a.control == learned.midiType && a.channel == learned.midiChannel &&
                    learned.midiNumber >= a.noteFrom && learned.midiNumber <= std::max(a.noteFrom, a.noteTo)) {
                    state->current = a.id;
                    refresh();
                    return;
                }
            }
            showToast(QStringLiteral("No activator uses %1 %2 %3")
                          .arg(QString::fromStdString(learned.midiType))
                          .arg(learned.midiChannel)
                          .arg(learned.midiNumber),
                      kListToastMs);
        });
    });
    // First fill, possible only now that every widget it touches exists. current is still empty,
    // so the page opens with no row selected.
    refresh();
    return page;
}

}  // namespace kvn
