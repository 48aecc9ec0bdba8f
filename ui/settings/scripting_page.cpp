// The Scripting page: the stored user scripts after the "Dynamic" row of
// ScriptStartDynamic, each with its run state, started, stopped, edited and
// removed on the live settings at once (never the window's copy), above
// the scripts' log. Follows the store and the scripting service, whose
// changes may come from a script's thread and are taken on this one.
#include "app/control_editors.h"
#include "model/store.h"
#include "remote/scripts/scripting.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/list_pages.h"
#include "ui/settings/settings_window.h"
#include "ui/windows/message_boxes.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace kvn {

namespace {

// Key of the fixed first row. It is looked up like a script id, and as no stored script carries
// it, scriptOf gives null for that row, which is what turns Edit, Remove and Start off there.
const std::string kDynamicKey = "__dynamic";
const std::string kDynamicName = "Dynamic";

// What the table shows, kept beside it so that a row number can be turned back into a key.
// `current` holds a key and not a row number, so the selection follows its script when rows shift;
// empty means no row is selected.
struct ScriptRows {
    std::vector<std::pair<std::string, std::string>> rows;  // key, name
    std::string current;
};

// The pointer leads into the store's own vector, so it holds only until the list is changed. Null
// when no script has the id, as for the Dynamic row or an empty selection.
const UserScript* scriptOf(const Store& store, const std::string& id)
{
    for (const UserScript& script : store.settings.scripts)
        if (script.id == id)
            return &script;
    return nullptr;
}

// The new item belongs to nobody until setItem hands it to the table, which deletes it when it is
// replaced.
QTableWidgetItem* cell(const QString& text, const QColor& colour, bool bold)
{
    auto* item = new QTableWidgetItem(text);
    item->setForeground(colour);
    if (bold) {
        QFont font = item->font();
        font.setWeight(QFont::Bold);
        item->setFont(font);
    }
    return item;
}

}  // namespace

QWidget* SettingsWindow::buildScripting()
{
    const auto [page, layout] = pageFrame();
    // These are references to objects, so the lambdas below may capture them by reference and
    // still use them after this function has returned.
    Store& store = store_;
    Scripting& scripting = Scripting::instance();

    QTableWidget* table = makeTable({QStringLiteral("Name"), QStringLiteral("Status")});
    table->setObjectName(QStringLiteral("scriptsTable"));
    table->setFixedHeight(200);
    table->setColumnWidth(0, 300);
    layout->addWidget(table);

    auto* buttons = new QHBoxLayout;
    const auto button = [buttons](const char* text) { return addPushButton(buttons, text); };
    QPushButton* add = button("Add");
    QPushButton* edit = button("Edit");
    QPushButton* remove = button("Remove");
    QPushButton* start = button("Start");
    QPushButton* stop = button("Stop");
    buttons->addStretch();
    QPushButton* stopAll = button("Stop All");
    stopAll->setStyleSheet(
        QStringLiteral("QPushButton{background:#8B0000;border:1px solid #A52020;color:#fff;} "
                       "QPushButton:disabled{background:#B06060;color:#eee;}"));
    layout->addLayout(buttons);

    auto* log = new QPlainTextEdit;
    log->setObjectName(QStringLiteral("scriptsLog"));
    log->setReadOnly(true);
    log->setMinimumHeight(120);
    log->setStyleSheet(
        QStringLiteral("background:#000;color:#CFCFCF;font-family:Menlo,Consolas,monospace;font-size:11px;"));
    layout->addWidget(log, 1);

    // Shared by the lambdas, which outlive this function: the last one destroyed frees it.
    auto state = std::make_shared<ScriptRows>();
    // The scripting service is asked by name while the selection is a key, so this translates.
    // Empty when nothing is selected or the selected script has left the store.
    const auto currentName = [&store, state]() -> std::string {
        if (state->current == kDynamicKey)
            return kDynamicName;
        const UserScript* script = scriptOf(store, state->current);
        return script ? script->name : std::string();
    };
    // Rebuilds rows, buttons and log from the store and the service, and can run at any time. It
    // reads `current` but never changes it, so whoever removes the selected script has to clear
    // the key.
    const auto refresh = [=, &store, &scripting] {
        state->rows = {{kDynamicKey, kDynamicName}};
        for (const UserScript& script : store.settings.scripts)
            state->rows.emplace_back(script.id, script.name);
        {
            // Shrinking the table and selecting a row both emit itemSelectionChanged, whose
            // handler overwrites `current` and calls refresh again. Unblocked, the rebuild would
            // lose the selection and re-enter itself.
            const QSignalBlocker block(table);
            table->setRowCount(int(state->rows.size()));
            // Stays -1 when the selected key is no longer among the rows; the table then shows no
            // selection.
            int selected = -1;
            for (int row = 0; row < int(state->rows.size()); ++row) {
                const auto& [key, name] = state->rows[std::size_t(row)];
                const bool running = scripting.isRunning(name);
                table->setItem(
                    row, 0,
                    cell(QString::fromStdString(name), key == kDynamicKey ? QColor("#888") : QColor(Qt::black), false));
                table->setItem(row, 1,
                               running ? cell(QStringLiteral("Running"), QColor("#0B7A0B"), true)
                                       : cell(QStringLiteral("Stopped"), QColor("#888"), false));
                if (key == state->current)
                    selected = row;
            }
            if (selected >= 0)
                table->selectRow(selected);
            else
                table->clearSelection();
        }
        const UserScript* script = scriptOf(store, state->current);
        const std::string name = currentName();
        // A null script disables the button. On the Dynamic row `script` is null but `name` is not
        // empty, so of the buttons acting on one row only Stop can be enabled there.
        edit->setEnabled(script);
        remove->setEnabled(script);
        start->setEnabled(script && !scripting.isRunning(script->name));
        stop->setEnabled(!name.empty() && scripting.isRunning(name));
        stopAll->setEnabled(!scripting.runningNames().empty());
        // Only new text moves the view, so a reader's place in it is kept.
        const QString text = scripting.logLines().join(QLatin1Char('\n'));
        if (log->toPlainText() != text) {
            log->setPlainText(text);
            log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
        }
    };
    // The table as context object ends these connections with it, and makes a signal from a
    // script's thread queue up for the table's thread instead of touching widgets from the wrong
    // one.
    connect(&store, &Store::settingsChanged, table, refresh);
    connect(&scripting, &Scripting::changed, table, refresh);
    addRefresher(refresh);

    // Turns the selection into a key, or an empty key when nothing is selected, and refreshes so
    // that the buttons match the new row.
    connect(table, &QTableWidget::itemSelectionChanged, table, [=] {
        const QList<QTableWidgetItem*> items = table->selectedItems();
        const int row = items.isEmpty() ? -1 : items.front()->row();
        state->current =
            row >= 0 && row < int(state->rows.size()) ? state->rows[std::size_t(row)].first : std::string();
        refresh();
    });
    // Row 0 is Dynamic and has no stored code to edit. With two scripts there are three rows, so
    // rows 1 and 2 open the editor.
    connect(table, &QTableWidget::cellDoubleClicked, table, [state](int row) {
        if (row > 0 && row < int(state->rows.size()))
            openScriptEditor(state->rows[std::size_t(row)].first);
    });
    connect(add, &QPushButton::clicked, table, [] { openScriptEditor({}); });
    connect(edit, &QPushButton::clicked, table, [&store, state] {
        if (scriptOf(store, state->current))
            openScriptEditor(state->current);
    });
    // The script is looked up again at the click, so its name and code are the ones stored now.
    connect(start, &QPushButton::clicked, table, [&store, &scripting, state] {
        if (const UserScript* script = scriptOf(store, state->current))
            scripting.start(script->name, script->code, script->storedBy);
    });
    connect(stop, &QPushButton::clicked, table, [&scripting, currentName] {
        if (const std::string name = currentName(); !name.empty())
            scripting.stop(name);
    });
    connect(stopAll, &QPushButton::clicked, table, [&scripting] { scripting.stopAll(); });
    connect(remove, &QPushButton::clicked, table, [&store, &scripting, state, refresh] {
        const UserScript* script = scriptOf(store, state->current);
        if (!script)
            return;
        // Copies, because `script` points into the list that the patch erases from: the id is
        // compared while elements are being moved, and the name is needed for the question and the
        // stop.
        const std::string id = script->id;
        const std::string name = script->name;
        if (!confirmQuestion(
                QStringLiteral("Are you sure you want to remove the script \"%1\"?").arg(QString::fromStdString(name)),
                QStringLiteral("Kavren")))
            return;
        // Stopped while its row still exists; once removed, the script could no longer be selected
        // for Stop.
        scripting.stop(name);
        store.patchSettings([&id](AppSettings& settings) {
            std::erase_if(settings.scripts, [&id](const UserScript& s) { return s.id == id; });
        });
        state->current.clear();
        refresh();  // the patch's refresh still had the removed key
    });
    refresh();
    return page;
}

}  // namespace kvn
