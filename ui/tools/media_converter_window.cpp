// The Media Converter window: a queue of files turned into ProRes MOV files
// one after another on the window's job runner.
#include "ui/tools/job_runner.h"
#include "ui/tools/media_jobs.h"
#include "ui/tools/media_tool_paths.h"
#include "ui/tools/tool_helpers.h"
#include "ui/tools/tool_windows.h"

#include "ui/kit/settings_widgets.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace kvn {

namespace {

// Converts queued files one at a time, driven by the status text of each item. beginOrStop puts
// failed and cancelled items back to Queued, startNext hands the first queued one to the runner,
// and finished records the outcome and calls startNext again until none is left or a stop was
// requested. Added files are probed on separate workers, whose answers return to the GUI thread
// and are matched by path. The queue is the state; refresh redraws the table and the buttons from
// it after a change.
QPointer<Window> gMediaConverter;

// One row of the table, at the same index in the queue. The status text decides what startNext
// picks and what refresh shows.
struct Item {
    QString path;
    double durationMs = 0;
    QString info;
    QString status;  // "Queued", "Converting", "Done", "Failed", "Cancelled"
    // The error of the last unsuccessful run; refresh shows it in place of the info only while the
    // status is Failed.
    QString detail;
    // From 0 to 1; refresh scales it to the bar's 1000 steps.
    double progress = 0;
};

struct MediaConverterForm {
    Window* window = nullptr;
    JobRunner* runner = nullptr;
    QTableWidget* table = nullptr;
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
    QCheckBox* folderBox = nullptr;
    QLabel* folderLabel = nullptr;
    QComboBox* quality = nullptr;
    QPushButton* begin = nullptr;
    // Weak, because a shared pointer to itself would keep the form alive for good. probeLater
    // passes it to workers that may outlast the window.
    std::weak_ptr<MediaConverterForm> self;
    std::vector<Item> queue;
    QString outputFolder;
    // Tells finished whether an unsuccessful end was a stop or a failure, and keeps startNext from
    // going on to the next file.
    bool stopRequest = false;

    void setCell(int row, int column, const QString& text, const QString& tip)
    {
        QTableWidgetItem* cell = table->item(row, column);
        if (!cell) {
            cell = new QTableWidgetItem;
            table->setItem(row, column, cell);
        }
        // refresh runs on every progress report, so cells that already show the right text are
        // left untouched.
        if (cell->text() != text)
            cell->setText(text);
        if (cell->toolTip() != tip)
            cell->setToolTip(tip);
    }

    void refresh()
    {
        table->setRowCount(int(queue.size()));
        for (int row = 0; row < int(queue.size()); ++row) {
            const Item& item = queue[size_t(row)];
            setCell(row, 0, QFileInfo(item.path).fileName(), item.path);
            // A duration of 0 means not yet probed or not known, and leaves the cell blank.
            const QString duration = item.durationMs > 0 ? formatElapsed(item.durationMs) : QString();
            setCell(row, 1, duration, duration);
            const QString info =
                item.status == QLatin1String("Failed") ? QStringLiteral("Failed: ") + item.detail : item.info;
            setCell(row, 2, info, info);
            // Bars are created once per row and reused by later refreshes.
            auto* bar = qobject_cast<QProgressBar*>(table->cellWidget(row, 3));
            if (!bar) {
                bar = new QProgressBar;
                bar->setRange(0, 1000);
                table->setCellWidget(row, 3, bar);
            }
            const QString name = QStringLiteral("progress-%1").arg(row);  // the e2e runs read the bar by row
            if (bar->objectName() != name)
                bar->setObjectName(name);
            // A progress of 0.375 becomes 375 of 1000, which %p shows as 37.
            bar->setValue(int(item.progress * 1000));
            bar->setFormat(item.status == QLatin1String("Converting") ? QStringLiteral("%p%")
                           : item.status == QLatin1String("Queued")   ? QString()
                                                                       : item.status);
        }
        const bool idle = !runner->running();
        begin->setText(idle ? QStringLiteral("Begin Conversion") : QStringLiteral("Stop Conversion"));
        begin->setStyleSheet(
            idle ? QStringLiteral("QPushButton{background:#0B7A0B;color:#fff;border:1px solid #1D9A1D;font-weight:700;}")
                 : QString());
        // Adding and removing are locked while a job runs, because the job's callbacks find their
        // item by row number, which must not shift.
        add->setEnabled(idle);
        folderBox->setEnabled(idle);
        quality->setEnabled(idle);
        const int current = table->currentRow();
        // currentRow is -1 when no row is current.
        remove->setEnabled(idle && current >= 0 && current < int(queue.size()));
        folderLabel->setText(folderBox->isChecked() ? outputFolder : QString());
    }

    void addFiles()
    {
        const QStringList paths = QFileDialog::getOpenFileNames(
            window, QStringLiteral("Add Files"), QString(),
            QStringLiteral("Kavren AVI (*.avi);;Video Files (*.mp4 *.mov *.avi *.mkv *.mxf *.ts *.webm *.m4v *.mpg "
                           "*.wmv);;All Files (*)"));
        QStringList added;
        for (const QString& path : paths) {
            // Paths must be unique in the queue, since probed finds items by path. The check sees
            // files pushed earlier in this loop as well, and a file already marked Done must be
            // removed before it can be added again.
            if (std::any_of(queue.begin(), queue.end(), [&path](const Item& item) { return item.path == path; }))
                continue;
            queue.push_back({path, 0, QStringLiteral("Reading…"), QStringLiteral("Queued"), QString(), 0});
            added << path;
        }
        if (!added.isEmpty())
            probeLater(added);
        refresh();
    }

    // The probes read files, so they run on a worker of their own; each
    // answer fills its row while the window and the row still exist.
    void probeLater(const QStringList& paths)
    {
        // Separate from the conversion runner, so that probing does not occupy it. As a child of
        // the window, the prober is destroyed with it, which sets the cancel flag read before each
        // file.
        auto* prober = new JobRunner;
        prober->setParent(window);
        const std::weak_ptr<MediaConverterForm> weak = self;
        prober->run(
            [paths, weak](const std::atomic<bool>& cancel, const JobProgress&, QString*) {
                for (const QString& path : paths) {
                    if (cancel.load())
                        return false;
                    const MediaInfo probe = probeMedia(path);
                    // The form is locked inside the posted call, on the GUI thread, so the worker
                    // never touches it or holds its last reference.
                    postFromJob([weak, path, probe] {
                        if (auto form = weak.lock())
                            form->probed(path, probe);
                    });
                }
                return true;
            },
            {}, [prober](bool, const QString&) { prober->deleteLater(); });
    }

    void probed(const QString& path, const MediaInfo& probe)
    {
        // Searched by path because rows may have moved since the probe began; for a file removed
        // meanwhile nothing matches and the answer is dropped.
        for (Item& item : queue)
            if (item.path == path) {
                item.durationMs = probe.durationMs;
                item.info = probe.info.isEmpty() ? QStringLiteral("Unknown format") : probe.info;
            }
        refresh();
    }

    void removeFile()
    {
        const int row = table->currentRow();
        if (row >= 0 && row < int(queue.size())) {
            queue.erase(queue.begin() + row);
            // Removing this very row moves the cells and bars below it up along with their files;
            // refresh alone would trim the table from the end.
            table->removeRow(row);
        }
        refresh();
    }

    void folderToggled(bool checked)
    {
        if (checked) {
            const QString folder = QFileDialog::getExistingDirectory(window, QStringLiteral("Specify Output Folder"),
                                                                     outputFolder, QFileDialog::ShowDirsOnly);
            if (folder.isEmpty()) {
                // Without the blocker, unchecking the box here would emit toggled and enter this
                // method again.
                const QSignalBlocker block(folderBox);
                folderBox->setChecked(false);
            } else {
                // Kept when the box is unchecked later, so the next dialog opens at the same
                // folder.
                outputFolder = folder;
            }
        }
        refresh();
    }

    void beginOrStop()
    {
        if (runner->running()) {
            // Set before the cancel so that finished finds it. The item keeps its Converting
            // status until the worker has really ended.
            stopRequest = true;
            runner->cancelJob();
            return;
        }
        if (queue.empty()) {
            showWarning(QStringLiteral("Click Add Files to add files to convert."), QStringLiteral("Kavren"));
            return;
        }
        stopRequest = false;
        // Finished files keep Done and are not converted again; if nothing is left to queue,
        // startNext only refreshes.
        for (Item& item : queue)
            if (item.status == QLatin1String("Failed") || item.status == QLatin1String("Cancelled")) {
                item.status = QStringLiteral("Queued");
                item.progress = 0;
            }
        startNext();
    }

    void startNext()
    {
        auto next = std::find_if(queue.begin(), queue.end(),
                                 [](const Item& item) { return item.status == QLatin1String("Queued"); });
        if (stopRequest || next == queue.end()) {
            refresh();
            return;
        }
        // The callbacks keep the row number, as the iterator is only good until the queue changes.
        const int row = int(next - queue.begin());
        const QString folder = folderBox->isChecked() ? outputFolder : QString();
        const QString source = next->path;
        const QString output = proResOutputPath(source, folder);
        next->status = QStringLiteral("Converting");
        next->progress = 0;
        // The order of the quality entries matters: LT, Standard and HQ at 0, 1 and 2 become
        // profiles 1, 2 and 3.
        const int profile = quality->currentIndex() + 1;
        // The job gets copies of its settings and touches no widget, since it runs on the worker
        // thread. The other two callbacks run on the GUI thread and may use this, because the
        // runner drops them once it is destroyed.
        runner->run(
            [source, output, profile](const std::atomic<bool>& cancel, const JobProgress& progress, QString* error) {
                return convertToProRes(source, output, profile, cancel, progress, error);
            },
            [this, row](double v) {
                if (row < int(queue.size()))
                    queue[size_t(row)].progress = v;
                refresh();
            },
            [this, row](bool ok, const QString& error) { finished(row, ok, error); });
        // The runner counts as running from here on, so this turns the button into Stop Conversion
        // and locks the others.
        refresh();
    }

    void finished(int row, bool ok, const QString& error)
    {
        if (row < int(queue.size())) {
            Item& item = queue[size_t(row)];
            if (ok) {
                item.status = QStringLiteral("Done");
                item.progress = 1;
            } else {
                // A conversion that succeeds despite a late stop was marked Done above; only an
                // unsuccessful end is labelled here.
                item.status = stopRequest ? QStringLiteral("Cancelled") : QStringLiteral("Failed");
                item.detail = error;
            }
        }
        refresh();
        // A failed file does not hold up the rest. The runner has already cleared its running flag
        // when it calls this, so the next job may start at once.
        if (!stopRequest)
            startNext();
    }
};

Window* buildMediaConverter()
{
    auto* window = new Window(QStringLiteral("Kavren Media Converter"), 840, 500, mainWindow(), true);
    window->setSizeGripEnabled(true);
    window->hideFooter();
    auto form = std::make_shared<MediaConverterForm>();
    MediaConverterForm& f = *form;
    // Must be set before files can be added, as probeLater copies it for its answers.
    f.self = form;
    f.window = window;
    f.runner = new JobRunner;
    f.runner->setParent(window);

    auto* heading = new QLabel(QStringLiteral("Convert Kavren AVI to ProRes MOV"));
    heading->setStyleSheet(QStringLiteral("font-size:15px;font-weight:600;color:#fff;"));
    window->bodyLayout->addWidget(heading);
    f.table = makeTable({QStringLiteral("Filename"), QStringLiteral("Duration"), QStringLiteral("Information"),
                         QStringLiteral("Progress")});
    f.table->setColumnWidth(0, 220);
    f.table->setColumnWidth(1, 80);
    f.table->setColumnWidth(2, 280);
    window->bodyLayout->addWidget(f.table, 1);

    auto* row = new QHBoxLayout;
    f.add = new QPushButton(QStringLiteral("Add Files"));
    f.remove = new QPushButton(QStringLiteral("Remove Files From List"));
    f.folderBox = new QCheckBox(QStringLiteral("Specify Output Folder"));
    f.folderLabel = new QLabel;
    f.folderLabel->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    f.quality = new QComboBox;
    f.quality->addItems({QStringLiteral("LT"), QStringLiteral("Standard"), QStringLiteral("HQ")});
    f.begin = new QPushButton(QStringLiteral("Begin Conversion"));
    f.begin->setMinimumHeight(30);
    row->addWidget(f.add);
    row->addWidget(f.remove);
    row->addWidget(f.folderBox);
    row->addWidget(f.folderLabel);
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("Quality")));
    row->addWidget(f.quality);
    row->addWidget(f.begin);
    window->bodyLayout->addLayout(row);

    // Each connection holds a share of the form, which keeps it alive after this function returns
    // and until the connections go.
    QObject::connect(f.add, &QPushButton::clicked, window, [form] { form->addFiles(); });
    QObject::connect(f.remove, &QPushButton::clicked, window, [form] { form->removeFile(); });
    QObject::connect(f.table, &QTableWidget::itemSelectionChanged, window, [form] { form->refresh(); });
    QObject::connect(f.folderBox, &QCheckBox::toggled, window, [form](bool on) { form->folderToggled(on); });
    QObject::connect(f.begin, &QPushButton::clicked, window, [form] { form->beginOrStop(); });
    // Sets the idle look for the empty queue: a green Begin button and Remove disabled.
    f.refresh();
    return window;
}

}  // namespace

void openMediaConverter()
{
    if (Window* window = raiseOrCreate(gMediaConverter, [] { return buildMediaConverter(); }))
        window->show();
}

// Null when no window is stored or the stored one has been destroyed.
QWidget* mediaConverterWindow() { return gMediaConverter.data(); }

}  // namespace kvn
