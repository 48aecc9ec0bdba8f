// The Video Tools window: index, picture sequence or repair of one file on
// the window's job runner.
#include "ui/tools/job_runner.h"
#include "ui/kit/save_dialog.h"
#include "ui/tools/media_jobs.h"
#include "ui/tools/media_tool_paths.h"
#include "ui/tools/tool_helpers.h"
#include "ui/tools/tool_windows.h"

#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kvn {

namespace {

// The texts are UTF-8. The filter is in the file dialog's format, and chooseSource() appends
// ";;All Files (*)" to it, so a row must not end with a separator.
struct VideoTaskRow {
    const char* name;
    const char* description;
    const char* filter;
};

// In the task box's order (VideoTask).
const VideoTaskRow kVideoTasks[] = {
    {"Index MOV and MP4 Recordings", "Index MOV and MP4 Source File in a format suitable for editing.",
     "MOV / MP4 (*.mov *.mp4 *.m4v)"},
    {"Create Image Sequence",
     "Create a PNG Image Sequence from the Source File. A numbered image is created for every frame.",
     "Video Files (*.mp4 *.mov *.avi *.mkv *.mxf *.ts *.webm *.m4v *.mpg *.wmv)"},
    {"Repair Kavren AVI",
     "Repair an Kavren AVI recording that was not closed correctly (for example after a power failure).",
     "AVI (*.avi)"},
};

const char kGreyText[] = "color:#AEB4BA;";

// Becomes null by itself when the window is destroyed, so it does not dangle after a close that
// deletes the window.
QPointer<Window> gVideoTools;

// The window's widgets and what its signals do with them. The pointers own nothing, and update()
// uses them without a check, so buildVideoTools() must fill them all before its first call.
struct VideoToolsForm {
    Window* window = nullptr;
    JobRunner* runner = nullptr;
    QComboBox* task = nullptr;
    QLabel* description = nullptr;
    QLineEdit* source = nullptr;
    QPushButton* sourceBrowse = nullptr;
    QLineEdit* output = nullptr;
    QPushButton* outputBrowse = nullptr;
    QLabel* hint = nullptr;
    QProgressBar* bar = nullptr;
    QLabel* status = nullptr;
    QPushButton* showFolder = nullptr;
    QPushButton* convert = nullptr;

    // The box's index is used directly as the enum value and as the row of kVideoTasks, so the
    // three orders must change together.
    VideoTask currentTask() const { return VideoTask(task->currentIndex()); }

    // Brings the whole form in line with the task, the output name and the runner's state. It sets
    // no text in the output field, so the field's textChanged signal can call it without a loop.
    void update()
    {
        description->setText(QString::fromUtf8(kVideoTasks[task->currentIndex()].description));
        hint->setVisible(currentTask() == VideoTask::Sequence);
        // The hint shows the real name of the first picture: a pattern of shot_%05d.png is shown
        // as shot_00001.png. With no output yet, a made-up name stands in.
        const QString example = output->text().isEmpty()
                                    ? QStringLiteral("name_00001.png")
                                    : QFileInfo(picturePattern(output->text()))
                                          .fileName()
                                          .replace(QStringLiteral("%05d"), QStringLiteral("00001"));
        hint->setText(QStringLiteral("Images are numbered: ") + example + QStringLiteral(", …"));
        const bool idle = !runner->running();
        convert->setText(idle ? QStringLiteral("Convert") : QStringLiteral("Cancel"));
        convert->setStyleSheet(idle ? QStringLiteral("QPushButton{background:#0B7A0B;color:#fff;border:1px solid #1D9A1D;}")
                                    : QString());
        // The inputs are locked while a job runs; the convert button is left out because it is
        // then the way to cancel.
        for (QWidget* w : std::initializer_list<QWidget*>{task, source, sourceBrowse, output, outputBrowse})
            w->setEnabled(idle);
    }

    void taskChanged()
    {
        // A new task proposes a new output name from the same source, replacing whatever the field
        // held. Without a source there is nothing to derive it from, and the field is left alone.
        if (!source->text().isEmpty())
            output->setText(videoToolsOutputPath(source->text(), currentTask()));
        status->clear();
        bar->hide();
        showFolder->hide();
        update();
    }

    void chooseSource()
    {
        const QString path = QFileDialog::getOpenFileName(
            window, QStringLiteral("Source File"), QString(),
            QString::fromUtf8(kVideoTasks[task->currentIndex()].filter) + QStringLiteral(";;All Files (*)"));
        // An empty path means the dialog was cancelled; source, output and status then stay as
        // they were.
        if (path.isEmpty())
            return;
        source->setText(path);
        output->setText(videoToolsOutputPath(path, currentTask()));
        status->clear();
        showFolder->hide();
        update();
    }

    void chooseOutput()
    {
        const QString path = askSaveFileName(window, QStringLiteral("Output File"), output->text());
        if (path.isEmpty())
            return;
        output->setText(path);
        update();
    }

    void convertOrCancel()
    {
        // One button does both: during a job a click only asks for the cancel, and the form
        // changes later, when finished() is called.
        if (runner->running()) {
            runner->cancelJob();
            return;
        }
        // Spaces around a typed path are cut off before the checks, so a field with only spaces
        // counts as empty.
        const QString src = source->text().trimmed();
        const QString out = output->text().trimmed();
        if (src.isEmpty() || out.isEmpty()) {
            showWarning(QStringLiteral("Please select a Source File and an Output File."), QStringLiteral("Kavren"));
            return;
        }
        // The job reads the source while it writes the output, so the two must not be one file.
        if (sameMediaFile(src, out)) {
            showWarning(QStringLiteral("The Output File must be different from the Source File."),
                        QStringLiteral("Kavren"));
            return;
        }
        // The description comes from the worker: a probe reads the file.
        status->setStyleSheet(QString::fromUtf8(kGreyText));  // a failure before was red
        status->setText(QStringLiteral("Converting…"));
        bar->setValue(0);
        bar->show();
        showFolder->hide();
        const QString pattern = picturePattern(out);
        const VideoTask which = currentTask();
        // Only the picture sequence writes to a numbered pattern; the other two tasks write the
        // one file named in the field.
        const QString target = which == VideoTask::Sequence ? pattern : out;
        recordJobProgress(0, true);
        const QPointer<QLabel> statusLabel(status);
        // The worker gets copies of the paths and the task, so it reads no widget while it runs.
        // The two callbacks after it use the form: one for progress, one for the result.
        runner->run(
            [src, target, which, statusLabel](const std::atomic<bool>& cancel, const JobProgress& progress,
                                              QString* error) {
                const QString info = probeMedia(src).info;
                if (!info.isEmpty())
                    postFromJob([statusLabel, info] {
                        // The label may be gone by now, or may already show the result of a short
                        // job; the text is replaced only while it still says that the job is
                        // converting.
                        if (statusLabel && statusLabel->text() == QLatin1String("Converting…"))
                            statusLabel->setText(QStringLiteral("Converting (%1)…").arg(info));
                    });
                // Each progress value is recorded as well as passed on to the bar. Capturing
                // progress by reference is enough because the wrapper is used for the call made
                // inside this function.
                const JobProgress probed = [&progress](double v) {
                    recordJobProgress(v, false);
                    progress(v);
                };
                if (which == VideoTask::Sequence)
                    return exportImageSequence(src, target, cancel, probed, error);
                // Indexing and repair share one function; the flag is true for repair only.
                return remuxMedia(src, target, which == VideoTask::Repair, cancel, probed, error);
            },
            [this](double v) { bar->setValue(int(v * 1000)); },
            [this, target](bool ok, const QString& error) { finished(ok, error, target); });
        // Called after the start, so that update() sees the runner's new state and can lock the
        // fields and turn the button into Cancel.
        update();
    }

    void finished(bool ok, const QString& error, const QString& target)
    {
        if (ok) {
            // Set to the end by hand, because the last progress value need not have been exactly
            // 1.
            bar->setValue(1000);
            status->setText(QStringLiteral("Completed: ") + target);
            showFolder->show();
        } else {
            status->setStyleSheet(QStringLiteral("color:#FF6B6B;"));
            // A cancel arrives as a failure with exactly the text "Cancelled" and is shown without
            // the "Failed: " prefix. The red colour stays until the next start sets grey again.
            status->setText(error == QLatin1String("Cancelled") ? error : QStringLiteral("Failed: ") + error);
        }
        update();
    }
};

Window* buildVideoTools()
{
    auto* window = new Window(QStringLiteral("Kavren Video Tools"), 620, 0, mainWindow(), true);
    window->setSizeGripEnabled(true);
    // The handlers below capture this shared pointer by value, which keeps the form alive after
    // this function returns. The reference f is only for building and must not be captured.
    auto form = std::make_shared<VideoToolsForm>();
    VideoToolsForm& f = *form;
    f.window = window;
    f.runner = new JobRunner;
    // As a child of the window the runner is deleted with it.
    f.runner->setParent(window);

    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 90);
    f.task = new QComboBox;
    // The first item added selects index 0. No handler is connected yet, so taskChanged() does not
    // run on a half-built form.
    for (const VideoTaskRow& row : kVideoTasks)
        f.task->addItem(QString::fromUtf8(row.name));
    f.description = new QLabel(QString::fromUtf8(kVideoTasks[0].description));
    f.description->setWordWrap(true);
    f.description->setStyleSheet(QString::fromUtf8(kGreyText));
    f.description->setMinimumHeight(30);
    f.source = new QLineEdit;
    f.source->setObjectName(QStringLiteral("source"));
    f.sourceBrowse = new QPushButton(QStringLiteral("Browse"));
    f.output = new QLineEdit;
    f.output->setObjectName(QStringLiteral("output"));
    f.outputBrowse = new QPushButton(QStringLiteral("Browse"));
    f.hint = new QLabel;
    f.hint->setStyleSheet(QString::fromUtf8(kGreyText));
    grid->addWidget(new QLabel(QStringLiteral("Task")), 0, 0);
    grid->addWidget(f.task, 0, 1, 1, 2);
    grid->addWidget(f.description, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Source File")), 2, 0);
    grid->addWidget(f.source, 2, 1);
    grid->addWidget(f.sourceBrowse, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Output File")), 3, 0);
    grid->addWidget(f.output, 3, 1);
    grid->addWidget(f.outputBrowse, 3, 2);
    grid->addWidget(f.hint, 4, 1, 1, 2);
    window->bodyLayout->addLayout(grid);

    f.bar = new QProgressBar;
    f.bar->setObjectName(QStringLiteral("progress"));
    // Progress comes as a fraction and is multiplied by 1000 for the bar: 0.375 becomes 375.
    f.bar->setRange(0, 1000);
    f.bar->hide();
    f.status = new QLabel;
    f.status->setObjectName(QStringLiteral("status"));
    f.status->setStyleSheet(QString::fromUtf8(kGreyText));
    f.status->setWordWrap(true);
    window->bodyLayout->addWidget(f.bar);
    window->bodyLayout->addWidget(f.status);

    f.showFolder = window->addButton(QStringLiteral("Show in Folder"), false, true);
    f.showFolder->hide();
    f.convert = window->addButton(QStringLiteral("Convert"), false, false);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);

    // The form lives as long as the window's connections; the runner, a child
    // of the window, goes before it and silences the job.
    QObject::connect(f.task, &QComboBox::currentIndexChanged, window, [form] { form->taskChanged(); });
    QObject::connect(f.sourceBrowse, &QPushButton::clicked, window, [form] { form->chooseSource(); });
    QObject::connect(f.outputBrowse, &QPushButton::clicked, window, [form] { form->chooseOutput(); });
    // Keeps the numbering example in step with typing, and also with names set by the code.
    QObject::connect(f.output, &QLineEdit::textChanged, window, [form] { form->update(); });
    QObject::connect(f.convert, &QPushButton::clicked, window, [form] { form->convertOrCancel(); });
    QObject::connect(f.showFolder, &QPushButton::clicked, window, [form] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(form->output->text()).path()));
    });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    // Sets the hint, the button's colour and the enabled fields for the first time, since no
    // signal has fired since the handlers were connected.
    f.update();
    return window;
}

}  // namespace

void openVideoTools()
{
    if (Window* window = raiseOrCreate(gVideoTools, [] { return buildVideoTools(); }))
        window->show();
}

// Null before the window is first opened and after it is destroyed, so callers must check.
QWidget* videoToolsWindow() { return gVideoTools.data(); }

}  // namespace kvn
