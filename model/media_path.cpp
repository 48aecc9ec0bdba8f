#include "model/media_path.h"

#include "model/input_kinds.h"
#include "model/input_state.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace kvn {

namespace {

// Addresses that carry what they show, or show nothing: never a file.
bool readsNoFile(const QString& scheme)
{
    for (const char* own : {"data", "about", "blob", "javascript", "mailto"})
        if (scheme.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// As address parsers take it: no tab or line break anywhere, no control
// character or space at either end.
QString addressText(QString out)
{
    out.remove(u'\t').remove(u'\n').remove(u'\r');
    qsizetype from = 0, to = out.size();
    while (from < to && out[from].unicode() <= 0x20)
        ++from;
    while (to > from && out[to - 1].unicode() <= 0x20)
        --to;
    return out.mid(from, to - from);
}

// Adds the local files `text` names to `files`; `depth` counts the
// wrappers around it. A relative path inside a wrapper is opened by the
// media reader in the working folder; a bare one is its caller's to anchor.
void addLocalFiles(QString text, int depth, std::vector<QString>& files)
{
    // Each round takes one wrapper off: "view-source:", "cache:", "crypto+",
    // "subfile,,start,0,end,0,,:"; "concat:" parts its files at "|".
    for (; depth < 16 && !text.isEmpty(); ++depth) {
        if (text.startsWith(u'/')) {
            files.push_back(text);
            return;
        }
        if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            // Any host: a reader may take "localhost" or none. A backslash
            // parts the path as a slash does. A relative one ("file:a/b") is
            // the root's to a browser, the working folder's to the media reader.
            const QString path = QUrl(text.replace(u'\\', u'/')).path(QUrl::FullyDecoded);
            if (path.startsWith(u'/')) {
                files.push_back(path);
            } else {
                files.push_back(u'/' + path);
                files.push_back(QDir::currentPath() + u'/' + path);
            }
            return;
        }
        const qsizetype colon = text.indexOf(u':');
        const QString scheme = colon > 0 ? text.left(colon) : QString();
        if (scheme.isEmpty() || scheme.contains(u'/')) {  // a relative path
            if (depth > 0)
                files.push_back(QDir::currentPath() + u'/' + text);
            return;
        }
        // "crypto+file:…": the media reader's nested form, the address after the "+".
        if (const qsizetype plus = scheme.indexOf(u'+'); plus > 0) {
            text = addressText(text.mid(plus + 1));
            continue;
        }
        if (text.mid(colon + 1).startsWith(QLatin1String("//")) || readsNoFile(scheme))
            return;  // the network, or nothing read
        if (scheme.compare(QLatin1String("concat"), Qt::CaseInsensitive) == 0) {
            for (const QString& part : text.mid(colon + 1).split(u'|', Qt::SkipEmptyParts))
                addLocalFiles(addressText(part), depth + 1, files);
            return;
        }
        text = addressText(text.mid(colon + 1));
    }
}

}  // namespace

std::string anchoredMediaPath(const std::string& path, const QString& folder)
{
    const QString text = QString::fromStdString(path);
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
        for (ListItem& item : input.list->items)
            item.path = anchoredMediaPath(item.path, folder);
}

std::string titlePicturePath(const InputState& input, std::string_view picture)
{
    const QString text = QString::fromUtf8(picture.data(), qsizetype(picture.size())).trimmed();
    const QString title = input.source.path ? QString::fromStdString(*input.source.path) : QString();
    if (text.isEmpty() || !QDir::isRelativePath(text) || !QDir::isAbsolutePath(title))
        return text.toStdString();
    return QDir(QFileInfo(title).absolutePath()).filePath(text).toStdString();
}

std::vector<QString> localFilesOf(std::string_view pathOrAddress)
{
    std::vector<QString> files;
    addLocalFiles(addressText(QString::fromUtf8(pathOrAddress.data(), qsizetype(pathOrAddress.size()))), 0, files);
    return files;
}

}  // namespace kvn
