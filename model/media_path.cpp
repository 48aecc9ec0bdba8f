#include "model/media_path.h"

#include "model/input_address.h"
#include "model/input_kinds.h"
#include "model/input_state.h"

#include <QDir>
#include <QFileInfo>

namespace kvn {

std::string anchoredMediaPath(const std::string& path, const QString& folder)
{
    const QString text = QString::fromStdString(path);
    // What the address reader refuses stays as written, for the step that reads it to refuse.
    if (readInputAddress(path).refused())
        return path;
    const bool driveLetter = text.size() > 1 && text[1] == u':';
    if (text.isEmpty() || driveLetter || text.contains(QStringLiteral("://")) || !QDir::isRelativePath(text))
        return path;
    // A bare name with neither a folder nor an extension names no file but
    // one of the program's own (a title template such as "classic-Blue").
    if (!text.contains(u'/') && !text.contains(u'\\') && QFileInfo(text).suffix().isEmpty())
        return path;
    return QDir::cleanPath(folder + u'/' + text).toStdString();
}

void anchorInputPaths(InputState& input, const QString& folder)
{
    if (input.source.path && inputKind(input.type).addInputText == AddInputText::Path)
        *input.source.path = anchoredMediaPath(*input.source.path, folder);
    if (input.list)
        for (ListItem& item : input.list->items.edit())
            item.path = anchoredMediaPath(item.path, folder);
}

std::string titlePicturePath(const InputState& input, std::string_view picture)
{
    const QString text = QString::fromUtf8(picture.data(), qsizetype(picture.size()));
    const QString title = input.source.path ? QString::fromStdString(*input.source.path) : QString();
    if (text.isEmpty() || !QDir::isRelativePath(text) || !QDir::isAbsolutePath(title))
        return text.toStdString();
    return QDir(QFileInfo(title).absolutePath()).filePath(text).toStdString();
}

std::vector<QString> localFilesOf(std::string_view pathOrAddress)
{
    return readInputAddress(pathOrAddress).files;
}

}  // namespace kvn
