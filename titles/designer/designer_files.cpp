// The Title Designer's file commands: open, save, Save As, the unsaved
// changes question, the File menu with its recent titles, Add as Input and
// the layer clipboard.
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/store.h"
#include "titles/designer/design_canvas.h"
#include "titles/designer/title_clipboard.h"
#include "titles/designer/title_designer.h"
#include "titles/designer/title_document.h"
#include "titles/designer/title_file_io.h"
#include "titles/title_files.h"
#include "titles/title_services.h"
#include "ui/kit/save_dialog.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

const char* const kSuffix = ".kavrtitle";
const char* const kFilter = "Kavren Title (*.kavrtitle)";
constexpr int kToastMs = 2500;

// Gives two spellings of one path, relative or with "..", the same text so that openLast can
// compare them. The file need not exist.
QString absoluteOf(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

// Neither asks about unsaved changes nor redraws: callers run maybeSave before it and fullRefresh
// after a true result. The document is replaced only once the file has been read, so a failed open
// leaves the current title as it was.
bool TitleDesigner::open(const QString& file)
{
    std::optional<Json> read = titles::readDesignerTitle(file);
    if (!read) {
        showWarning(QStringLiteral("Unable to open title: not an Kavren title file"), QStringLiteral("Kavren"));
        return false;
    }
    doc = std::move(*read);
    path = file;
    modified = false;
    selected = layers().empty() ? -1 : 0;
    canvas->baseDir = QFileInfo(file).absolutePath();
    titles::addRecentTitle(engine_.store(), file);
    return true;
}

// Returns the id the title was installed under, or an empty string when the file could not be
// written. maybeSave and addAsInput take an empty id to mean that nothing was saved. The path and
// the modified flag change only after the write, so after a failure the title still counts as
// unsaved.
std::string TitleDesigner::save(const QString& file)
{
    if (!titles::writeTitleFile(doc, file)) {
        showWarning(QStringLiteral("Unable to save title: cannot write ") + file, QStringLiteral("Kavren"));
        return {};
    }
    // The format key is set on a copy, so neither the open document nor savedDoc gains a key that
    // the user did not edit.
    Json copy = doc;
    copy["format"] = "Kavren-title";
    const std::string id = titles::installCustom(copy, file);
    syncTitleInputsWithTemplate(engine_.store(), id);
    path = file;
    modified = false;
    savedDoc = doc;
    titles::addRecentTitle(engine_.store(), file);
    canvas->baseDir = QFileInfo(file).absolutePath();
    syncWindow();
    showToast(QStringLiteral("Title saved"), kToastMs);
    return id;
}

std::string TitleDesigner::saveAs()
{
    const QString folder = titles::storageDir();
    QDir().mkpath(folder);
    // The dialog adds the suffix to a name without one, so its replace
    // question is about the file that will be written.
    QString chosen = askSaveFileName(this, QStringLiteral("Save As"), titles::proposedTitlePath(doc, path, folder),
                                     QString::fromLatin1(kFilter));
    if (chosen.isEmpty())
        return {};
    // A title file always ends so, whatever dot the name holds.
    if (!chosen.endsWith(QLatin1String(kSuffix), Qt::CaseInsensitive)) {
        // A name like "score.v2" becomes "score.v2.kavrtitle" here, and that file may exist
        // although the chosen name does not. Answering no leaves without writing.
        chosen += QLatin1String(kSuffix);
        // The dialog asked about the name without the suffix.
        if (QFileInfo::exists(chosen) &&
            !confirmQuestion(
                QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(chosen).fileName()),
                QStringLiteral("Save As")))
            return {};
    }
    return save(chosen);
}

std::string TitleDesigner::saveCurrent()
{
    return path.isEmpty() ? saveAs() : save(path);
}

// True means the caller may now discard the document, because it was unchanged, was saved, or the
// user gave it up.
bool TitleDesigner::maybeSave()
{
    if (!modified)
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Title Designer"),
                    QStringLiteral("Do you want to save changes to %1?")
                        .arg(QString::fromStdString(titles::stringOr(doc, "name", "Untitled"))),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    switch (box.exec()) {
        case QMessageBox::Yes:
            // A cancelled Save As or a failed write returns an empty id, which stops the caller
            // and keeps the changes.
            return !saveCurrent().empty();
        case QMessageBox::No:
            return true;
        // Closing the box with Esc counts as Cancel and lands here too.
        default:
            return false;
    }
}

void TitleDesigner::newTitle()
{
    if (!maybeSave())
        return;
    doc = titles::emptyTitleDocument();
    // With an empty path the next Save goes to Save As instead of overwriting the previous title's
    // file.
    path.clear();
    modified = false;
    selected = -1;
    canvas->baseDir.clear();
    fullRefresh();
}

void TitleDesigner::openDialog()
{
    if (!maybeSave())
        return;
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), titles::storageDir(),
                                                      QStringLiteral("Kavren Title (*.kavrtitle);;All files (*)"));
    if (!file.isEmpty() && open(file))
        fullRefresh();
}

void TitleDesigner::openRecent(const QString& file)
{
    if (maybeSave() && open(file))
        fullRefresh();
}

void TitleDesigner::openLast()
{
    QString next;
    // Takes the first listed title that is not the open one. With A open and the list A, B this
    // picks B; with no file open it picks A.
    for (const QString& entry : titles::recentTitles(engine_.store()))
        if (path.isEmpty() || absoluteOf(entry) != absoluteOf(path)) {
            next = entry;
            break;
        }
    if (next.isEmpty()) {
        showToast(path.isEmpty()
                      ? QStringLiteral(
                            "No last title yet: titles opened or saved here are listed in File \u25B8 Recent Titles")
                      : QStringLiteral("No other recent title"),
                  kToastMs);
        return;
    }
    openRecent(next);
}

void TitleDesigner::fileMenu(QWidget* anchor)
{
    QMenu menu(this);
    // The keys are shown as text only and work through kCtrlKeys. A null pointer leaves the key
    // column empty.
    auto entry = [&](const QString& label, const char* keys, std::function<void()> run) {
        menu.addAction(keys ? label + QLatin1Char('\t') + nativeKeyText(keys) : label, this, std::move(run));
    };
    entry(QStringLiteral("New"), "Ctrl+N", [this] { newTitle(); });
    entry(QStringLiteral("Open..."), "Ctrl+O", [this] { openDialog(); });
    entry(QStringLiteral("Save"), "Ctrl+S", [this] { saveCurrent(); });
    entry(QStringLiteral("Save As..."), "Ctrl+Shift+S", [this] { saveAs(); });
    menu.addSeparator();
    entry(QStringLiteral("Open Last"), "Ctrl+Shift+O", [this] { openLast(); });
    QMenu* recent = menu.addMenu(QStringLiteral("Recent Titles"));
    const QStringList files = titles::recentTitles(engine_.store());
    for (const QString& file : files) {
        const QFileInfo info(file);
        // The folder is part of the label so that titles with the same file name can be told
        // apart. The path is captured by value, as the list is a local of this function.
        QAction* action = recent->addAction(
            info.completeBaseName() + QStringLiteral("   ") + QDir::toNativeSeparators(info.absolutePath()), this,
            [this, file] { openRecent(file); });
        action->setCheckable(true);
        action->setChecked(!path.isEmpty() && titles::sameTitlePath(file, path));
    }
    if (files.isEmpty()) {
        recent->addAction(QStringLiteral("No recent titles"))->setEnabled(false);
    } else {
        recent->addSeparator();
        recent->addAction(QStringLiteral("Clear"), this, [this] { titles::setRecentTitles(engine_.store(), {}); });
    }
    menu.addSeparator();
    entry(QStringLiteral("Open Titles Folder"), nullptr, [] {
        // The folder is created first, since it may not exist before the first save.
        QDir().mkpath(titles::storageDir());
        QDesktopServices::openUrl(QUrl::fromLocalFile(titles::storageDir()));
    });
    menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// Saves even when nothing has changed, because the input's source path is the id that saving
// returns. If the save is cancelled or fails, no input is added.
void TitleDesigner::addAsInput()
{
    const std::string id = saveCurrent();
    if (id.empty())
        return;
    InputSource source;
    source.path = id;
    const InputState& input = engine_.inputList().addInput("Title", source, titles::stringOr(doc, "name", "Title"), {});
    showToast(QStringLiteral("Added Input %1 %2").arg(input.number).arg(QString::fromStdString(input.title)), kToastMs);
}

void TitleDesigner::copyLayer(bool cut)
{
    if (!hasSelection())
        return;
    // The clipboard is filled before the cut, while the selected index still points at the layer,
    // and it takes ownership of the data.
    QApplication::clipboard()->setMimeData(titles::layerClipboardData(layers()[selected], canvas->baseDir));
    if (cut)
        deleteLayer(selected);
}

void TitleDesigner::pasteLayers()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    // Read before settle, so a clipboard without usable layers leaves the document and its open
    // edit step alone.
    std::vector<Json> pasted = titles::layersFromClipboard(data, doc);
    if (pasted.empty())
        return;
    settle();
    // Pastes in front of the selected layer, or at the end when none is selected. With 4 layers
    // and index 1 selected they go in at 2; without a selection, at 4.
    const int at = hasSelection() ? selected + 1 : int(layers().size());
    selected = titles::insertPastedLayers(doc, std::move(pasted), at);
    afterEdit(true);
    buildProps();
    settle();
}

}  // namespace kvn
