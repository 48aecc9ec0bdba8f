// The Triggers tab: the input's triggers in a table (ticked ones fire), an
// editor row that adds a trigger or replaces the current one, and moving
// and deleting. The engine fires them; this tab only edits the list.
#include "app/function_catalog.h"
#include "engine/engine.h"
#include "model/input_records.h"
#include "model/input_state.h"
#include "model/option_tables.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/trigger_rows.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/settings_widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include <tuple>
#include <utility>

namespace kvn {

namespace {

// Column 0 holds the tick. The others follow the order of TriggerRowTexts, and the editor row
// takes its labels from here too, shifted by one, so a column can only be added or moved in all
// three places together.
constexpr const char* kTriggerColumns[] = {"On", "Trigger", "Function", "Input", "Duration", "Delay", "Value", "Mix"};
// Only the first six columns get a width; Value keeps the table's default and Mix, the last,
// stretches.
constexpr int kTriggerColumnWidths[] = {30, 130, 160, 130, 60, 50};

QComboBox* editorCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    // The width goes by eight characters and not by the longest entry, so long function names or
    // input titles cannot push the editor row wide. The opened list gets its own minimum width to
    // keep them readable.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    combo->view()->setMinimumWidth(260);
    return combo;
}

// "Self", "Preview", "Output", then every input; the chosen entry stays
// chosen while its data is still there. Entries already so are kept.
void fillTargets(QComboBox* combo, const std::vector<InputState>& inputs)
{
    // The second text is the item data, which is what a trigger stores as its target.
    std::vector<std::pair<QString, QString>> wanted{{QStringLiteral("Self"), QStringLiteral("Self")},
                                                    {QStringLiteral("Preview"), QStringLiteral("0")},
                                                    {QStringLiteral("Output"), QStringLiteral("-1")}};
    for (const InputState& input : inputs)
        wanted.emplace_back(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)),
                            QString::fromStdString(input.key));
    // Refreshes are frequent and mostly change nothing, so the combo is rebuilt only on a real
    // difference; clearing it each time would disturb a list the user has open. Unequal sizes stop
    // the loop before its first step, which keeps the index within both lists.
    bool same = combo->count() == int(wanted.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemText(i) == wanted[std::size_t(i)].first
               && combo->itemData(i).toString() == wanted[std::size_t(i)].second;
    if (same)
        return;
    // Has to be read before clear(), which removes the data along with the entries.
    const QString chosen = combo->currentData().toString();
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const auto& [text, data] : wanted)
        combo->addItem(text, data);
    // findData gives -1 when the chosen input is gone, and the maximum turns that into 0, the
    // "Self" entry.
    combo->setCurrentIndex(std::max(combo->findData(chosen), 0));
}

QTableWidgetItem* onItem(bool enabled)
{
    auto* item = new QTableWidgetItem;
    // The item can be ticked but, without the editable flag, not typed into.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(QStringLiteral("Untick to keep this trigger without it firing"));
    return item;
}

// Whether the table already shows exactly these triggers.
bool tableShows(const QTableWidget* table, const std::vector<InputTrigger>& triggers, const Store& store)
{
    if (table->rowCount() != int(triggers.size()))
        return false;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* on = table->item(row, 0);
        // The tick is compared as well. After the user ticks a box and the edit is stored, table
        // and list agree again and no rebuild follows.
        if (!on || (on->checkState() == Qt::Checked) != triggers[std::size_t(row)].enabled)
            return false;
        const TriggerRowTexts texts = triggerRowTexts(triggers[std::size_t(row)], store);
        for (int column = 1; column < 8; ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            if (!item || item->text() != texts[std::size_t(column - 1)])
                return false;
        }
    }
    return true;
}

// Replaces every item of the table; setItem hands the new items to the table, which deletes the
// old ones. The current row is remembered by its number, not by its trigger, and is selected again
// only if that row still exists.
void showTriggers(QTableWidget* table, const std::vector<InputTrigger>& triggers, const Store& store)
{
    const int current = table->currentRow();
    {
        // Shrinking the table and changing its items can raise the signals that buildTriggers
        // listens to, which would store ticks or load the editor row halfway through the rebuild.
        // The selection below is made after the blocker is gone.
        const QSignalBlocker blocker(table);
        table->setRowCount(int(triggers.size()));
        for (int row = 0; row < int(triggers.size()); ++row) {
            const InputTrigger& trigger = triggers[std::size_t(row)];
            table->setItem(row, 0, onItem(trigger.enabled));
            const TriggerRowTexts texts = triggerRowTexts(trigger, store);
            for (int column = 1; column < 8; ++column)
                table->setItem(row, column, new QTableWidgetItem(texts[std::size_t(column - 1)]));
        }
    }
    if (current >= 0 && current < table->rowCount())
        table->selectRow(current);
}

// What the table was last set from: while the triggers and the inputs
// their targets name are the same, the table needs no comparing.
struct ShownTriggers {
    // Copies, since the lists in the store may have changed by the time they are compared.
    std::vector<InputTrigger> triggers;
    std::vector<std::tuple<std::string, int, std::string>> inputs;  // key, number, title

    // Takes from each input just what can alter a target's shown name, so changes to its other
    // settings do not cause the table to be compared.
    static std::vector<std::tuple<std::string, int, std::string>> of(const std::vector<InputState>& inputs)
    {
        std::vector<std::tuple<std::string, int, std::string>> named;
        named.reserve(inputs.size());
        for (const InputState& input : inputs)
            named.emplace_back(input.key, input.number, input.title);
        return named;
    }
    // Order counts: two inputs that swap places make this false, although the table may then turn
    // out to need no change. A fresh object equals no triggers and no inputs, which fits the empty
    // table.
    bool same(const std::vector<InputTrigger>& now, const std::vector<InputState>& shows) const
    {
        if (now != triggers || shows.size() != inputs.size())
            return false;
        for (std::size_t i = 0; i < shows.size(); ++i)
            if (std::get<0>(inputs[i]) != shows[i].key || std::get<1>(inputs[i]) != shows[i].number
                || std::get<2>(inputs[i]) != shows[i].title)
                return false;
        return true;
    }
};

// Row numbers come from the table, which can lag behind the list until the next refresh, so each
// one is checked against the list itself before use. With three triggers rows 0 to 2 pass; -1, the
// table's answer when there is no current row, does not.
bool validRow(const InputState& in, int row)
{
    return row >= 0 && std::size_t(row) < in.triggers.size();
}

}  // namespace

// Control runs in a loop: the buttons and ticks change the input's list through edit(), and the
// refresh at the end brings the changed list back into the table. The handlers therefore do not
// add, move or remove table rows themselves. In the other direction, making a row current loads
// its trigger into the editor row, from which Add and Edit read.
QWidget* InputSettingsWindow::buildTriggers()
{
    QVBoxLayout* page = nullptr;
    QWidget* widget = settingsPage(page);

    auto* table = new QTableWidget(0, 8, widget);
    QStringList headers;
    for (const char* column : kTriggerColumns)
        headers << QString::fromUtf8(column);
    table->setHorizontalHeaderLabels(headers);
    for (int column = 0; column < int(std::size(kTriggerColumnWidths)); ++column)
        table->setColumnWidth(column, kTriggerColumnWidths[column]);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The texts change only through the editor row. The tick boxes still work, as they do not
    // depend on the edit triggers.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    auto* up = new Btn({}, QStringLiteral("Move up"), widget);
    up->setIcon(makeIcon(QStringLiteral("up"), Qt::black, 16));
    auto* down = new Btn({}, QStringLiteral("Move down"), widget);
    down->setIcon(makeIcon(QStringLiteral("down"), Qt::black, 16));
    auto* moves = new QVBoxLayout;
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch(1);
    auto* top = hbox();
    top->addWidget(table, 1);
    top->addLayout(moves);
    page->addLayout(top, 1);

    QComboBox* trigger = editorCombo(widget);
    for (const std::string_view name : triggerNames)
        trigger->addItem(QString::fromUtf8(name.data(), int(name.size())));
    QComboBox* function = editorCombo(widget);
    // Editable, so that a function name missing from the list can be typed.
    function->setEditable(true);
    for (const std::string& name : functionsInCategory("All"))
        function->addItem(QString::fromStdString(name));
    function->setCurrentIndex(0);
    QComboBox* target = editorCombo(widget);
    auto* duration = new QSpinBox(widget);
    duration->setRange(0, kTriggerLongestMs);
    duration->setValue(500);
    duration->setFixedWidth(72);
    auto* delay = new QSpinBox(widget);
    delay->setRange(0, kTriggerLongestMs);
    delay->setFixedWidth(72);
    auto* value = new QLineEdit(widget);
    value->setMinimumWidth(60);
    auto* mix = new QComboBox(widget);
    for (int n = 1; n <= 16; ++n)
        mix->addItem(QString::number(n));
    mix->setFixedWidth(56);
    auto* grid = new QGridLayout;
    // In the order of the columns from "Trigger" on, because the loop pairs each field with the
    // label one place further in kTriggerColumns.
    QWidget* const editors[] = {trigger, function, target, duration, delay, value, mix};
    for (int column = 0; column < 7; ++column) {
        grid->addWidget(new QLabel(QString::fromUtf8(kTriggerColumns[column + 1]), widget), 0, column);
        grid->addWidget(editors[column], 1, column);
    }
    for (const auto& [column, stretch] : {std::pair{0, 2}, {1, 3}, {2, 3}, {5, 2}})
        grid->setColumnStretch(column, stretch);
    page->addLayout(grid);

    auto* buttons = hbox();
    buttons->addStretch(1);
    auto* add = new QPushButton(QStringLiteral("Add"), widget);
    auto* change = new QPushButton(QStringLiteral("Edit"), widget);
    auto* remove = new QPushButton(QStringLiteral("Delete"), widget);
    buttons->addWidget(add);
    buttons->addWidget(change);
    buttons->addWidget(remove);
    page->addLayout(buttons);

    // Captures the widget pointers and reads them at each call, so it returns what the row holds
    // at that moment. The target is taken from the item data: "Preview" yields "0".
    const auto fromEditor = [=] {
        return triggerFrom(TriggerEditor{.trigger = trigger->currentText(),
                                         .function = function->currentText(),
                                         .input = target->currentData().toString(),
                                         .duration = duration->value(),
                                         .delay = delay->value(),
                                         .value = value->text(),
                                         .mix = mix->currentText()});
    };
    connect(add, &QPushButton::clicked, this, [this, fromEditor] {
        InputTrigger made = fromEditor();
        // The function was trimmed on the way, so a field with nothing but spaces counts as empty
        // too and adds nothing.
        if (made.function.empty())
            return;
        edit([made = std::move(made)](InputState& in) { in.triggers.push_back(made); });
    });
    connect(change, &QPushButton::clicked, this, [this, fromEditor, table] {
        // The row is read at the click and tested inside the edit, against the list that is about
        // to change.
        edit([made = fromEditor(), row = table->currentRow()](InputState& in) {
            if (!validRow(in, row))
                return;
            InputTrigger& stored = in.triggers[std::size_t(row)];
            // triggerFrom returns an enabled trigger, so without this an unticked one would start
            // firing after a change to its texts.
            const bool enabled = stored.enabled;
            // Changed here, a trigger stored from elsewhere stays its storer's.
            const StoredBy storer = stored.storedBy;
            stored = made;
            stored.enabled = enabled;
            stored.storedBy = storer;
        });
    });
    connect(remove, &QPushButton::clicked, this, [this, table] {
        // With no current row the row is -1, validRow refuses it, and the button does nothing.
        edit([row = table->currentRow()](InputState& in) {
            if (validRow(in, row))
                in.triggers.erase(in.triggers.begin() + row);
        });
    });
    // The step is -1 for up and 1 for down. Both the row and its new place are tested, so at
    // either end of the list nothing is swapped: row 0 moved up would go to -1.
    const auto move = [this, table](int step) {
        const int row = table->currentRow();
        edit([row, step](InputState& in) {
            if (validRow(in, row) && validRow(in, row + step))
                std::swap(in.triggers[std::size_t(row)], in.triggers[std::size_t(row + step)]);
        });
        // The list follows at the next refresh; the row stays the moved trigger's.
        if (row + step >= 0 && row + step < table->rowCount())
            table->selectRow(row + step);
        else
            table->clearSelection();
    };
    connect(up, &QPushButton::clicked, this, [move] { move(-1); });
    connect(down, &QPushButton::clicked, this, [move] { move(1); });
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // The signal covers every column, but only column 0 carries a tick. It also fires for
        // changes made in code, one reason why showTriggers blocks the table's signals.
        if (item->column() != 0)
            return;
        edit([row = item->row(), on = item->checkState() == Qt::Checked](InputState& in) {
            if (validRow(in, row))
                in.triggers[std::size_t(row)].enabled = on;
        });
    });
    // The signal also fires when just the column changes, so a click on another cell of the same
    // row loads the stored trigger into the editor row again.
    connect(table, &QTableWidget::currentCellChanged, this, [=, this](int row) {
        const InputState* in = input();
        if (!in || !validRow(*in, row))
            return;
        // A copy, so the values stay as they are while the widgets are being set one after
        // another.
        const InputTrigger chosen = in->triggers[std::size_t(row)];
        trigger->setCurrentText(QString::fromStdString(chosen.trigger));
        function->setCurrentText(QString::fromStdString(chosen.function));
        // Filled before the search below, so that an input added since the last refresh can be
        // found.
        fillTargets(target, engine_.store().state.inputs);
        // An empty target means "Self" and is looked up as such; a target that is not in the list
        // falls back to that first entry as well.
        const int entry = target->findData(QString::fromStdString(chosen.input.empty() ? "Self" : chosen.input));
        target->setCurrentIndex(std::max(entry, 0));
        duration->setValue(editorMilliseconds(chosen.duration));
        delay->setValue(editorMilliseconds(chosen.delay));
        value->setText(QString::fromStdString(chosen.value));
        // The list starts at 1, so a stored mix of 0 shows as 1.
        mix->setCurrentText(QString::number(std::max(chosen.mix, 1)));
    });

    // Shared, because the refresh function outlives this method and could not assign to a copy it
    // had captured.
    auto shown = std::make_shared<ShownTriggers>();
    onRefresh([this, target, table, shown](const InputState& in) {
        const Store& store = engine_.store();
        // Comes before the early return because the combo depends on the inputs alone and does its
        // own test for changes.
        fillTargets(target, store.state.inputs);
        // Three steps of rising cost: compare with the remembered lists, then with the table's
        // cells, and rebuild only if those differ.
        if (shown->same(in.triggers, store.state.inputs))
            return;
        if (!tableShows(table, in.triggers, store))
            showTriggers(table, in.triggers, store);
        *shown = ShownTriggers{in.triggers, ShownTriggers::of(store.state.inputs)};
    });
    return widget;
}

}  // namespace kvn
