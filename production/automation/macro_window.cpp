// The Macros window. It polls the macro list's data and state revisions
// every 100 ms and rebuilds only what changed, so that plays, recordings and
// imports made elsewhere show up without any signal from the list.
#include "production/automation/macro_window.h"

#include "app/function_catalog.h"
#include "app/module_registry.h"
#include "model/api_error.h"
#include "model/beside_gui.h"
#include "model/bounded_file.h"
#include "model/input_state.h"
#include "model/store.h"
#include "model/text.h"
#include "model/uuid.h"
#include "platform/private_file.h"
#include "production/automation/automation.h"
#include "production/automation/macros.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/save_dialog.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

namespace kvn::automation {

namespace {

// Shows the macros of the Macros singleton and edits them in place, keeping only view state of its
// own. The selected macro is held by id and looked up again for each action. An edit writes into
// the macro, saves, and takes over the new data revision, so the poll reacts only to changes made
// elsewhere. Reloads run downwards, from the macro list to the step table to the status line, with
// a flag raised so that filling widgets isn't taken for user input. Import files are read beside
// the GUI thread, and their macros are added back on it.
constexpr const char* kFileFilter = "Kavren Macros (*.json)";
const QColor kRed("#B00000");
const QColor kBlack("#000000");
// refreshMacroWindowNow finds the controller by this name, so no other direct child of the window
// may carry it.
const QString kControllerName = QStringLiteral("macros.controller");

// The order is that of the table's header labels, and setStepCell casts the values from
// DelayColumn to ParamsColumn (1 to 5) straight to StepField. Moving an entry means changing both.
enum Column { NumberColumn, DelayColumn, FunctionColumn, InputColumn, ValueColumn, ParamsColumn, ResolvesColumn };

// Only a count of 1 gets no ending, so zero reads "0 steps".
QString plural(std::size_t count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

// One decimal: 12340 ms gives "12.3". The unit is left to the caller's text.
QString seconds(double ms)
{
    return QString::number(ms / 1000, 'f', 1);
}

// Inputs may share a title. It's offered once, at the place of its first input, because the picker
// yields only text and couldn't tell two equal entries apart.
QStringList inputTitles()
{
    QStringList titles;
    std::set<QString> seen;
    for (const InputState& input : Macros::instance().store().state.inputs) {
        const QString title = QString::fromStdString(input.title);
        if (seen.insert(title).second)
            titles << title;
    }
    return titles;
}

// In the catalogue in exactly this spelling.
bool knownFunction(const std::string& name)
{
    // The lookup ignores case but the comparison doesn't: if the catalogue spells a function
    // "Cut", then "cut" finds the entry and still counts as unknown.
    const auto& names = functionNameMap();
    const auto it = names.find(lower(name));
    return it != names.end() && it->second == name;
}

}  // namespace

// The source is kept as a function and asked again for each editor, so a picker opened later
// offers the inputs of that moment.
ComboDelegate::ComboDelegate(std::function<QStringList()> items, QObject* parent)
    : QStyledItemDelegate(parent), items_(std::move(items))
{
}

ComboDelegate::~ComboDelegate() = default;

QWidget* ComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* box = new QComboBox(parent);
    // Typed text need not be in the list, so an input's number or key can be entered too. This
    // also has to precede the completer calls below, as a combo box has a completer only once it
    // is editable.
    box->setEditable(true);
    // Enter would otherwise add the typed text to the choices.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items_ ? items_() : QStringList());
    box->setMaxVisibleItems(20);
    // Matches anywhere in an entry, where the default completer matches only its start.
    box->completer()->setFilterMode(Qt::MatchContains);
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    return box;
}

void ComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The cast holds because createEditor makes nothing but combo boxes. In an editable box this
    // sets the text even when no entry has it, so opening the editor doesn't lose an unknown
    // function or input.
    static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
}

void ComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Takes the text, not the chosen index, so free input is kept. The model change then arrives
    // in setStepCell through the table's itemChanged signal.
    model->setData(index, static_cast<QComboBox*>(editor)->currentText().trimmed(), Qt::EditRole);
}

// The window's controller: view state only.
class MacroWindow : public QObject {
public:
    explicit MacroWindow(Window* owner);
    ~MacroWindow() override;

    void reloadMacroList(const std::string& id);
    void reloadSteps();
    void refreshMacroWindow();
    void refreshMacroList();
    void refreshStepRow(int row);
    void setCell(int row, int column, const QString& text, bool editable);
    void insertStep();
    void setStepCell(int row, int column, const QString& text);

    Window* window;
    QListWidget* list;
    QTableWidget* table;
    Btn* recordButton;
    Btn* playButton;
    Btn* stopButton;
    QCheckBox* loopBox;
    QLabel* statusLabel;
    QLabel* stepInfoLabel;
    // Id of the selected macro, empty when there is none. An id outlives reloads of the list,
    // which a pointer to a macro may not.
    std::string currentId;
    // Signature of the inputs the Resolves To column was last worked out from.
    std::string shownInputs;
    // Macro whose steps the table holds; reloadSteps keeps the selected row only while this stays
    // the same.
    std::string shownId;
    // Data revision last shown. Code that changes macros here sets it afterwards, or the next poll
    // would reload for the window's own edit.
    int seenData = -1;
    // Playing row last painted. Since -1 already means that nothing plays, -2 makes the first
    // refresh differ and paint.
    int shownStep = -2;
    // State revision last painted; reloadSteps puts it back to -1 to force a repaint of the number
    // column.
    int seenState = -1;
    // Row to select after the next reloadSteps, which uses it up; -1 for none.
    int pendingRow = -1;
    // True while code, not the user, changes the widgets; the change handlers then do nothing.
    // Code that may run inside another fill restores the former value instead of clearing it.
    bool updating = false;
    QString stepResult;
    // When the result came; refreshMacroWindow shows it for 5000 ms from then.
    double stepResultMs = 0;

private:
    Macros& macros() const { return Macros::instance(); }
    // Null when nothing is selected or the macro is gone, so callers test it. Fetch it again after
    // anything that adds, removes or reloads macros.
    Macro* current() const { return macros().findById(currentId); }
    Btn* button(const QString& text, const QString& name, const QString& tip = {});
    void edited();  // after an edit the window made itself
    void build();
    void onRecord();
    void onStop();
    void onRename(QListWidgetItem* item);
    void onDuplicate();
    void onDelete();
    void onRunStep();
    void moveStep(int by);
    void onImport();
    void onExport();
    void recordInto(const std::string& id);
    int selectedRow() const;

    std::string lastRecordedId_;
};

// build comes first, since the timer and the reload both use the widgets it makes. With this
// object as their parent or context, the timer and the settings connection end with the window.
MacroWindow::MacroWindow(Window* owner) : QObject(owner), window(owner)
{
    setObjectName(kControllerName);
    build();
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { refreshMacroWindow(); });
    timer->start(100);
    connect(&macros().store(), &Store::settingsChanged, this, [] { Macros::instance().reloadIfChanged(); });
    reloadMacroList(macros().macros.empty() ? std::string() : macros().macros.front().id);
}

MacroWindow::~MacroWindow() = default;

// The object name is what the hooks in registerMacroWindow address, so the two spellings must
// agree.
Btn* MacroWindow::button(const QString& text, const QString& name, const QString& tip)
{
    auto* made = new Btn(text, tip, window);
    made->setObjectName(name);
    return made;
}

// Lays out the widgets first and connects them at the end. It fills in no macro data; the
// constructor does that through reloadMacroList.
void MacroWindow::build()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    window->bodyLayout->addLayout(row, 1);

    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("Macros"), window);
    heading->setStyleSheet(QStringLiteral("font-weight:600;"));
    left->addWidget(heading);
    list = new QListWidget(window);
    list->setObjectName(QStringLiteral("macros.list"));
    list->setFixedWidth(250);
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    left->addWidget(list, 1);
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    Btn* newButton = button(QStringLiteral("New"), QStringLiteral("macros.new"));
    Btn* duplicate = button(QStringLiteral("Duplicate"), QStringLiteral("macros.duplicate"));
    Btn* rename = button(QStringLiteral("Rename"), QStringLiteral("macros.rename"),
                         QStringLiteral("Rename (or double-click the name)"));
    Btn* remove = button(QStringLiteral("Delete"), QStringLiteral("macros.delete"));
    Btn* importButton = button(QStringLiteral("Import…"), QStringLiteral("macros.import"),
                               QStringLiteral("Import macros from a JSON file"));
    Btn* exportButton = button(QStringLiteral("Export…"), QStringLiteral("macros.export"),
                               QStringLiteral("Export all macros to a JSON file"));
    grid->addWidget(newButton, 0, 0);
    grid->addWidget(duplicate, 0, 1);
    grid->addWidget(rename, 0, 2);
    grid->addWidget(remove, 1, 0);
    grid->addWidget(importButton, 1, 1);
    grid->addWidget(exportButton, 1, 2);
    left->addLayout(grid);
    row->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    auto* transport = new QHBoxLayout;
    transport->setSpacing(6);
    recordButton = button(QStringLiteral("● Record"), QStringLiteral("macros.record"),
                          QStringLiteral("Record every function you run (shortcuts, API, controllers) with its "
                                         "timing, until Stop"));
    playButton = button(QStringLiteral("▶ Play"), QStringLiteral("macros.play"));
    stopButton = button(QStringLiteral("■ Stop"), QStringLiteral("macros.stop"));
    for (Btn* big : {recordButton, playButton, stopButton}) {
        big->setMinimumSize(86, 28);
        transport->addWidget(big);
    }
    Btn* stopAll = button(QStringLiteral("Stop All"), QStringLiteral("macros.stopAll"));
    transport->addWidget(stopAll);
    transport->addSpacing(8);
    loopBox = new QCheckBox(QStringLiteral("Loop"), window);
    loopBox->setObjectName(QStringLiteral("macros.loop"));
    transport->addWidget(loopBox);
    transport->addSpacing(8);
    statusLabel = new QLabel(window);
    statusLabel->setObjectName(QStringLiteral("macros.status"));
    statusLabel->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    transport->addWidget(statusLabel, 1);
    right->addLayout(transport);

    table = new QTableWidget(0, 7, window);
    table->setObjectName(QStringLiteral("macros.steps"));
    table->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Delay (ms)"), QStringLiteral("Function"),
                                      QStringLiteral("Input"), QStringLiteral("Value"),
                                      QStringLiteral("Other Parameters"), QStringLiteral("Resolves To")});
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(22);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed);
    table->horizontalHeader()->setStretchLastSection(true);
    // Widths for the first six columns; the seventh takes the remaining space as the stretched
    // last section.
    const int widths[] = {34, 76, 170, 140, 110, 140};
    for (int column = 0; column < 6; ++column)
        table->setColumnWidth(column, widths[column]);
    // The table doesn't take ownership of a delegate, so the controller is made the parent.
    table->setItemDelegateForColumn(FunctionColumn, new ComboDelegate(functionNames, this));
    table->setItemDelegateForColumn(InputColumn, new ComboDelegate(inputTitles, this));
    right->addWidget(table, 1);

    auto* steps = new QHBoxLayout;
    steps->setSpacing(6);
    Btn* add = button(QStringLiteral("Add Step"), QStringLiteral("macros.step.add"));
    Btn* removeStep = button(QStringLiteral("Remove Step"), QStringLiteral("macros.step.remove"));
    Btn* up = button(QString(), QStringLiteral("macros.step.up"), QStringLiteral("Move up"));
    up->setIcon(makeIcon(QStringLiteral("up"), QColor("#D8DADD"), 16));
    Btn* down = button(QString(), QStringLiteral("macros.step.down"), QStringLiteral("Move down"));
    down->setIcon(makeIcon(QStringLiteral("down"), QColor("#D8DADD"), 16));
    Btn* runStep = button(QStringLiteral("Run Step"), QStringLiteral("macros.step.run"),
                          QStringLiteral("Run the selected step now (test)"));
    for (Btn* each : {add, removeStep, up, down, runStep})
        steps->addWidget(each);
    steps->addStretch(1);
    stepInfoLabel = new QLabel(window);
    stepInfoLabel->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    steps->addWidget(stepInfoLabel);
    right->addLayout(steps);
    auto* hint = new QLabel(QStringLiteral("Double-click a cell to edit. Delay is the wait before the step. Input "
                                           "accepts a title, number or key; Other Parameters are Name=Value pairs "
                                           "joined with & (e.g. Duration=1000&Mix=1)."),
                            window);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#8A949E;font-size:10px;"));
    right->addWidget(hint);
    row->addLayout(right, 1);

    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    connect(close, &QPushButton::clicked, window, &QWidget::close);

    // Clearing and refilling the list emits this too, hence the test. Row -1 means no selection:
    // the id becomes empty and reloadSteps blanks the table.
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (updating)
            return;
        QListWidgetItem* item = row >= 0 ? list->item(row) : nullptr;
        currentId = item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
        reloadSteps();
    });
    connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { onRename(item); });
    connect(newButton, &QPushButton::clicked, this, [this] {
        try {
            // A full list makes create throw, and the exception has to be caught here because it
            // must not leave a slot into Qt's event loop.
            reloadMacroList(macros().create({})->id);
        } catch (const std::exception& error) {  // the list is full
            showWarning(QString::fromUtf8(error.what()), QStringLiteral("Kavren"));
        }
    });
    connect(duplicate, &QPushButton::clicked, this, [this] { onDuplicate(); });
    connect(rename, &QPushButton::clicked, this, [this] {
        // Only opens the editor in the row; the finished name arrives through itemChanged in
        // onRename.
        if (QListWidgetItem* item = list->currentItem())
            list->editItem(item);
    });
    connect(remove, &QPushButton::clicked, this, [this] { onDelete(); });
    connect(importButton, &QPushButton::clicked, this, [this] { onImport(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { onExport(); });
    connect(recordButton, &QPushButton::clicked, this, [this] { onRecord(); });
    connect(playButton, &QPushButton::clicked, this, [this] {
        if (current())
            macros().play(currentId);
    });
    connect(stopButton, &QPushButton::clicked, this, [this] { onStop(); });
    connect(stopAll, &QPushButton::clicked, this, [this] {
        // Ends a recording into any macro, not only the selected one, before the playing macros
        // are stopped.
        if (macros().recording)
            macros().stopRecording();
        macros().stopAll();
    });
    connect(loopBox, &QCheckBox::toggled, this, [this](bool on) {
        if (updating)
            return;
        // The table stays as it is, since the loop setting shows only in the tooltip and status,
        // which the next poll updates.
        if (Macro* macro = current()) {
            macro->loop = on;
            edited();
        }
    });
    connect(add, &QPushButton::clicked, this, [this] { insertStep(); });
    connect(removeStep, &QPushButton::clicked, this, [this] {
        Macro* macro = current();
        const int row = selectedRow();
        if (!macro || row < 0 || row >= int(macro->steps.size()))
            return;
        macro->steps.erase(macro->steps.begin() + row);
        // Selects the step that moved up into the gap, or the new last one. Of 5 steps, removing
        // row 1 keeps 1 and removing row 4 gives 3; removing an only step gives -1, no selection.
        pendingRow = std::min(row, int(macro->steps.size()) - 1);
        edited();
        reloadSteps();
    });
    connect(up, &QPushButton::clicked, this, [this] { moveStep(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveStep(1); });
    connect(runStep, &QPushButton::clicked, this, [this] { onRunStep(); });
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!updating)
            setStepCell(item->row(), item->column(), item->text().trimmed());
    });
}

// Saves and then marks the resulting revision as seen, so the poll won't reload the table under
// the user. In return, callers have to update the affected rows themselves. The order matters: a
// revision read before the save could already be out of date.
void MacroWindow::edited()
{
    macros().save();
    seenData = macros().dataRevision;
}

// Prefers the selection over the current cell, as the two can differ; with single row selection
// there is at most one range. The result can be -1, or lie past the steps, so callers check it
// against the macro.
int MacroWindow::selectedRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    return ranges.isEmpty() ? table->currentRow() : ranges.front().topRow();
}

// Selects the macro of that id, else the first, else nothing. Callers may pass currentId itself:
// the raised flag keeps the row handler from changing it while the list is cleared, and it is
// assigned only after the loop has finished with the id.
void MacroWindow::reloadMacroList(const std::string& id)
{
    updating = true;
    list->clear();
    int select = -1;
    for (const Macro& macro : macros().macros) {
        auto* item = new QListWidgetItem(QString::fromStdString(macro.name), list);
        item->setData(Qt::UserRole, QString::fromStdString(macro.id));
        // Needed for renaming in place; list items aren't editable by default.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (macro.id == id)
            select = list->count() - 1;
    }
    if (select < 0 && list->count() > 0)
        select = 0;
    list->setCurrentRow(select);
    currentId = select >= 0 ? list->item(select)->data(Qt::UserRole).toString().toStdString() : std::string();
    updating = false;
    refreshMacroList();
    // Called by hand because the row handler was muted while the selection changed.
    reloadSteps();
}

// Refills the table from the selected macro, or empties and disables it when there is none.
// Existing cells are reused, and the selection survives as long as the same macro is shown.
void MacroWindow::reloadSteps()
{
    // Has to be set before refreshMacroWindow is called below: with a stale revision that would
    // call reloadSteps again, without end.
    seenData = macros().dataRevision;
    shownInputs = inputsSignature(macros().store());
    const bool wasUpdating = std::exchange(updating, true);
    // An explicit row wins, then the current row if the macro is unchanged. After a switch to
    // another macro it's -1, so its steps don't inherit a selection.
    int select = pendingRow >= 0 ? pendingRow : (currentId == shownId ? table->currentRow() : -1);
    pendingRow = -1;
    shownId = currentId;
    if (const Macro* macro = current()) {
        table->setRowCount(int(macro->steps.size()));
        for (int row = 0; row < table->rowCount(); ++row)
            refreshStepRow(row);
        if (select >= 0 && select < table->rowCount())
            table->selectRow(select);
        const QSignalBlocker blocker(loopBox);
        loopBox->setChecked(macro->loop);
        loopBox->setEnabled(true);
        table->setEnabled(true);
    } else {
        table->setRowCount(0);
        const QSignalBlocker blocker(loopBox);
        loopBox->setChecked(false);
        loopBox->setEnabled(false);
        table->setEnabled(false);
    }
    // refreshStepRow has written plain row numbers over the mark of the playing step; this makes
    // the refresh paint it again.
    seenState = -1;
    refreshMacroWindow();
    updating = wasUpdating;
}

// Creates the cell on first use and hands it to the table. Text and flag changes emit itemChanged,
// so the caller must have raised the updating flag, or the fill would come back as an edit.
void MacroWindow::setCell(int row, int column, const QString& text, bool editable)
{
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    if (item->text() != text)
        item->setText(text);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
}

// Checks both the macro and the table for the row, because a deferred call from setStepCell may
// come after either has shrunk.
void MacroWindow::refreshStepRow(int row)
{
    const Macro* macro = current();
    if (!macro || row < 0 || row >= int(macro->steps.size()) || row >= table->rowCount())
        return;
    const bool wasUpdating = std::exchange(updating, true);
    const MacroStep& step = macro->steps[std::size_t(row)];
    setCell(row, NumberColumn, QString::number(row + 1), false);
    table->item(row, NumberColumn)->setTextAlignment(Qt::AlignCenter);
    setCell(row, DelayColumn, QString::number(qint64(step.delay)), true);
    table->item(row, DelayColumn)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCell(row, FunctionColumn, QString::fromStdString(step.fn), true);
    setCell(row, InputColumn, QString::fromStdString(step.input), true);
    setCell(row, ValueColumn, QString::fromStdString(step.value), true);
    setCell(row, ParamsColumn, formatParams(step.params), true);
    const bool known = !step.fn.empty() && knownFunction(step.fn);
    QString resolves;
    // Cleared in just two cases: a known function without an input, which leaves the column blank,
    // and one whose input is found. Input "Camera" with number 3 then shows "Input 3 (Camera)".
    bool bad = true;
    if (step.fn.empty()) {
        resolves = QStringLiteral("(no function)");
    } else if (!known) {
        resolves = QStringLiteral("Unknown function");
    } else if (step.input.empty()) {
        bad = false;
    } else if (const InputState* input = macros().store().findInput(step.input)) {
        resolves = QStringLiteral("Input %1 (%2)").arg(input->number).arg(QString::fromStdString(input->title));
        bad = false;
    } else {
        resolves = QStringLiteral("Input not found");
    }
    setCell(row, ResolvesColumn, resolves, false);
    table->item(row, ResolvesColumn)->setForeground(bad ? kRed : kBlack);
    // Judged by the function alone, so a missing input turns only the last column red.
    table->item(row, FunctionColumn)->setForeground(known ? kBlack : kRed);
    updating = wasUpdating;
}

// Updates colours and tooltips without rebuilding, so the selection and an open name editor stay.
// It runs on each poll, hence the comparisons before writing.
void MacroWindow::refreshMacroList()
{
    const bool wasUpdating = std::exchange(updating, true);
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        const std::string id = item->data(Qt::UserRole).toString().toStdString();
        const Macro* macro = macros().findById(id);
        // The row's macro was removed, and the list itself hasn't been rebuilt yet.
        if (!macro)
            continue;
        // Recording wins over playing when both apply to one macro.
        const bool recording = macros().recording && macros().recordingId == id;
        const bool playing = macros().isPlaying(id);
        const QColor colour(recording ? "#C00000" : playing ? "#006400" : "#000000");
        // A fresh item has no brush, but its colour already reads as black. The style test makes
        // the first pass set it anyway.
        if (item->foreground().color() != colour || item->foreground().style() == Qt::NoBrush) {
            item->setForeground(colour);
            QFont font = item->font();
            font.setWeight(recording || playing ? QFont::Bold : QFont::Normal);
            item->setFont(font);
        }
        // For 3 looping steps lasting 4500 ms: "3 steps, 4.5 s, loops".
        const QString tip = QStringLiteral("%1 step%2, %3 s%4")
                                .arg(macro->steps.size())
                                .arg(plural(macro->steps.size()), seconds(macro->durationMs()),
                                     macro->loop ? QStringLiteral(", loops") : QString());
        if (item->toolTip() != tip)
            item->setToolTip(tip);
    }
    updating = wasUpdating;
}

// Brings the whole window up to date; the timer, reloadSteps and refreshMacroWindowNow all come
// through here. Reloads go first, because they can change the selected macro that the buttons and
// the status are worked out from.
void MacroWindow::refreshMacroWindow()
{
    Macros& all = macros();
    if (all.dataRevision != seenData) {
        // With the same ids and names in the same order, only the steps or settings can differ, so
        // the list is left alone. Otherwise it is rebuilt, keeping the selected macro if it still
        // exists and else turning to the recorded one.
        bool same = list->count() == int(all.macros.size());
        for (int row = 0; same && row < list->count(); ++row)
            same = list->item(row)->data(Qt::UserRole).toString().toStdString() == all.macros[std::size_t(row)].id &&
                   list->item(row)->text().toStdString() == all.macros[std::size_t(row)].name;
        if (same)
            reloadSteps();
        else
            reloadMacroList(current() ? currentId : all.recordingId);
        // Follows the newest step while a recording fills the macro on view. Being inside the
        // revision test, it doesn't pull the table down when nothing was added.
        if (all.recording && all.recordingId == currentId && current() && !current()->steps.empty())
            table->scrollToBottom();
    }
    // A renamed, added or removed input can change what a step resolves to though no macro
    // changed. After a reload above, the signature is already current and this is skipped.
    if (const std::string inputs = inputsSignature(all.store()); inputs != shownInputs) {
        shownInputs = inputs;
        for (int row = 0; row < table->rowCount(); ++row)
            refreshStepRow(row);
    }
    refreshMacroList();

    const Macro* macro = current();
    const bool recording = all.recording;
    const bool recordingHere = recording && all.recordingId == currentId && macro;
    // A runner can still be there after its macro has finished; the status below then reports its
    // error or its step count.
    const Runner* runner = macro ? all.runnerFor(currentId) : nullptr;
    const bool playing = runner && !runner->finished;

    // Reflects a recording into any macro, as onRecord ends any. Stop, in contrast, is enabled
    // only for what the selected macro does.
    recordButton->setText(recording ? QStringLiteral("■ Stop Rec") : QStringLiteral("● Record"));
    recordButton->setLive(recording);
    playButton->setEnabled(macro && !macro->steps.empty());
    playButton->setOn(playing);
    stopButton->setEnabled(playing || recordingHere);

    const int step = playing ? runner->stepIndex : -1;
    // Repaints the numbers only when the playing step moved or the state revision changed. A
    // stepIndex of 2 marks the third row as "▶ 3".
    if (step != shownStep || all.stateRevision != seenState) {
        seenState = all.stateRevision;
        const bool wasUpdating = std::exchange(updating, true);
        for (int row = 0; row < table->rowCount(); ++row) {
            QTableWidgetItem* item = table->item(row, NumberColumn);
            if (!item)
                continue;
            const bool here = row == step;
            item->setBackground(here ? QBrush(QColor("#0B7A0B")) : QBrush(Qt::transparent));
            item->setForeground(here ? QColor("#FFFFFF") : kBlack);
            item->setText(here ? QStringLiteral("▶ %1").arg(row + 1) : QString::number(row + 1));
        }
        updating = wasUpdating;
        shownStep = step;
    }

    // The first case that applies wins: recording here, recording elsewhere, playing, last error,
    // finished, nothing selected. If none does, the status stays empty.
    QString status;
    if (recordingHere) {
        status = QStringLiteral("● Recording — %1 step%2, %3 s. Run functions (shortcuts, API, controllers), then Stop.")
                     .arg(macro->steps.size())
                     .arg(plural(macro->steps.size()), seconds(nowMs() - all.recordStartMs));
    } else if (recording) {
        const Macro* other = all.findById(all.recordingId);
        status = QStringLiteral("● Recording into %1").arg(other ? QString::fromStdString(other->name) : QStringLiteral("?"));
    } else if (playing) {
        // Counts the steps of the runner's macro, which the index belongs to. The limit below
        // keeps an index that has reached the end from reading "6 of 5".
        const auto count = int(runner->macro.steps.size());
        status = QStringLiteral("Playing step %1 of %2%3")
                     .arg(std::min(runner->stepIndex + 1, count))
                     .arg(count)
                     .arg(runner->macro.loop ? QStringLiteral(" · loop %1").arg(runner->loops + 1) : QString());
    } else if (runner && !runner->lastError.empty()) {
        status = QString::fromStdString(runner->lastError);
    } else if (runner && runner->finished && runner->executed > 0) {
        status = QStringLiteral("Finished (%1 step%2 run)").arg(runner->executed).arg(plural(std::size_t(runner->executed)));
    } else if (!macro) {
        status = QStringLiteral("Click New or Record to create a macro");
    }
    // A tested step's result replaces even a runner's error for five seconds, but not a running
    // recording or play.
    if (!stepResult.isEmpty() && nowMs() - stepResultMs < 5000 && !recording && !playing)
        status = stepResult;
    // This macro's own play is taken off: with 3 playing, this one among them, the text is "2
    // other macros running".
    const int others = all.playingCount() - (playing ? 1 : 0);
    if (others > 0)
        status += QStringLiteral("%1%2 other macro%3 running")
                      .arg(status.isEmpty() ? QString() : QStringLiteral("   ·   "))
                      .arg(others)
                      .arg(plural(std::size_t(others)));
    // Setting the text only when it differs spares a label update on each poll.
    if (statusLabel->text() != status)
        statusLabel->setText(status);
    const QString info = macro ? QStringLiteral("%1 step%2 · %3 s")
                                     .arg(macro->steps.size())
                                     .arg(plural(macro->steps.size()), seconds(macro->durationMs()))
                               : QString();
    if (stepInfoLabel->text() != info)
        stepInfoLabel->setText(info);
}

// Starts the recording by setting the list's fields directly. Both times come from one clock
// reading, and the raised state revision makes the window repaint its marks. The macro must
// already exist, as the reload selects it by id.
void MacroWindow::recordInto(const std::string& id)
{
    Macros& all = macros();
    all.recordingId = id;
    all.recording = true;
    all.recordStartMs = all.lastStepMs = nowMs();
    ++all.stateRevision;
    reloadMacroList(id);
}

// Acts as a toggle: while any recording runs, a click ends it. Otherwise an empty selected macro
// is recorded into, and one that has steps is left untouched while a new macro takes the
// recording.
void MacroWindow::onRecord()
{
    Macros& all = macros();
    if (all.recording) {
        all.stopRecording();
        return;
    }
    const Macro* macro = current();
    if (macro && macro->steps.empty()) {
        if (Runner* runner = all.runnerFor(currentId)) {
            runner->halt();
            // The runner was halted directly, so the change of state has to be announced here.
            ++all.stateRevision;
        }
        recordInto(currentId);
        return;
    }
    try {
        recordInto(all.create({})->id);
    } catch (const std::exception& error) {  // the list is full
        showWarning(QString::fromUtf8(error.what()), QStringLiteral("Kavren"));
    }
}

// Handles one thing per click: a recording into the selected macro ends first, and a play of it
// would need a second click. A recording into another macro goes on.
void MacroWindow::onStop()
{
    Macros& all = macros();
    if (all.recording && all.recordingId == currentId) {
        all.stopRecording();
        return;
    }
    all.stop(currentId);
}

// Reached for each change of a list item, so it leaves early for the window's own updates and for
// an unchanged name.
void MacroWindow::onRename(QListWidgetItem* item)
{
    if (updating || !item)
        return;
    const std::string id = item->data(Qt::UserRole).toString().toStdString();
    const std::string text(trimmed(item->text().toStdString()));
    Macro* macro = macros().findById(id);
    if (!macro || text == macro->name)
        return;
    // An emptied name isn't stored; the reload below puts the old one back in the row.
    if (!text.empty()) {
        macro->name = macros().uniqueName(text, id);
        macros().save();
    }
    seenData = macros().dataRevision;
    // Deferred because the reload deletes the item whose change signal is still being handled. The
    // id is captured by value for that reason, and the call lapses if the controller goes first.
    QTimer::singleShot(0, this, [this, id] { reloadMacroList(id); });
}

void MacroWindow::onDuplicate()
{
    const Macro* macro = current();
    if (!macro)
        return;
    // Copies everything, including the loop setting and storedBy, so the duplicate's steps are
    // tested as the same storer. Only the id and the name are replaced.
    Macro copy = *macro;
    copy.id = makeUuid();
    copy.name = macros().uniqueName(macro->name + " copy", {});
    MacroTotals totals = totalsOf(macros().macros);
    totals += totalsOf(copy);
    // The limits are checked for the list with the copy included, before anything is added; a text
    // says which one would be passed.
    if (const std::string past = pastKeptMacros(totals); !past.empty()) {
        showWarning(QString::fromStdString(past), QStringLiteral("Kavren"));
        return;
    }
    // Taken before the move below, which leaves the copy's strings unspecified. From there on the
    // macro pointer is out of bounds too, since the list may reallocate.
    const std::string id = copy.id;
    macros().macros.push_back(std::move(copy));
    macros().save();
    reloadMacroList(id);
}

void MacroWindow::onDelete()
{
    const Macro* macro = current();
    if (!macro)
        return;
    // A macro without steps is deleted without asking.
    if (!macro->steps.empty() &&
        !confirmQuestion(QStringLiteral("Delete macro %1?").arg(QString::fromStdString(macro->name)), QStringLiteral("Kavren")))
        return;
    const int row = std::max(0, list->currentRow());
    macros().remove(currentId);
    const auto& rest = macros().macros;
    // The macro that moved into the gap is next, or the last one if the end was deleted. Of 5,
    // deleting row 2 selects the former row 3, and deleting row 4 selects the new last. An emptied
    // list gives an empty id.
    const std::string next = row < int(rest.size()) ? rest[std::size_t(row)].id : rest.empty() ? std::string() : rest.back().id;
    reloadMacroList(next);
}

void MacroWindow::insertStep()
{
    Macro* macro = current();
    if (!macro)
        return;
    MacroStep step;
    step.fn = "Cut";
    // The first step runs at once; later ones start with a one second wait.
    step.delay = macro->steps.empty() ? 0 : 1000;
    const int row = selectedRow();
    // Goes in after the selected step, or at the end without one: with 4 steps, row 1 selected
    // gives 2 and no selection gives 4.
    const int at = row >= 0 && row < int(macro->steps.size()) ? row + 1 : int(macro->steps.size());
    MacroTotals totals = totalsOf(macros().macros);
    totals += totalsOf(step);
    if (const std::string past = pastKeptMacros(totals); !past.empty()) {
        showWarning(QString::fromStdString(past), QStringLiteral("Kavren"));
        return;
    }
    macro->steps.insert(macro->steps.begin() + at, step);
    pendingRow = at;
    edited();
    reloadSteps();
}

// Swaps whole steps, so the delay travels with its function and isn't tied to the position. The
// moved step stays selected, which lets repeated clicks carry it on.
void MacroWindow::moveStep(int by)
{
    Macro* macro = current();
    const int row = selectedRow();
    const int other = row + by;
    // The row needs its own test: with nothing selected, -1 moved down gives 0, which looks valid.
    if (!macro || row < 0 || other < 0 || row >= int(macro->steps.size()) || other >= int(macro->steps.size()))
        return;
    std::swap(macro->steps[std::size_t(row)], macro->steps[std::size_t(other)]);
    pendingRow = other;
    edited();
    reloadSteps();
}

void MacroWindow::setStepCell(int row, int column, const QString& text)
{
    Macro* macro = current();
    if (!macro || row < 0 || row >= int(macro->steps.size()))
        return;
    // The number and Resolves To columns are worked out from the step and hold nothing to store.
    if (column < DelayColumn || column > ParamsColumn)
        return;
    setStepField(macro->steps[std::size_t(row)], StepField(column), text);
    edited();
    // Deferred until the cell's change signal is done. It then shows the value as stored and
    // resolves the step again, checking the row anew in case the macro has changed.
    QTimer::singleShot(0, this, [this, row] { refreshStepRow(row); });
}

// Runs the stored step, not the text of the cells, and skips its delay. The outcome goes to the
// status line through stepResult.
void MacroWindow::onRunStep()
{
    const Macro* macro = current();
    const int row = selectedRow();
    if (!macro || row < 0 || row >= int(macro->steps.size()))
        return;
    std::string error;
    // A step of a macro stored from elsewhere runs as its storer, as the
    // macro's play does: testing it here lends it none of this user's reach.
    const Caller caller = macro->storedBy ? storedActionCaller(CallOrigin::Macro, macro->storedBy) : Caller{};
    const bool ok = execute(macro->steps[std::size_t(row)].toCall(), caller, &error);
    stepResult = ok ? QStringLiteral("Step %1 ran OK").arg(row + 1)
                    : QStringLiteral("Step %1 failed: %2").arg(row + 1).arg(QString::fromStdString(error));
    stepResultMs = nowMs();
}

void MacroWindow::onImport()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getOpenFileName(window, QStringLiteral("Import Macros"), documents,
                                                      QString::fromUtf8(kFileFilter));
    if (path.isEmpty())
        return;
    // Read, parsed and made macros on a reader; they are only added back here.
    besideGui([this, path, guard = QPointer<MacroWindow>(this)]() -> GuiStep {
        // Shared, so the step handed back to the GUI carries a pointer and not a copy of all the
        // macros.
        auto import = std::make_shared<MacroImport>();
        auto othersFile = std::make_shared<bool>(false);
        QString failure;
        try {
            *import = readMacrosText(readBoundedFile(path, kMaxMacrosFileBytes, othersFile.get()).toStdString());
        } catch (const std::exception& error) {
            // An exception can't cross from the reader to the GUI, so its text does. It is thrown
            // again there, to end in the same warning as a failure of addImport.
            failure = QString::fromUtf8(error.what());
        }
        return [this, guard, import, othersFile, failure] {
            // The window may have been closed during the read; nothing may touch this object
            // before the test.
            if (!guard) {
                onReader([import] {});  // a large import is freed there too
                return;
            }
            try {
                if (!failure.isEmpty())
                    throw std::runtime_error(failure.toStdString());
                // Another account's file brings that account's macros.
                const int added = macros().addImport(std::move(*import), false, fileSetter(Caller{}, *othersFile));
                showToast(QStringLiteral("Imported %1 macro%2").arg(added).arg(plural(std::size_t(added))), 2500);
            } catch (const std::exception& error) {
                showWarning(QStringLiteral("Import failed: %1").arg(QString::fromUtf8(error.what())), QStringLiteral("Kavren"));
            }
            // Runs after a failure as well, so the list matches the macros in either case, with
            // the selected one kept.
            reloadMacroList(currentId);
        };
    });
}

void MacroWindow::onExport()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = askSaveFileName(window, QStringLiteral("Export Macros"),
                                         documents + QStringLiteral("/Kavren Macros.json"),
                                         QString::fromUtf8(kFileFilter));
    if (path.isEmpty())
        return;
    // Written beside the old file and renamed over it, so a failed write
    // leaves it intact; this user's alone, as the settings that hold them.
    const std::string text = exportMacros(macros()).dump(2);
    // Only a failure is reported; a finished export shows no message.
    if (!writePrivateFile(path, QByteArray::fromStdString(text)))
        showWarning(QStringLiteral("Unable to write ") + path, QStringLiteral("Kavren"));
}

namespace {

// The pointer turns null by itself when the window is deleted, so the next open makes a new one.
QPointer<Window>& openWindow()
{
    static QPointer<Window> window;
    return window;
}

}  // namespace

void openMacroWindow()
{
    if (Window* open = openWindow()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("Macros"), 1080, 620, mainWindow(), true);
    window->setObjectName(QStringLiteral("macros"));
    window->setSizeGripEnabled(true);
    // The window is the parent and deletes the controller with itself, so no pointer is kept here.
    new MacroWindow(window);
    openWindow() = window;
    window->show();
}

// Lets other code update the window without waiting for the next poll; false when there is no
// window to update.
bool refreshMacroWindowNow()
{
    Window* open = openWindow();
    // Searched as a plain QObject by name because the class has no Q_OBJECT of its own to be found
    // by. The cast below relies on the name being given only in the MacroWindow constructor.
    QObject* controller = open ? open->findChild<QObject*>(kControllerName, Qt::FindDirectChildrenOnly) : nullptr;
    if (!controller)
        return false;
    static_cast<MacroWindow*>(controller)->refreshMacroWindow();
    return true;
}

void registerMacroWindow(DialogRegistry& dialogs)
{
    dialogs.add({"macros", [] { openMacroWindow(); }});
    // These names must match the object names given in build. Rename, Import and Export have names
    // too but aren't among them.
    registerClickHooks(dialogs, {QStringLiteral("macros.new"), QStringLiteral("macros.duplicate"),
                                 QStringLiteral("macros.delete"), QStringLiteral("macros.record"),
                                 QStringLiteral("macros.play"), QStringLiteral("macros.stop"),
                                 QStringLiteral("macros.stopAll"), QStringLiteral("macros.loop"),
                                 QStringLiteral("macros.step.add"), QStringLiteral("macros.step.remove"),
                                 QStringLiteral("macros.step.up"), QStringLiteral("macros.step.down"),
                                 QStringLiteral("macros.step.run")});
    registerSelectHooks(dialogs, QStringLiteral("macros.list"), 10);
    registerSelectHooks(dialogs, QStringLiteral("macros.steps"), 20);
}

}  // namespace kvn::automation
