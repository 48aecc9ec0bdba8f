/*
 * Sorts each path into preset, media or unsupported and acts on it. Preset suffixes are tested
 * before the media table, so a suffix known to both opens as a preset. Desktop file-open events
 * take the same route through an application-wide event filter. Presets and those events are
 * posted to the event loop with a reference to the engine, which must therefore still exist when
 * they run.
 */
#include "ui/main/file_opening.h"

#include "engine/engine.h"
#include "model/function_call.h"
#include "model/preset_formats.h"
#include "ui/main/preset_commands.h"
#include "ui/windows/message_boxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QTimer>
#include <array>
#include <string_view>
#include <vector>

namespace kvn {

namespace {

struct FileKind {
    const char* type;
    std::vector<std::string_view> suffixes;  // lower case, without the dot
};

// Looked up in this order; animated pictures (gif) play as video.
const std::array<FileKind, 5> kFileKinds{{
    {"Video", {"mp4", "mov", "m4v", "webm", "mkv", "avi", "mpg", "mpeg", "ts", "mts", "m2ts", "wmv", "flv", "mxf", "ogv",
               "3gp", "gif"}},
    {"AudioFile", {"mp3", "wav", "m4a", "aac", "flac", "ogg", "opus", "wma", "aiff", "aif"}},
    {"Image", {"png", "jpg", "jpeg", "bmp", "webp", "tif", "tiff", "tga", "heic"}},
    {"Title", {"gtzip", "gtxml", "xaml", "kavrtitle"}},
    {"PowerPoint", {"ppt", "pptx", "pdf", "key"}},
}};

// Opens the desktop's file-open events from the loop, after the event.
class FileOpenFilter : public QObject {
public:
    FileOpenFilter(Engine& engine, QObject* parent) : QObject(parent), engine_(engine) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FileOpen)
            return QObject::eventFilter(watched, event);
        const QString path = static_cast<QFileOpenEvent*>(event)->file();
        // The path is copied into the lambda because the event no longer exists when the loop runs
        // it.
        if (!path.isEmpty())
            QTimer::singleShot(0, qApp, [this, path] { openFiles(engine_, {path}); });
        // Ends the event here, even with an empty path, so no other object handles it.
        return true;
    }

private:
    Engine& engine_;
};

}  // namespace

std::string inputTypeForFile(const QFileInfo& file)
{
    // Tested before the suffix, so a folder called "day.mp4" is still a folder of photos.
    if (file.isDir())
        return "Photos";
    const std::string suffix = file.suffix().toLower().toStdString();
    for (const FileKind& kind : kFileKinds)
        for (std::string_view known : kind.suffixes)
            if (suffix == known)
                return kind.type;
    return {};
}

bool isPresetFile(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(QStringLiteral(".kavr")) || lower.endsWith(QStringLiteral(".kavrz")))
        return true;
    const QString name = QFileInfo(path).fileName();
    // Compares the end of the whole name, so a registered suffix may itself contain dots. An empty
    // suffix is skipped, as it would match every name that ends in a dot.
    for (const PresetFormat& format : presetFormats())
        if (!format.suffix.isEmpty() && name.endsWith(QLatin1Char('.') + format.suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

int openFiles(Engine& engine, const QStringList& paths)
{
    int opened = 0;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        // Empty and missing paths are passed over without a message and are not counted.
        if (path.isEmpty() || !file.exists())
            continue;
        if (isPresetFile(path)) {
            // From the loop: the preset must not replace the show while the
            // caller (an event handler, start-up) is still running.
            QTimer::singleShot(0, qApp, [&engine, path] { openPresetFileConfirmed(engine.store(), path); });
            // Counts the preset as scheduled; whether it really opens is not known yet.
            ++opened;
            continue;
        }
        const std::string type = inputTypeForFile(file);
        if (type.empty()) {
            showToast(QStringLiteral("Unsupported file: ") + file.fileName(), 2500);
            continue;
        }
        // The function takes type and path in one text, such as "Video|/clips/a.mp4". The absolute
        // path keeps it independent of the working directory.
        const std::string value = type + "|" + QDir::toNativeSeparators(file.absoluteFilePath()).toStdString();
        // A file that cannot be added gets its own warning, and the loop goes on with the rest.
        try {
            engine.execute(makeFunctionCall("AddInput", {}, value));
            ++opened;
        } catch (const std::exception& e) {
            showWarning(QStringLiteral("Unable to add %1: %2").arg(file.fileName(), QString::fromUtf8(e.what())),
                        QStringLiteral("Kavren"));
        }
    }
    return opened;
}

void installFileOpenFilter(Engine& engine)
{
    // The application owns the filter, so it must exist before this call. Each call would install
    // another filter.
    qApp->installEventFilter(new FileOpenFilter(engine, qApp));
}

}  // namespace kvn
