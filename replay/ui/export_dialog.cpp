// "Export Replay Events": which events (selected or all of the current
// list), where, under what name, in which quality and whether each event
// and angle becomes its own file; Export writes them on an export thread of
// the replay engine while the dialog shows the progress and the result.
#include "replay/ui/replay_dialogs.h"

#include "model/replay_source.h"
#include "model/store.h"
#include "replay/clip_export.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay/ui/export_plan.h"
#include "ui/kit/settings_widgets.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

namespace {

constexpr int kLabelWidth = 110;

// The dialog's controls and the two id lists it prepared.
struct ExportControls {
    // Points at the dialog in openReplayExport's stack frame, so these pointers are good only
    // while that call runs.
    QWidget* window = nullptr;
    std::vector<int> allIds;
    // Filled in the order of the event list, not in the order the operator selected, and files are
    // exported in that order.
    std::vector<int> selectedIds;
    QLineEdit* folder = nullptr;
    QLineEdit* name = nullptr;
    QComboBox* quality = nullptr;
    QRadioButton* selected = nullptr;
    QCheckBox* separate = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* status = nullptr;
    QPushButton* exportButton = nullptr;
};

// The folder of the last export comes first, then an Export folder inside the replay folder, then
// one inside the general recording folder. The result is only a proposal for the text field; the
// folder is made when Export is pressed.
QString defaultFolder(const Store& store, const ReplaySource& replay)
{
    if (!replay.exportFolder.empty())
        return QString::fromStdString(replay.exportFolder);
    if (!replay.folder.empty())
        return QString::fromStdString(replay.folder) + QStringLiteral("/Export");
    return QString::fromStdString(store.settings.recording.folder) + QStringLiteral("/Export");
}

QHBoxLayout* formRow(QVBoxLayout* body, const QString& label)
{
    QHBoxLayout* row = hbox();
    row->addWidget(rowLabel(label, kLabelWidth));
    body->addLayout(row);
    return row;
}

// Ends every run, including one that had no files to write. On errors it lists them one per line
// and leaves the folder closed; the bar still goes to 100 and the button works again, so the
// operator can retry.
void finish(const ExportControls& c, const QString& folder, std::size_t files, const std::vector<QString>& errors)
{
    c.progress->setValue(100);
    c.exportButton->setEnabled(true);
    if (!errors.empty()) {
        QStringList texts(errors.begin(), errors.end());
        c.status->setText(texts.join(QLatin1Char('\n')));
        return;
    }
    c.status->setText(QStringLiteral("%1 file(s) exported").arg(files));
    // The folder may have been typed as a relative path, while a file URL needs the absolute one.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

// The Export button: plans the files, makes the folder, remembers it in the
// configuration and hands the jobs to an export thread.
void exportEvents(const ExportControls& c)
{
    ReplayEngine& replay = ReplayEngine::instance();
    const Store* store = replay.store();
    const ReplaySource* config = store ? replayConfig(*store) : nullptr;
    if (!config)
        return;
    // Only this radio button is kept, because the other one is its exclusive counterpart. The
    // lists date from the opening of the dialog.
    const std::vector<int>& ids = c.selected->isChecked() ? c.selectedIds : c.allIds;
    if (ids.empty()) {
        showToast(QStringLiteral("No events to export"), 2500);
        return;
    }
    const QString name = c.name->text().trimmed();
    // Checked before the folder is made, so a blank name changes neither the disk nor the
    // configuration.
    if (name.isEmpty()) {
        c.status->setText(QStringLiteral("Enter a name for the exported files"));
        return;
    }
    const QString folder = c.folder->text().trimmed();
    // mkpath also succeeds for a folder that already exists, so exporting twice to the same place
    // works.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        c.status->setText(QStringLiteral("Unable to create ") + folder);
        return;
    }
    // Remembered before planning, so the choice is kept even when the plan turns out empty.
    // defaultFolder offers it the next time.
    replay.editCfg([folder](ReplaySource& r) { r.exportFolder = folder.toStdString(); }, true);

    const ExportRequest request{ids, folder, name, c.quality->currentIndex(), c.separate->isChecked()};
    const std::vector<ExportFile> files = planReplayExport(
        *config, request, [&replay](int camera) { return replay.recorder(camera) != nullptr; },
        [store](int camera) { return replayCameraName(*store, camera); });
    std::vector<ReplayExportJob> jobs;
    for (const ExportFile& file : files) {
        ReplayExportJob job;
        job.path = file.path;
        for (const ExportStretch& stretch : file.stretches) {
            // The first stretch of a file fills the job itself and later ones become its segments:
            // a joined file of three stretches gives one job with two segments. The null test
            // finds the first stretch because the plan holds only cameras that have a recorder.
            if (!job.recorder) {
                job.recorder = replay.recorder(stretch.camera);
                job.in = stretch.in;
                job.out = stretch.out;
            } else {
                job.segments.push_back({replay.recorder(stretch.camera), stretch.in, stretch.out});
            }
        }
        jobs.push_back(std::move(job));
    }
    c.progress->setValue(0);
    // Events without a valid range or a recorded angle leave nothing to do. The callbacks below
    // need at least one name, so this case must end here.
    if (jobs.empty()) {
        finish(c, folder, 0, {});
        return;
    }
    // Stays off until finish turns it on, so a second click can't start another run meanwhile.
    c.exportButton->setEnabled(false);
    c.status->setText(QStringLiteral("Exporting ") + QFileInfo(jobs.front().path).fileName());
    // The names and the count are taken now because the jobs are moved away in the call below.
    std::vector<QString> names;
    for (const ReplayExportJob& job : jobs)
        names.push_back(QFileInfo(job.path).fileName());
    const std::size_t count = jobs.size();
    replay.runExportJobs(
        std::move(jobs), c.quality->currentIndex(), c.window,
        [c, names](double share) {
            c.progress->setValue(int(share * 100));
            // Guesses the current file from the overall share, as if all files took equally long.
            // With four files a share of 0.5 gives index 2, the third name; a share of 1 would
            // give 4 and is held at 3.
            const std::size_t at = std::min(names.size() - 1, std::size_t(share * double(names.size())));
            c.status->setText(QStringLiteral("Exporting ") + names[at]);
        },
        [c, folder, count](std::vector<QString> errors) { finish(c, folder, count, errors); });
}

}  // namespace

// Shows the dialog modally and returns once it closes. With lastOnly the "Selected" choice stands
// for the event added last instead of the selection in the list.
void openReplayExport(QWidget* parent, bool lastOnly)
{
    ReplayEngine& replay = ReplayEngine::instance();
    const Store* store = replay.store();
    const ReplaySource* config = store ? replayConfig(*store) : nullptr;
    if (!config)
        return;
    Window window(QStringLiteral("Export Replay Events"), 520, 0, parent, false);
    ExportControls c;
    c.window = &window;
    const std::vector<int> selection = replay.selectedIds();
    for (const ReplayEvent* event : replay.listEvents(-1)) {
        c.allIds.push_back(event->id);
        if (std::find(selection.begin(), selection.end(), event->id) != selection.end())
            c.selectedIds.push_back(event->id);
    }
    // An id of 0 means that no event was added. The list is then empty, and "All" is checked below
    // instead.
    if (lastOnly)
        c.selectedIds = replay.lastAddedId() ? std::vector<int>{replay.lastAddedId()} : std::vector<int>{};

    QVBoxLayout* body = window.bodyLayout;
    QHBoxLayout* folderRow = formRow(body, QStringLiteral("Export Folder"));
    c.folder = new QLineEdit(defaultFolder(*store, *config));
    folderRow->addWidget(c.folder, 1);
    auto* browse = new QPushButton(QStringLiteral("Browse"));
    folderRow->addWidget(browse);
    QObject::connect(browse, &QPushButton::clicked, &window, [&window, folder = c.folder] {
        // Cancelling the folder chooser returns an empty string, which leaves the typed folder
        // alone.
        const QString chosen = QFileDialog::getExistingDirectory(&window, QStringLiteral("Export Folder"),
                                                                 folder->text(), QFileDialog::ShowDirsOnly);
        if (!chosen.isEmpty())
            folder->setText(chosen);
    });
    QHBoxLayout* nameRow = formRow(body, QStringLiteral("Name"));
    c.name = new QLineEdit(QStringLiteral("replay"));
    nameRow->addWidget(c.name, 1);
    QHBoxLayout* qualityRow = formRow(body, QStringLiteral("Quality"));
    c.quality = new QComboBox;
    // The position in this list is the quality number handed to the plan and the engine: 0 writes
    // MOV, the others MP4. Reordering the entries would change what is exported.
    c.quality->addItems({QStringLiteral("MOV (original quality)"), QStringLiteral("MP4 High Quality"),
                         QStringLiteral("MP4 Medium Quality")});
    c.quality->setCurrentIndex(1);
    qualityRow->addWidget(c.quality);
    qualityRow->addStretch(1);
    QHBoxLayout* eventsRow = formRow(body, QStringLiteral("Events"));
    c.selected = new QRadioButton(QStringLiteral("Selected (%1)").arg(c.selectedIds.size()));
    auto* all = new QRadioButton(QStringLiteral("All (%1)").arg(c.allIds.size()));
    c.selected->setObjectName(QStringLiteral("replayExportSelected"));
    all->setObjectName(QStringLiteral("replayExportAll"));
    (c.selectedIds.empty() ? all : c.selected)->setChecked(true);
    eventsRow->addWidget(c.selected);
    eventsRow->addWidget(all);
    eventsRow->addStretch(1);
    c.separate = new QCheckBox(QStringLiteral("Export each event separately"));
    c.separate->setChecked(true);
    body->addWidget(c.separate);
    c.progress = new QProgressBar;
    c.progress->setRange(0, 100);
    c.progress->setValue(0);
    body->addWidget(c.progress);
    c.status = new QLabel;
    c.status->setObjectName(QStringLiteral("replayExportStatus"));
    c.status->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    c.status->setWordWrap(true);
    body->addWidget(c.status);

    c.exportButton = window.addButton(QStringLiteral("Export"), true, false);
    QPushButton* cancel = window.addButton(QStringLiteral("Cancel"), false, false);
    // The lambda copies the controls here, so every pointer and both id lists have to be filled in
    // before this line.
    QObject::connect(c.exportButton, &QPushButton::clicked, &window, [c] { exportEvents(c); });
    QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
    window.exec();
}

}  // namespace kvn
