/*
 * Returns the picture paths of an input: its own file list if that has entries, otherwise the
 * pictures directly inside its folder, otherwise nothing.
 */
#include "model/input_state.h"
#include "ui/slideshow/slideshow_window.h"

#include <QDir>

namespace kvn {

QStringList photoFiles(const InputState& input)
{
    QStringList files;
    if (input.source.files && !input.source.files->empty()) {
        for (const std::string& file : *input.source.files)
            files << QString::fromStdString(file);
        return files;
    }
    if (!input.source.path)
        return files;
    // A folder that does not exist lists no entries, so the result is then empty, without an
    // error.
    const QDir folder(QString::fromStdString(*input.source.path));
    const QStringList patterns{"*.jpg", "*.jpeg", "*.png", "*.bmp", "*.gif", "*.webp", "*.tif", "*.tiff", "*.tga"};
    // Case-blind patterns, names sorted with letter case significant.
    const QFileInfoList found = folder.entryInfoList(
        patterns, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : found)
        files << file.absoluteFilePath();
    return files;
}

}  // namespace kvn
