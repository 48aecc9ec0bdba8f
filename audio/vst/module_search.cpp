/*
 * Finds VST3 modules by walking folders depth first, and dates them by their newest file. The
 * search folders come from the environment or the standard list; findModules walks them in turn
 * with one shared Walk, which carries the results, the paths already listed and the chain of
 * folders now open.
 */
#include "audio/vst/module_search.h"

#include "model/app_settings.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <set>

namespace kvn::vst {

namespace {
// The search folder itself is depth 0, so depths 0 to 8 are listed, nine levels in all.
constexpr int kDeepestWalk = 8;
constexpr int kMtimeFiles = 200;

// `seen` lasts for the whole search, so overlapping search folders list a module once; `open`
// grows and shrinks with the recursion.
struct Walk {
    std::vector<std::string>& found;
    std::set<std::string> seen;
    // Canonical paths of the folders being walked, outermost first.
    std::vector<QString> open;
};

void walk(const QString& folder, int depth, Walk& w)
{
    if (depth > kDeepestWalk)
        return;
    // The canonical path has its links resolved, so a link back to a parent is recognised; it is
    // empty when the folder does not exist.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // Only folders still open are compared. One already left may be walked again through another
    // link, and its modules are then listed under that other path too.
    if (canonical.isEmpty() || std::find(w.open.begin(), w.open.end(), canonical) != w.open.end())
        return;
    w.open.push_back(canonical);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Tested before isDir, so a bundle folder is listed as a module and never entered.
        if (entry.suffix().compare(QLatin1String("vst3"), Qt::CaseInsensitive) == 0) {
            const std::string path = QDir::cleanPath(entry.absoluteFilePath()).toStdString();
            if (w.seen.insert(path).second)
                w.found.push_back(path);
        } else if (entry.isDir()) {
            walk(entry.filePath(), depth + 1, w);
        }
    }
    // Each push is matched here, since the early returns above come before it.
    w.open.pop_back();
}
}  // namespace

std::vector<std::string> searchFolders()
{
    const QString custom = qEnvironmentVariable("KVN_VST3_PATH");
    std::vector<std::string> folders;
    // A list made only of separators is not empty, so it yields no folders at all instead of the
    // standard ones.
    if (!custom.isEmpty()) {
        for (const QString& folder : custom.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            folders.push_back(folder.toStdString());
        return folders;
    }
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        folders.push_back(QDir::cleanPath(home + QStringLiteral("/.vst3")).toStdString());
    folders.push_back("/usr/lib/vst3");
    folders.push_back("/usr/local/lib/vst3");
    return folders;
}

std::vector<std::string> findModules(const std::vector<std::string>& folders)
{
    std::vector<std::string> found;
    Walk w{found, {}, {}};
    for (const std::string& folder : folders) {
        const QString path = QString::fromStdString(folder);
        if (!path.isEmpty() && QFileInfo(path).isDir())
            walk(path, 0, w);
    }
    return found;
}

std::int64_t moduleMtime(const std::string& path)
{
    const QString module = QString::fromStdString(path);
    const QFileInfo info(module);
    if (!info.exists())
        return 0;
    std::int64_t latest = info.lastModified().toSecsSinceEpoch();
    if (!info.isDir())
        return latest;
    // Rewriting a file deep in a bundle does not change the bundle folder's own time, so the files
    // inside are asked too.
    QDirIterator files(module + QStringLiteral("/Contents"), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    for (int n = 0; n < kMtimeFiles && files.hasNext(); ++n) {
        files.next();
        latest = std::max<std::int64_t>(latest, files.fileInfo().lastModified().toSecsSinceEpoch());
    }
    return latest;
}

void addPluginFolder(const std::string& folder, AppSettings& settings)
{
    std::vector<std::string>& folders = settings.vst.folders;
    // The text is compared as it stands: "/a" and "/a/" are two entries.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

}  // namespace kvn::vst
