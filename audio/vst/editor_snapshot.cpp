/*
 * Grabs the screen area under a window and writes it below one folder. snapshotPath first settles
 * the target from the path text alone, then the file is written through a held folder. An unusable
 * path skips the grab, yet success and failure alike end in one result line with the geometry.
 */
#include "audio/vst/editor_snapshot.h"

#include "platform/held_folder.h"

#include "model/folders.h"

#include <QDir>
#include <QIODevice>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace kvn::vst {

std::string snapshotPath(const std::string& folder, const std::string& requested)
{
    const QString base = QDir::cleanPath(QString::fromStdString(folder));
    const QString text = QString::fromStdString(requested);
    if (text.isEmpty() || text.contains(QChar(0)))
        return {};
    const QString path = QDir::cleanPath(QDir::isAbsolutePath(text) ? text : base + QLatin1Char('/') + text);
    // Cleaning has already resolved "..": with folder "/d/vst", "../x.png" becomes "/d/x.png" and
    // is refused. The added slash also keeps out "/d/vst2/x.png".
    if (!path.startsWith(base + QLatin1Char('/')))
        return {};
    return path.toStdString();
}

QString editorSnapshotFolder() { return dataFolder() + QStringLiteral("/vst"); }

std::string snapshotEditor(QWidget& window, const std::string& requested)
{
    const std::string path = snapshotPath(editorSnapshotFolder().toStdString(), requested);
    const QRect frame = window.frameGeometry();
    bool saved = false;
    // Its folders made beneath the nearest one there, never through a link.
    const HeldFile file = path.empty() ? HeldFile{} : withFoldersMade(holdNow(QString::fromStdString(path)));
    if (file.folder) {
        QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        const QPixmap picture =
            screen ? screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()) : QPixmap();
        const QByteArray format = QFileInfo(file.name).suffix().toUpper().toLatin1();
        // A null picture stops here, before anything is written. The suffix picks the format:
        // "shot.jpg" gives "JPG", no suffix gives PNG.
        saved = !picture.isNull() && saveThrough(*file.folder, file.name, 0666, [&](QIODevice& device) {
            return picture.save(&device, format.isEmpty() ? "PNG" : format.constData());
        });
    }
    // A refused path has no resolved form, so the caller's own text is shown.
    const std::string shown = path.empty() ? requested : path;
    return std::string("editor snapshot ") + (saved ? "ok " : "failed ") + shown + " geometry " +
           std::to_string(frame.x()) + "," + std::to_string(frame.y()) + "," + std::to_string(frame.width()) + "," +
           std::to_string(frame.height());
}

}  // namespace kvn::vst
