/*
 * Turns file and folder references saved on another machine into paths that exist here. A lookup
 * goes from cheap to costly: the path itself, for files then two places beside the preset, then a
 * name index of the tree below, and last the folder above. The indexes are built on first need and
 * kept in the MediaSearch, so its lookups share them. resolveMediaPath and resolveMediaFolder wrap
 * the lookups and turn each outcome into report entries.
 */
#include "interop/media_search.h"

#include "interop/conversions.h"
#include "model/chosen_folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace kvn::vmixio {

const std::set<QString> audioExtensions = {"mp3", "wav", "m4a", "aac", "flac", "ogg", "wma", "aif", "aiff", "opus"};
const std::set<QString> imageExtensions = {"png", "jpg", "jpeg", "bmp", "gif", "tif", "tiff", "tga", "webp", "dds", "heic"};
const std::set<QString> videoExtensions = {"mp4", "mov", "m4v", "webm", "mkv", "avi", "mpg", "mpeg", "ts",
                                           "mts", "m2ts", "wmv", "flv", "mxf", "ogv", "3gp", "vob", "dv"};

namespace {

// The walks stop after this many entries, so a huge tree costs bounded time.
constexpr int kMaxFileEntries = 20000;
constexpr int kMaxFolderEntries = 5000;
// Entries deeper than this below the preset's folder are not taken.
constexpr int kMaxDepth = 4;

// Index keys and looked-up names must both pass through here: an accented letter stored as one
// code point or as letter plus accent then gives the same key.
QString folded(const QString& name) { return name.normalized(QString::NormalizationForm_C).toCaseFolded(); }

// "C:\Clips\" becomes "C:\Clips", while the three characters of "C:\" stay, because without its
// slash a drive root would mean something else.
QString trimmedFolder(QString path) {
    while (path.size() > 3 && (path.endsWith(u'\\') || path.endsWith(u'/'))) path.chop(1);
    return path;
}

QString foundEntry(const QString& from, const QString& to) { return from + QStringLiteral(" \u2192 ") + to; }

}  // namespace

bool isUrl(const QString& text) { return text.contains(QStringLiteral("://")); }

// The clean absolute form, with forward slashes and none at the end except at a root, is what the
// depth count in deepIndex and the comparison in parentIndex rely on.
MediaSearch::MediaSearch(QString presetFolder) : folder_(QDir::cleanPath(QDir(presetFolder).absolutePath())) {}

const MediaSearch::Index& MediaSearch::deepIndex(std::optional<Index>& index, bool folders) {
    if (index) return *index;
    // Filled before the walk, so a walk that finds nothing is remembered too and not repeated.
    index.emplace();
    // Symbolic links to folders are not followed, so a link loop ends the walk.
    QDirIterator it(folder_, (folders ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const int limit = folders ? kMaxFolderEntries : kMaxFileEntries;
    const int base = int(folder_.count(u'/'));
    // Entries skipped below for their type or depth also use up the limit.
    for (int visited = 0; it.hasNext() && visited < limit; ++visited) {
        const QString path = it.next();
        if (!folders && !it.fileInfo().isFile()) continue;
        // With folder_ "/a/b" (two slashes), "/a/b/c/d/e/f.mp4" has six and is taken at depth 4;
        // one folder further down is skipped. The iterator still descends there, so only the entry
        // limit bounds the walk.
        if (int(QDir::cleanPath(path).count(u'/')) - base > kMaxDepth) continue;
        index->emplace(folded(it.fileName()), path);  // the first in walk order stays
    }
    return *index;
}

const MediaSearch::Index& MediaSearch::parentIndex(std::optional<Index>& index, bool folders) const {
    if (index) return *index;
    index.emplace();
    QDir parent(folder_);
    // At a root there is no folder above, and the index stays empty.
    if (!parent.cdUp() || QDir::cleanPath(parent.absolutePath()) == folder_) return *index;
    for (const QFileInfo& entry : parent.entryInfoList((folders ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot, QDir::Unsorted))
        index->emplace(folded(entry.fileName()), entry.absoluteFilePath());  // the first listed stays
    return *index;
}

QString MediaSearch::inParent(const QString& name, bool folders) {
    const Index& entries = parentIndex(folders ? parentFolders_ : parentFiles_, folders);
    const auto it = entries.find(folded(name));
    return it == entries.end() ? QString() : it->second;
}

// With the preset in "/shows", "clips\a.mp4" gives "/shows/clips/a.mp4".
QString MediaSearch::absolute(const QString& path) const {
    const QString slashed = QString(path).replace(u'\\', u'/');
    // "C:/..." and "\\server\..." are absolute where the preset was saved: kept as they are.
    const bool windows = (slashed.size() > 1 && slashed[1] == u':') || slashed.startsWith(QStringLiteral("//"));
    if (windows || !QDir::isRelativePath(slashed)) return path;
    return QDir::cleanPath(folder_ + u'/' + slashed);
}

bool MediaSearch::refused(const QString& path) const {
    if (path.isEmpty() || isUrl(path)) return false;
    // Tested in absolute form, so a relative path that climbs out with ".." is judged by where it
    // ends up.
    const QString full = absolute(path);
    return !QDir::isRelativePath(full) && inSystemFolder(full) && !inSystemFolder(folder_);
}

QString MediaSearch::findFile(const QString& given) {
    if (given.isEmpty() || isUrl(given)) return given;
    if (refused(given)) return {};
    const QString path = absolute(given);
    if (QFileInfo(path).isFile()) return path;
    const QString name = fileNameOf(path);
    if (name.isEmpty()) return {};
    const QDir dir(folder_);
    if (QFileInfo(dir.filePath(name)).isFile()) return QFileInfo(dir.filePath(name)).absoluteFilePath();
    // The last folder name is tried beside the preset: "D:\Show\Clips\a.mp4" looks for
    // "Clips/a.mp4" there.
    const QStringList segments = QString(path).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    if (segments.size() >= 2) {
        const QString candidate = dir.filePath(segments[segments.size() - 2] + u'/' + name);
        if (QFileInfo(candidate).isFile()) return QFileInfo(candidate).absoluteFilePath();
    }
    // The walk starts only after the direct probes have missed.
    const Index& files = deepIndex(files_, false);
    if (const auto it = files.find(folded(name)); it != files.end()) return it->second;
    return inParent(name, false);
}

QString MediaSearch::findFolder(const QString& given) {
    if (refused(trimmedFolder(given))) return {};
    const QString trimmed = absolute(trimmedFolder(given));
    if (trimmed.isEmpty() || isUrl(trimmed)) return {};
    if (QFileInfo(trimmed).isDir()) return trimmed;
    const QString name = fileNameOf(trimmed);
    if (name.isEmpty()) return {};
    const Index& folders = deepIndex(folders_, true);
    if (const auto it = folders.find(folded(name)); it != folders.end()) return it->second;
    return inParent(name, true);
}

// A fresh search for one lookup: its indexes are lost afterwards, so many references should share
// a MediaSearch instead.
QString findMediaFile(const QString& path, const QString& presetFolder) { return MediaSearch(presetFolder).findFile(path); }

QString findFolder(const QString& path, const QString& presetFolder) { return MediaSearch(presetFolder).findFolder(path); }

QString resolveMediaPath(const QString& path, MediaSearch& search, Report& report) {
    if (path.isEmpty() || isUrl(path)) return path;
    // findFile gives an empty path for refused and unfound files alike. Asking first keeps them
    // apart, since an unfound file still returns a path below and a refused one must not.
    if (search.refused(path)) {
        report.missing << path;
        report.notes << QStringLiteral("%1 lies in a system folder: not opened").arg(path);
        return {};
    }
    const QString found = search.findFile(path);
    if (found.isEmpty()) {
        report.missing << path;
        // Beside the preset, not in the working folder, when it turns up.
        return search.absolute(path);
    }
    // Compared as text, so a relative path found right beside the preset is also reported, with
    // its absolute form.
    if (found != path) report.found << foundEntry(path, found);
    return found;
}

QString resolveMediaFolder(const QString& path, MediaSearch& search, Report& report) {
    // Trimmed as findFolder does it, so both judge the same path.
    if (search.refused(trimmedFolder(path))) {
        report.notes << QStringLiteral("%1 lies in a system folder: not used").arg(path);
        return {};
    }
    const QString found = search.findFolder(path);
    if (!found.isEmpty() && found != path) report.found << foundEntry(path, found);
    return found;
}

}  // namespace kvn::vmixio
