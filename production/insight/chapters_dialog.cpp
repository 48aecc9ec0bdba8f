// The YouTube Chapters dialog: the chapter list of a report range, kept
// current once a second, with Copy and Save. One modeless dialog. GUI thread.
#include "model/store.h"
#include "production/insight/asrun_log.h"
#include "production/insight/insight.h"
#include "production/insight/range_box.h"
#include "ui/kit/save_dialog.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kvn::insight {

namespace {

// Becomes null by itself when the dialog is destroyed, so a later call builds a new one.
QPointer<Window> openDialog;

// Shared by the dialog's handlers through a shared_ptr. The widgets belong to the dialog, and the
// log must outlive it.
struct ChapterParts {
    asrun::Log* log = nullptr;
    Window* window = nullptr;
    QComboBox* range = nullptr;
    QCheckBox* program = nullptr;
    QPlainTextEdit* text = nullptr;
    QLabel* summary = nullptr;
};

// Works out the text and the summary line from the range box and the check box. It runs every
// second as well as on each change, so a range that is still growing stays current.
void rebuildChapters(ChapterParts& parts)
{
    const asrun::Log& log = *parts.log;
    const asrun::RangeKind asked = rangeOf(parts.range);
    asrun::RangeKind used = asked;
    const asrun::Log::Span span = log.exportRange(asked, &used);
    const QString text = QString::fromStdString(log.exportChapters(asked, parts.program->isChecked()));
    // Replacing the text resets the selection and the scroll position, so it is done only when the
    // chapters have really changed.
    if (text != parts.text->toPlainText())
        parts.text->setPlainText(text);
    // Counts line ends, one for each chapter line: a text with three newlines is reported as 3
    // chapters.
    const int count = int(text.count(QLatin1Char('\n')));
    // Shown when exportRange fell back to another range than the one asked for.
    const QString note = used == asked ? QString()
                                       : QStringLiteral(" — no %1 yet, using the session")
                                             .arg(asked == asrun::RangeKind::LastRecording ? QStringLiteral("recording")
                                                                                           : QStringLiteral("stream"));
    // The single arguments fill %1 and %2, the group of five fills %3 to %7 in one pass, and the
    // chapter gap, rounded to whole seconds, is left for %8. Keep that order when changing the
    // text.
    parts.summary->setText(
        QStringLiteral(
            "%1 chapter%2 · %3 %4 – %5 (%6)%7\nPaste into the video description: the first chapter starts at "
            "00:00, chapters are at least %8 s long; YouTube needs three or more.")
            .arg(count)
            .arg(count == 1 ? QString() : QStringLiteral("s"))
            .arg(QString::fromStdString(asrun::rangeName(int(used))), localClock(span.from), localClock(span.to),
                 durationText(span.to - span.from), note)
            .arg(log.options().chapterGap, 0, 'f', 0));
}

void saveChapters(ChapterParts& parts)
{
    Store* store = parts.log->env().store;
    if (!store)
        return;
    const QString path = askSaveFileName(
        parts.window, QStringLiteral("Save YouTube Chapters"),
        QString::fromStdString(asrun::defaultExportPath(*store, "Chapters", "txt")), QStringLiteral("Text (*.txt)"));
    if (path.isEmpty())
        return;
    // Saves what the text box shows, encoded as UTF-8, so the file matches the preview. A failed
    // write throws and ends as a warning box.
    try {
        const std::string written =
            asrun::writeExportFile(path.toStdString(), parts.text->toPlainText().toUtf8().toStdString());
        showToast(QStringLiteral("Saved ") + QString::fromStdString(written), 3500);
    } catch (const std::exception& error) {
        showWarning(QString::fromUtf8(error.what()), QStringLiteral("Kavren"));
    }
}

}  // namespace

// The range only sets the starting choice of a new dialog. If one is already open it is raised and
// keeps the range picked in it.
void openYoutubeChapters(asrun::Log& log, asrun::RangeKind range)
{
    if (openDialog) {
        openDialog->raise();
        openDialog->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("YouTube Chapters"), 560, 520, mainWindow(), true);
    openDialog = window;
    window->setSizeGripEnabled(true);
    auto parts = std::make_shared<ChapterParts>();
    parts->log = &log;
    parts->window = window;

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);
    top->addWidget(new QLabel(QStringLiteral("Range"), window->body));
    parts->range = makeRangeBox(window->body, range);
    top->addWidget(parts->range);
    top->addSpacing(10);
    parts->program = new QCheckBox(QStringLiteral("Include program changes"), window->body);
    // Set before toggled is connected, so opening the dialog does not write the options.
    parts->program->setChecked(log.options().chaptersProgram);
    top->addWidget(parts->program);
    top->addStretch(1);
    window->bodyLayout->addLayout(top);

    parts->text = new QPlainTextEdit(window->body);
    parts->text->setReadOnly(true);
    QFont font(QStringLiteral("Menlo"));
    font.setStyleHint(QFont::Monospace);
    // QFontInfo describes the font that was really found. Where Menlo is missing and the
    // substitute is not fixed pitch, the system's fixed font is taken; the pixel size is set
    // afterwards because this assignment replaces the whole font.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    parts->text->setFont(font);
    window->bodyLayout->addWidget(parts->text, 1);
    parts->summary = new QLabel(window->body);
    parts->summary->setWordWrap(true);
    parts->summary->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    window->bodyLayout->addWidget(parts->summary);

    QPushButton* copy = window->addButton(QStringLiteral("Copy"), false, false);
    QPushButton* save = window->addButton(QStringLiteral("Save..."), false, false);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);

    QObject::connect(parts->range, &QComboBox::activated, window, [parts] { rebuildChapters(*parts); });
    // Stores the choice in the same option that the Options menu of the log window switches.
    // Without a store the choice is not kept, but the list is still rebuilt from the check box.
    QObject::connect(parts->program, &QCheckBox::toggled, window, [parts](bool on) {
        if (Store* store = parts->log->env().store) {
            asrun::Options options = asrun::readOptions(*store);
            options.chaptersProgram = on;
            asrun::saveOptions(*store, options);
        }
        rebuildChapters(*parts);
    });
    QObject::connect(copy, &QPushButton::clicked, window, [parts] {
        QApplication::clipboard()->setText(parts->text->toPlainText());
        showToast(QStringLiteral("Chapters copied to the clipboard"), 2500);
    });
    QObject::connect(save, &QPushButton::clicked, window, [parts] { saveChapters(*parts); });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    // Owned by the dialog, so the rebuilding ends when the dialog is destroyed.
    auto* timer = new QTimer(window);
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, window, [parts] { rebuildChapters(*parts); });
    timer->start();
    rebuildChapters(*parts);
    window->show();
}

}  // namespace kvn::insight
