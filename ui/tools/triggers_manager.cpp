// The Triggers Manager window: follows the store, switches triggers on and
// off, and opens the owning input's Triggers tab for everything else.
#include "ui/tools/triggers_manager.h"
#include "ui/tools/tool_helpers.h"
#include "ui/tools/tool_windows.h"

#include "app/input_settings_tabs.h"
#include "engine/engine.h"
#include "model/store.h"
#include "ui/windows/message_boxes.h"
#include "ui/kit/settings_widgets.h"
#include "ui/windows/window.h"
#include "outputs/windows/window_text.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace kvn {

namespace {

QPointer<Window> gTriggers;

// Widths in pixels for the columns from the left, "On" to "Value"; "Mix" has no entry and keeps
// the table's own width.
const int kColumnWidths[] = {30, 150, 130, 150, 130, 60, 50, 90};


// Shared by the window's lambdas. `rows` is the snapshot the table was last filled from: a table
// row number is used as an index into it, so the table has to keep the snapshot's order.
struct TriggersView {
    Window* window = nullptr;
    QTableWidget* table = nullptr;
    QLabel* empty = nullptr;
    QPushButton* go = nullptr;
    TriggerRows rows;
};

// Runs once at build and again on every Store::changed. It takes a new snapshot first, then brings
// the table, the hint, the button and the title in line with it.
void refill(Store& store, TriggersView& v)
{
    v.rows = triggerRows(store);
    {
        // Setting a check state emits itemChanged, whose handler patches the store, and a changed
        // store leads back here. The blocker breaks that circle, and it covers the table fill as
        // well.
        const QSignalBlocker block(v.table);
        fillTable(v.table, v.rows.rows, QString());
        for (int r = 0; r < int(v.rows.rows.size()); ++r) {
            QTableWidgetItem* on = v.table->item(r, 0);
            if (!on) {
                on = new QTableWidgetItem;
                v.table->setItem(r, 0, on);
            }
            on->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // The state comes from the snapshot, not from the user's click, so a flag changed
            // elsewhere shows up here too.
            on->setCheckState(v.rows.enabled[std::size_t(r)] ? Qt::Checked : Qt::Unchecked);
            on->setToolTip(QStringLiteral("Untick to keep this trigger without it firing"));
        }
    }
    const int count = int(v.rows.rows.size());
    v.empty->setVisible(count == 0);
    // Set by hand because the selection signal that normally does it was blocked while rows were
    // being removed.
    v.go->setEnabled(v.table->currentRow() >= 0);
    v.window->setWindowTitle(
        QStringLiteral("Triggers Manager (%1 trigger%2)").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")));
}

void goToInputSettings(const TriggersView& v)
{
    // -1 when no row is current. The upper bound keeps a row number from reading past the
    // snapshot.
    const int row = v.table->currentRow();
    if (row < 0 || row >= int(v.rows.keys.size()))
        return;
    openInputSettings(v.rows.keys[std::size_t(row)], QStringLiteral("Triggers"));
}

// The store is captured by reference in the connections, so it has to outlive the window. The
// connections are made before the first refill, whose own check state changes are hidden from them
// by its blocker.
Window* buildTriggersManager(Engine& engine)
{
    auto* window = new Window(QStringLiteral("Triggers Manager"), 900, 460, mainWindow(), true);
    window->setSizeGripEnabled(true);
    auto v = std::make_shared<TriggersView>();
    v->window = window;
    v->table = makeTable({QStringLiteral("On"), QStringLiteral("Source Input"), QStringLiteral("Trigger"),
                          QStringLiteral("Function"), QStringLiteral("Input"), QStringLiteral("Duration"),
                          QStringLiteral("Delay"), QStringLiteral("Value"), QStringLiteral("Mix")});
    for (int c = 0; c < int(std::size(kColumnWidths)); ++c)
        v->table->setColumnWidth(c, kColumnWidths[c]);
    window->bodyLayout->addWidget(v->table, 1);
    v->empty = new QLabel(QStringLiteral("No triggers. Triggers are added in Input Settings \u25B8 Triggers."));
    v->empty->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    window->bodyLayout->addWidget(v->empty);
    v->go = window->addButton(QStringLiteral("Go To Input Settings"), false, false);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);

    Store& store = engine.store();
    QObject::connect(&store, &Store::changed, window, [&store, v] { refill(store, *v); });
    QObject::connect(v->table, &QTableWidget::itemSelectionChanged, window,
                     [v] { v->go->setEnabled(v->table->currentRow() >= 0); });
    // Column 0 is left out because it holds the check box: quick clicks there switch the trigger
    // and should not open another window.
    QObject::connect(v->table, &QTableWidget::cellDoubleClicked, window, [v](int, int column) {
        if (column != 0)
            goToInputSettings(*v);
    });
    // Reached when the user ticks or unticks a row. Changes in other columns are ignored, and the
    // row is translated into the owning input's key and the trigger's place in its list.
    QObject::connect(v->table, &QTableWidget::itemChanged, window, [&store, v](QTableWidgetItem* item) {
        const int row = item->row();
        if (item->column() != 0 || row < 0 || row >= int(v->rows.keys.size()))
            return;
        setTriggerEnabled(store, v->rows.keys[std::size_t(row)], v->rows.indexes[std::size_t(row)],
                          item->checkState() == Qt::Checked);
    });
    QObject::connect(v->go, &QPushButton::clicked, window, [v] { goToInputSettings(*v); });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    refill(store, *v);
    return window;
}

}  // namespace

// Builds four parallel lists, one element per trigger in each. For input A with two triggers and
// input B with one, the keys are A, A, B and the indexes 0, 1, 0, so row 2 means the first trigger
// of B.
TriggerRows triggerRows(const Store& store)
{
    TriggerRows result;
    for (const InputState& input : store.state.inputs) {
        const QString owner = inputLabel(&input);
        for (int i = 0; i < int(input.triggers.size()); ++i) {
            const InputTrigger& t = input.triggers[std::size_t(i)];
            // A target that is set but cannot be found is shown by its raw text rather than left
            // blank.
            const InputState* target = t.input.empty() ? nullptr : store.findInput(t.input);
            result.rows.push_back({QString(), owner, qtext(t.trigger), qtext(t.function), target ? inputLabel(target) : qtext(t.input),
                                   QString::number(t.duration, 'g', 6), QString::number(t.delay, 'g', 6), qtext(t.value),
                                   QString::number(t.mix)});
            // Pushed together with the row above; skipping one list would shift the later rows
            // onto the wrong trigger.
            result.enabled.push_back(t.enabled);
            result.keys.push_back(input.key);
            result.indexes.push_back(i);
        }
    }
    return result;
}

void setTriggerEnabled(Store& store, const std::string& key, int index, bool enabled)
{
    // The lambda captures the arguments by reference, so it has to run before this call returns.
    store.patch(
        [&](ProductionState& state) {
            // Looks the trigger up again by key and index, because the table's row may be older
            // than the state being patched. The index is a position, not an identity.
            for (InputState& input : state.inputs)
                if (input.key == key && index >= 0 && index < int(input.triggers.size()))
                    input.triggers[std::size_t(index)].enabled = enabled;
        },
        true);
}

void openTriggersManager(Engine& engine)
{
    // Null means an open window was raised, and there is nothing left to show.
    if (Window* window = raiseOrCreate(gTriggers, [&engine] { return buildTriggersManager(engine); }))
        window->show();
}

QWidget* triggersManagerWindow() { return gTriggers.data(); }

}  // namespace kvn
