// The Shortcuts page: the stored shortcuts under tabs of their device kind,
// found by a key or control pressed in the learn window, added and edited
// through the shortcut editor, cloned, moved among the shown rows, removed
// and cleared on the live settings at once (never the window's copy), and
// exported as a JSON file. Hidden rows are never touched.
#include "app/control_editors.h"
#include "app/function_catalog.h"
#include "app/key_names.h"
#include "model/control_settings.h"
#include "model/store.h"
#include "model/uuid.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/list_pages.h"
#include "ui/settings/settings_files.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/shortcut_files.h"
#include "ui/settings/shortcut_texts.h"
#include "ui/windows/message_boxes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kvn {

namespace {

const QColor kDisabledColour(0x6E, 0x74, 0x7A);

// The page's view state, shared by its handlers. It holds ids rather than row numbers, because
// rows shift with each filter change, move or removal while an id stays with its shortcut.
struct ShortcutRows {
    QString filter = QStringLiteral("All");
    // In table order, so the index here is the table row. The refresh rebuilds it together with
    // the rows.
    std::vector<std::string> ids;       // shown rows
    std::vector<std::string> selected;  // in selection order, each once
    // The shortcut that Edit, Clone, Up and Down act on; empty for none. After a refresh it is
    // also among the selected.
    std::string current;

    bool isSelected(const std::string& id) const
    {
        return std::find(selected.begin(), selected.end(), id) != selected.end();
    }
    // Makes id the whole selection; an empty id clears both.
    void setCurrent(const std::string& id)
    {
        current = id;
        selected = id.empty() ? std::vector<std::string>{} : std::vector<std::string>{id};
    }
};

// Zero shows as a blank cell. Six significant digits are kept, so 1500 reads "1500" and 1234567
// reads "1.23457e+06".
QString durationText(double ms)
{
    return ms == 0 ? QString() : QString::number(ms, 'g', 6);
}

}  // namespace

// The buttons patch the store and do not touch the table themselves: the store's settingsChanged
// runs refresh, which rebuilds the rows from the stored list and the shared state. In the other
// direction, a selection made in the table is copied into that state. A handler that wants a
// certain row selected after its patch therefore sets the state before patching.
QWidget* SettingsWindow::buildShortcuts()
{
    const auto [page, layout] = pageFrame();
    Store& store = store_;

    auto* top = new QHBoxLayout;
    auto* tabs = new QTabBar;
    for (const char* title : {"All", "Keyboard", "MIDI", "Surface", "Joystick"})
        tabs->addTab(QString::fromLatin1(title));
    tabs->setExpanding(false);
    tabs->setDrawBase(false);
    top->addWidget(tabs);
    top->addStretch();
    auto* find = new QPushButton(QStringLiteral("Find"));
    top->addWidget(find);
    layout->addLayout(top);

    QPushButton* up = nullptr;
    QPushButton* down = nullptr;
    QTableWidget* table = addListTable(layout,
                                       {QStringLiteral("Key"), QStringLiteral("Function"), QStringLiteral("Input"),
                                        QStringLiteral("Value"), QStringLiteral("Duration"), QStringLiteral("Title")},
                                       up, down);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setObjectName(QStringLiteral("shortcutsTable"));
    table->setColumnWidth(0, 120);
    table->setColumnWidth(1, 160);
    table->setColumnWidth(2, 140);

    auto* buttons = new QHBoxLayout;
    const auto button = [buttons](const char* text) { return addPushButton(buttons, text); };
    QPushButton* add = button("Add");
    QPushButton* edit = button("Edit");
    QPushButton* clone = button("Clone");
    QPushButton* remove = button("Remove");
    QPushButton* clear = button("Clear");
    QPushButton* midiSettings = button("MIDI Settings");
    QPushButton* importButton = button("Import");
    QPushButton* exportButton = button("Export");
    buttons->addStretch();
    QPushButton* templates = button("Templates");
    templates->setStyleSheet(QStringLiteral("font-weight:700;"));
    layout->addLayout(buttons);

    // Shared ownership, because the handlers go on using it after this function has returned.
    auto state = std::make_shared<ShortcutRows>();
    // Counts only selected rows that are shown, so a selection hidden by the tab enables nothing.
    // Three shown ones give "Remove (3)". Clear and Export look at the stored list instead,
    // whatever the tab shows. The pointers are captured by value, so this must stand after every
    // button has been made.
    const auto updateButtons = [=, &store] {
        const int n = int(std::count_if(state->ids.begin(), state->ids.end(),
                                        [&](const std::string& id) { return state->isSelected(id); }));
        for (QPushButton* b : {edit, clone, up, down})
            b->setEnabled(n == 1 && !state->current.empty());
        remove->setEnabled(n >= 1);
        remove->setText(n < 2 ? QStringLiteral("Remove") : QStringLiteral("Remove (%1)").arg(n));
        clear->setEnabled(!store.settings.shortcuts.empty());
        exportButton->setEnabled(!store.settings.shortcuts.empty());
    };
    const auto refresh = [=, &store] {
        const std::vector<Shortcut>& list = store.settings.shortcuts;
        state->ids.clear();
        // Points into the stored list, which holds only as long as nothing patches the settings
        // before the rows are filled.
        std::vector<const Shortcut*> shown;
        for (const Shortcut& s : list)
            if (state->filter == QLatin1String("All") || shortcutCategory(s) == state->filter) {
                state->ids.push_back(s.id);
                shown.push_back(&s);
            }
        // Drops ids that no longer exist anywhere, not those the tab merely hides. A MIDI shortcut
        // selected under All stays selected while Keyboard is shown and is highlighted again on
        // the way back.
        std::erase_if(state->selected, [&list](const std::string& id) { return indexOfId(list, id) < 0; });
        if (!state->current.empty() && !state->isSelected(state->current))
            state->current.clear();
        {
            // Without this, clearing the selection would emit itemSelectionChanged, and its
            // handler would empty the very selection that is to be put back below.
            const QSignalBlocker block(table);
            table->setRowCount(int(shown.size()));
            table->clearSelection();
            for (int row = 0; row < int(shown.size()); ++row) {
                const Shortcut& s = *shown[std::size_t(row)];
                QString fn = QString::fromStdString(s.fn);
                // The mix is named only where it matters: above 1 and for a function that uses
                // one.
                if (s.mix > 1 && functionUsesMix(s.fn))
                    fn += QStringLiteral("  (Mix %1)").arg(s.mix);
                const QStringList cells{shortcutKeysText(s) + (s.disabled ? QStringLiteral("  (disabled)") : QString()),
                                        fn,
                                        inputDisplayText(store, s.input),
                                        QString::fromStdString(s.value),
                                        durationText(s.duration),
                                        QString::fromStdString(s.title)};
                for (int c = 0; c < cells.size(); ++c) {
                    auto* item = new QTableWidgetItem(cells[c]);
                    if (s.disabled)
                        item->setForeground(kDisabledColour);
                    table->setItem(row, c, item);
                }
            }
            // Runs after all the cells are in place. Select adds each row to those already
            // selected, and NoUpdate moves the current cell without disturbing them.
            for (int row = 0; row < int(state->ids.size()); ++row) {
                if (state->isSelected(state->ids[std::size_t(row)]))
                    table->selectionModel()->select(table->model()->index(row, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
                if (state->ids[std::size_t(row)] == state->current && table->currentRow() != row)
                    table->selectionModel()->setCurrentIndex(table->model()->index(row, 0),
                                                             QItemSelectionModel::NoUpdate);
            }
        }
        // Called by hand, since the selection handler that would otherwise do it was blocked.
        updateButtons();
    };
    // With the table as context, the connection ends when the table is destroyed.
    connect(&store, &Store::settingsChanged, table, refresh);
    addRefresher(refresh);
    connect(tabs, &QTabBar::currentChanged, table, [=](int index) {
        // The tab's text is itself the filter, so the titles must stay equal to the texts
        // shortcutCategory returns, with "All" as the exception.
        state->filter = tabs->tabText(index);
        refresh();
    });
    // Takes the operator's selection into the state. The table's current cell can be unselected,
    // for example after Ctrl+click takes its row out of the selection; the first selected row in
    // table order then becomes current.
    connect(table, &QTableWidget::itemSelectionChanged, table, [=] {
        state->selected.clear();
        for (const QModelIndex& index : table->selectionModel()->selectedRows())
            if (index.row() < int(state->ids.size()))
                state->selected.push_back(state->ids[std::size_t(index.row())]);
        const int row = table->currentRow();
        const std::string atCurrent = row >= 0 && row < int(state->ids.size()) ? state->ids[std::size_t(row)] : "";
        if (!atCurrent.empty() && state->isSelected(atCurrent)) {
            state->current = atCurrent;
        } else {
            state->current.clear();
            for (const std::string& id : state->ids)
                if (state->isSelected(id)) {
                    state->current = id;
                    break;
                }
        }
        updateButtons();
    });
    connect(table, &QTableWidget::cellDoubleClicked, table, [state](int row) {
        if (row >= 0 && row < int(state->ids.size()))
            openShortcutEditor(state->ids[std::size_t(row)]);
    });
    connect(add, &QPushButton::clicked, table, [] { openShortcutEditor({}); });
    connect(edit, &QPushButton::clicked, table, [state] {
        if (!state->current.empty())
            openShortcutEditor(state->current);
    });
    connect(clone, &QPushButton::clicked, table, [&store, state] {
        // Read before setCurrent overwrites it.
        const std::string source = state->current;
        const std::string copy = makeUuid();
        if (source.empty())
            return;
        // Set before the patch, so the refresh that follows finds the copy's id selected and
        // highlights the new row.
        state->setCurrent(copy);
        store.patchSettings([&](AppSettings& settings) { cloneAfter(settings.shortcuts, source, copy); });
    });
    connect(remove, &QPushButton::clicked, table, [&store, state] {
        std::vector<std::string> gone;
        // Gathers only shown rows: with two selected under All and one of them hidden by the
        // present tab, just the visible one goes.
        for (const std::string& id : state->ids)
            if (state->isSelected(id))
                gone.push_back(id);
        if (gone.empty())
            return;
        // A single shortcut is removed without a question.
        if (gone.size() >= 2 && !confirmQuestion(QStringLiteral("Remove the %1 selected Shortcuts?").arg(gone.size()),
                                                 QStringLiteral("Kavren")))
            return;
        // The selection is dropped first; gone already holds its own copies of the ids.
        state->setCurrent({});
        store.patchSettings([&gone](AppSettings& settings) {
            std::erase_if(settings.shortcuts, [&gone](const Shortcut& s) {
                return std::find(gone.begin(), gone.end(), s.id) != gone.end();
            });
        });
    });
    connect(clear, &QPushButton::clicked, table, [&store] {
        if (confirmQuestion(QStringLiteral("Are you sure you want to remove all Shortcuts?"), QStringLiteral("Kavren")))
            store.patchSettings([](AppSettings& settings) { settings.shortcuts.clear(); });
    });
    // Passes the shown ids along, so that the neighbour to swap with is the row the operator sees
    // above (-1) or below (1), not a hidden one between them in the stored list.
    const auto move = [&store, state](int direction) {
        store.patchSettings(
            [&](AppSettings& settings) { swapWithShown(settings.shortcuts, state->ids, state->current, direction); });
    };
    connect(up, &QPushButton::clicked, table, [move] { move(-1); });
    connect(down, &QPushButton::clicked, table, [move] { move(1); });
    connect(midiSettings, &QPushButton::clicked, table, [] { openMidiDevices(); });
    connect(templates, &QPushButton::clicked, table, [] { openShortcutTemplates(); });
    connect(importButton, &QPushButton::clicked, table, [importButton, &store] { importShortcutFile(importButton, store); });
    // Exports the whole stored list, not just the rows of the present tab.
    connect(exportButton, &QPushButton::clicked, table, [this, &store] {
        saveJsonFile(this, QStringLiteral("Export Shortcuts"), QStringLiteral("Kavren Shortcuts.json"),
                     Json(store.settings.shortcuts));
    });
    connect(find, &QPushButton::clicked, table, [&store, state, refresh, tabs, table] {
        openLearnDialog(false, [&](const LearnedControl& learned) {
            const std::vector<Shortcut>& list = store.settings.shortcuts;
            const Shortcut* found = nullptr;
            // A MIDI type marks a learned MIDI control; anything else is matched by key. The first
            // match in stored order wins.
            if (!learned.midiType.empty()) {
                for (const Shortcut& s : list)
                    if (s.midi && s.midi->type == learned.midiType && s.midi->note == learned.midiNumber &&
                        (s.midi->channel == 0 || s.midi->channel == learned.midiChannel)) {
                        found = &s;
                        break;
                    }
            } else {
                // Both sides go through normaliseKeys, so the two modifier lists are compared in
                // the same form.
                const std::vector<std::string> wanted = normaliseKeys(learned.modifiers);
                for (const Shortcut& s : list)
                    if (s.key == learned.key && normaliseKeys(s.modifiers) == wanted) {
                        found = &s;
                        break;
                    }
                // Only when no exact match exists, the first shortcut with the same key is taken
                // whatever its modifiers: pressing Ctrl+F1 finds Shift+F1 if that is the only F1
                // stored.
                for (auto it = list.begin(); !found && it != list.end(); ++it)
                    if (it->key == learned.key)
                        found = &*it;
            }
            if (!found) {
                showToast(learned.midiType.empty()
                              ? QStringLiteral("No shortcut assigned to ") +
                                    QString::fromStdString(keysText(learned.modifiers, learned.key, " + "))
                              : QStringLiteral("No shortcut assigned to MIDI %1 %2")
                                    .arg(QString::fromStdString(learned.midiType))
                                    .arg(learned.midiNumber),
                          kListToastMs);
                return;
            }
            // The present tab may hide the shortcut found, so the filter goes back to All before
            // the rows are rebuilt.
            state->setCurrent(found->id);
            state->filter = QStringLiteral("All");
            {
                // The filter is already set, so the tab bar only has to follow; unblocked, it
                // would run a refresh of its own besides the one below.
                const QSignalBlocker block(tabs);
                tabs->setCurrentIndex(0);
            }
            refresh();
            // The row is looked up only after the refresh, when ids matches the table again.
            const auto at = std::find(state->ids.begin(), state->ids.end(), state->current);
            if (at != state->ids.end())
                table->scrollToItem(table->item(int(at - state->ids.begin()), 0));
        });
    });
    // The first fill; until now the table has no rows and the buttons have not been set to match.
    refresh();
    return page;
}

}  // namespace kvn
