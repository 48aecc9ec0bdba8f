/*
 * Lists the stored versions in a table, shows how the selected one differs from the current show,
 * and lets the user restore one, write one at once or change the automatic settings. Disk work
 * goes to VersionReads and PresetHistory, and their callbacks fill the window later, so rows can
 * be replaced between a request and its answer. A restore is a chain: question, a version of the
 * current show, reading the chosen file, replacing the show, reading the list again. restoring_
 * stays set along that chain so that a second restore cannot start.
 */
#include "ui/workspace/preset_history_window.h"

#include "model/store.h"
#include "ui/main/main_window.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"
#include "ui/workspace/history_difference.h"
#include "ui/workspace/preset_history.h"
#include "ui/workspace/version_reads.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace kvn::workspace {

namespace {

// Versions past this many show an empty note and an input count of 0, which there means "not read"
// and not "an empty show".
constexpr int kDetailedRows = 300;  // rows read for their note and input count
const QString kTitle = QStringLiteral("Kavren");

// Its connections and its background saves name the window as their context, so no callback of
// theirs reaches it once it is destroyed.
class PresetHistoryWindow : public Window {
public:
    // Keeps references to both arguments, so they must outlive the window.
    PresetHistoryWindow(PresetHistory& history, Store& store);

private:
    // Reads the list on a worker; the table keeps its rows until it ends.
    void refreshVersionList();
    void showVersions(std::vector<Version> versions);
    void showDifference();
    void restoreSelected();
    void restoreFrom(const Version& version);
    void restoreRead(std::optional<RestorePoint> point, const QString& error);
    void saveNow();
    void openFolder();
    void storeSettings();
    bool hasCurrentRow() const;
    // Decides the button's state only. A double click on a row does not pass through the button,
    // so restoreSelected() tests the same things again.
    bool canRestore() const { return hasCurrentRow() && !restoring_; }

    PresetHistory& history_;
    Store& store_;
    // Entry i is table row i. Sorting or filtering the table alone would make the lookups by
    // current row pick the wrong version.
    std::vector<Version> versions_;
    QTableWidget* table_ = nullptr;
    QPlainTextEdit* difference_ = nullptr;
    QCheckBox* enabled_ = nullptr;
    QSpinBox* minutes_ = nullptr;
    QSpinBox* keep_ = nullptr;
    QPushButton* restore_ = nullptr;
    VersionReads* reads_ = nullptr;
    bool restoring_ = false;  // from the question's Yes until the list is read again
};

PresetHistoryWindow::PresetHistoryWindow(PresetHistory& history, Store& store)
    : Window(QStringLiteral("Preset History"), 940, 560, MainWindow::instance(), true), history_(history), store_(store)
{
    setSizeGripEnabled(true);
    reads_ = new VersionReads(this);
    auto* splitter = new QSplitter(Qt::Horizontal, body);
    table_ = new QTableWidget(0, 4, splitter);
    table_->setObjectName(QStringLiteral("phVersions"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Preset"), QStringLiteral("Inputs"),
                                       QStringLiteral("Note")});
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(0, 160);
    table_->setColumnWidth(1, 170);
    table_->setColumnWidth(2, 55);
    difference_ = new QPlainTextEdit(splitter);
    difference_->setObjectName(QStringLiteral("phDifference"));
    difference_->setReadOnly(true);
    difference_->setPlaceholderText(
        QStringLiteral("Select a version to see how it differs from the current production."));
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    bodyLayout->addWidget(splitter, 1);

    const HistorySettings settings = historySettings(store);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    enabled_ = new QCheckBox(QStringLiteral("Save a version every"), body);
    enabled_->setChecked(settings.enabled);
    minutes_ = new QSpinBox(body);
    minutes_->setRange(1, 120);
    minutes_->setSuffix(QStringLiteral(" min"));
    minutes_->setFixedWidth(80);
    minutes_->setValue(settings.minutes);
    keep_ = new QSpinBox(body);
    // The range has to come before the value: a spin box starts with a maximum of 99, so a stored
    // 500 would be cut to 99.
    keep_->setRange(5, 1000);
    keep_->setFixedWidth(70);
    keep_->setValue(settings.keep);
    row->addWidget(enabled_);
    row->addWidget(minutes_);
    row->addWidget(new QLabel(QStringLiteral("while the production changes, keep the last"), body));
    row->addWidget(keep_);
    row->addWidget(new QLabel(QStringLiteral("versions per preset"), body));
    row->addStretch(1);
    bodyLayout->addLayout(row);

    QPushButton* saveNow = addButton(QStringLiteral("Save Version Now"), false, true);
    QPushButton* openFolder = addButton(QStringLiteral("Open Folder"), false, true);
    restore_ = addButton(QStringLiteral("Restore"), false, false);
    QPushButton* close = addButton(QStringLiteral("Close"), true, false);

    // Connected after the controls have their stored values. Otherwise setting the minutes from
    // the initial 1 to a stored 10 would already call storeSettings() while the window is being
    // built.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { showDifference(); });
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { restoreSelected(); });
    connect(restore_, &QPushButton::clicked, this, [this] { restoreSelected(); });
    // The local button hides the method of the same name, hence "this->"; the same goes for
    // openFolder and close.
    connect(saveNow, &QPushButton::clicked, this, [this] { this->saveNow(); });
    connect(openFolder, &QPushButton::clicked, this, [this] { this->openFolder(); });
    connect(enabled_, &QCheckBox::toggled, this, [this] { storeSettings(); });
    // Fires while the user types as well: entering 45 stores 4 first and then 45.
    connect(minutes_, &QSpinBox::valueChanged, this, [this] { storeSettings(); });
    connect(keep_, &QSpinBox::valueChanged, this, [this] { storeSettings(); });
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });

    refreshVersionList();
}

bool PresetHistoryWindow::hasCurrentRow() const { return table_->currentRow() >= 0; }

// The title tells that a read is running; showVersions() replaces it with the count.
void PresetHistoryWindow::refreshVersionList()
{
    setWindowTitle(QStringLiteral("Preset History (reading versions\u2026)"));
    reads_->list(historyRoot(), kDetailedRows, [this](std::vector<Version> versions) { showVersions(std::move(versions)); });
}

// Takes a finished list and rebuilds the table from it. The selection does not survive, even when
// the same version is still listed.
void PresetHistoryWindow::showVersions(std::vector<Version> versions)
{
    versions_ = std::move(versions);
    {
        // Removing the rows would emit a selection change and run showDifference() against a
        // half-filled table.
        const QSignalBlocker blocker(table_);
        // Going through 0 rows drops the old selection. Shrinking from 12 rows straight to 10
        // would leave row 3 selected although it may now be another version.
        table_->setRowCount(0);
        table_->setRowCount(int(versions_.size()));
    }
    for (int i = 0; i < int(versions_.size()); ++i) {
        const Version& version = versions_[std::size_t(i)];
        const QStringList cells = {version.time.toString(QStringLiteral("dd MMM yyyy  hh:mm:ss")), version.preset,
                                   QString::number(version.inputs), version.note};
        for (int column = 0; column < cells.size(); ++column)
            table_->setItem(i, column, new QTableWidgetItem(cells[column]));
    }
    const std::size_t count = versions_.size();
    setWindowTitle(QStringLiteral("Preset History (%1 version%2)")
                       .arg(count)
                       .arg(count == 1 ? QString() : QStringLiteral("s")));
    // Called by hand because the signals were blocked: with no current row it empties the text and
    // disables Restore.
    showDifference();
}

void PresetHistoryWindow::showDifference()
{
    restore_->setEnabled(canRestore());
    const int row = table_->currentRow();
    if (row < 0 || row >= int(versions_.size())) {
        difference_->clear();
        return;
    }
    // The path identifies the request when the answer comes. If A and then B is selected, A's late
    // text finds B's path in the current row and is dropped.
    const QString path = versions_[std::size_t(row)].path;
    difference_->setPlainText(QStringLiteral("Reading this version\u2026"));
    // The titles are taken here on the GUI thread, so the text compares with the show as it is
    // now; later changes to the show do not update it.
    reads_->describe(versions_[std::size_t(row)], inputTitles(store_.state), [this, path](const QString& text) {
        // The selection may have gone since, to no row or a list read again.
        const int current = table_->currentRow();
        if (current >= 0 && current < int(versions_.size()) && versions_[std::size_t(current)].path == path)
            difference_->setPlainText(text);
    });
}

void PresetHistoryWindow::restoreSelected()
{
    const int row = table_->currentRow();
    if (restoring_ || row < 0 || row >= int(versions_.size()))
        return;
    // Taken before the question: a list read meanwhile may move the rows.
    const Version version = versions_[std::size_t(row)];
    // restoring_ is tested again after the answer because events run while the question is open,
    // and another restore may have begun.
    if (!confirmQuestion(QStringLiteral("Replace the current production with this version?\n"
                                        "The current production is saved as a version first."),
                         kTitle)
        || restoring_)
        return;
    // From here each way out has to clear the flag and read the list again, or Restore stays
    // disabled. The failed save does so below, the other ways in restoreRead().
    restoring_ = true;
    restore_->setEnabled(false);
    // The question promised a copy of the show: no restore without it.
    history_.saveVersionInBackground(QStringLiteral("Before restore"), false, this,
                                     [this, version](const SavedVersion& before) {
                                         // Unchanged is good enough: the save is not forced, and
                                         // that outcome means the last version already matches the
                                         // show.
                                         if (before.outcome != VersionSave::Failed) {
                                             restoreFrom(version);
                                             return;
                                         }
                                         showWarning(QStringLiteral("Unable to save ") + before.path, kTitle);
                                         restoring_ = false;
                                         refreshVersionList();
                                     });
}

void PresetHistoryWindow::restoreFrom(const Version& version)
{
    reads_->readForRestore(version, [this](std::optional<RestorePoint> point, const QString& error) {
        restoreRead(std::move(point), error);
    });
}

// Ends the chain for both outcomes. Without a point the show is left as it is and the error is
// shown.
void PresetHistoryWindow::restoreRead(std::optional<RestorePoint> point, const QString& error)
{
    if (point)
        history_.restore(std::move(*point));
    else
        showWarning(QStringLiteral("Unable to restore: %1").arg(error), kTitle);
    restoring_ = false;
    // The list may have grown by the "Before restore" version.
    refreshVersionList();
}

// Forced, so the user gets a version even when nothing changed since the last one.
void PresetHistoryWindow::saveNow()
{
    history_.saveVersionInBackground(QStringLiteral("Manual"), true, this, [this](const SavedVersion& saved) {
        if (saved.outcome == VersionSave::Failed)
            showWarning(QStringLiteral("Unable to save ") + saved.path, kTitle);
        refreshVersionList();
    });
}

void PresetHistoryWindow::openFolder()
{
    const QString root = historyRoot();
    // historyRoot() only names the folder, which may not exist before the first version is
    // written.
    QDir().mkpath(root);
    QDesktopServices::openUrl(QUrl::fromLocalFile(root));
}

// Writes all three values whichever control changed, so each of the controls must exist by then.
void PresetHistoryWindow::storeSettings()
{
    saveHistorySettings(store_, {.enabled = enabled_->isChecked(), .minutes = minutes_->value(), .keep = keep_->value()});
}

}  // namespace

void openPresetHistory(PresetHistory& history, Store& store)
{
    // Becomes null when the window is deleted, so the next call builds a new one. Until then a
    // call only brings the existing window forward and its arguments go unused.
    static QPointer<PresetHistoryWindow> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return;
    }
    open = new PresetHistoryWindow(history, store);
    open->show();
}

}  // namespace kvn::workspace
