#include "ui/kit/file_dialog_folders.h"

#include "ui/kit/layout_store.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace kvn {

namespace {

const QString kLastFolder = QStringLiteral("fileDialogs/lastFolder");
const QString kLastChosen = QStringLiteral("fileDialogs/lastChosen");
const char kWatched[] = "kvnFolderWatched";

QString clean(const QString& folder) { return folder.isEmpty() ? folder : QDir::cleanPath(QDir(folder).absolutePath()); }

// The kernel's own trees (/proc, /sys, /dev): a dialog listing them reads
// files that never end, so no dialog is sent there unasked.
bool kernelTree(const QString& folder)
{
    for (const QString& root : {QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev")})
        if (folder == root || folder.startsWith(root + QLatin1Char('/')))
            return true;
    return false;
}

// What the last dialog chose, kept until the next dialog starts: a save
// can still fail, so its folder counts once the file is there.
void rememberChoice(const QFileDialog* dialog, const QStringList& chosen)
{
    if (chosen.isEmpty())
        return;
    const QFileInfo first(chosen.first());
    const bool folders = dialog->fileMode() == QFileDialog::Directory;
    layoutSettings().setValue(kLastChosen, clean(first.absoluteFilePath()) + (folders ? QStringLiteral("/") : QString()));
}

// The last folder a dialog was used in: that of the last choice that came
// to be, else the one before.
QString lastFolder()
{
    QSettings& settings = layoutSettings();
    const QString chosen = settings.value(kLastChosen).toString();
    if (!chosen.isEmpty()) {
        settings.remove(kLastChosen);
        const bool folder = chosen.endsWith(QLatin1Char('/'));
        const QFileInfo info(folder ? chosen.chopped(1) : chosen);
        const QString where = clean(folder ? info.absoluteFilePath() : info.absolutePath());
        if (info.exists() && !kernelTree(where))
            settings.setValue(kLastFolder, where);
    }
    return settings.value(kLastFolder).toString();
}

// The folder the last dialog ended in: Qt opens the next one there when
// its caller names no folder.
QString& lastShown()
{
    static QString folder;
    return folder;
}

void startWhereItShould(QFileDialog* dialog)
{
    const QString shown = clean(dialog->directory().absolutePath());
    const QString start = fileDialogStart(shown, {clean(QDir::currentPath()), lastShown()}, lastFolder(),
                                          clean(QDir::homePath()));
    if (start == shown)
        return;
    // A bare name the caller proposed stays chosen in the new folder.
    QStringList names;
    for (const QString& file : dialog->selectedFiles()) {
        const QFileInfo info(file);
        if (clean(info.absolutePath()) == shown && clean(info.absoluteFilePath()) != shown)
            names << info.fileName();
    }
    dialog->setDirectory(start);
    for (const QString& name : names)
        dialog->selectFile(name);
}

class FileDialogFolders : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (!dialog || dialog->property(kWatched).toBool())
            return false;
        dialog->setProperty(kWatched, true);
        startWhereItShould(dialog);
        connect(dialog, &QFileDialog::filesSelected, dialog,
                [dialog](const QStringList& chosen) { rememberChoice(dialog, chosen); });
        // A folder the operator went to is a folder used.
        connect(dialog, &QFileDialog::directoryEntered, dialog, [](const QString& folder) {
            if (const QString where = clean(folder); QFileInfo(where).isDir() && !kernelTree(where))
                layoutSettings().setValue(kLastFolder, where);
        });
        connect(dialog, &QDialog::finished, dialog,
                [dialog] { lastShown() = clean(dialog->directory().absolutePath()); });
        return false;
    }
};

}  // namespace

QString fileDialogStart(const QString& shown, const QStringList& unnamed, const QString& lastUsed,
                        const QString& home)
{
    if (!unnamed.contains(shown))
        return shown;  // the caller's folder
    if (!lastUsed.isEmpty() && !kernelTree(lastUsed) && QFileInfo(lastUsed).isDir())
        return lastUsed;
    return home.isEmpty() ? shown : home;
}

void installFileDialogFolders(QApplication& application)
{
    application.installEventFilter(new FileDialogFolders(&application));
}

}  // namespace kvn
