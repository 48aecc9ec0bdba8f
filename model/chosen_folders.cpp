#include "model/chosen_folders.h"

#include "model/app_settings.h"
#include "model/folders.h"
#include "model/input_address.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "model/write_setters.h"
#include "platform/runtime_folder.h"
#include "platform/seal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <climits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

constexpr char kExtKey[] = "chosenFolders";
constexpr std::size_t kMostChosen = 64;

// Not "/run", "/media" or "/mnt": removable drives are mounted there.
constexpr std::array<const char*, 12> kSystemFolders = {"/etc", "/proc", "/sys", "/dev", "/boot", "/root",
                                                         "/usr", "/bin",  "/sbin", "/lib", "/lib64", "/var"};

QString absoluteClean(const QString& folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

// Links followed as the kernel follows them, as far as the path goes: a
// link into "/etc" is "/etc", so is a file not made yet below one and a
// link to a file not made yet, and a ".." after a link leaves the folder the
// link leads to. Nullopt past the kernel's 40 links, or past a few thousand
// names in all (no path a reader may open has them): what cannot be judged
// is refused, and a caller's path never costs more than that.
std::optional<QString> resolved(const QString& folder)
{
    constexpr int kMostLinks = 40;
    constexpr int kMostNames = 4096;
    const QString path = QDir::isAbsolutePath(folder) ? folder : QDir::currentPath() + u'/' + folder;
    QStringList pending = path.split(u'/', Qt::SkipEmptyParts);
    QString done;  // "" is the root
    int links = 0;
    for (int names = 0; !pending.isEmpty(); ++names) {
        if (names >= kMostNames)
            return std::nullopt;
        const QString name = pending.takeFirst();
        if (name == u'.')
            continue;
        if (name == QLatin1String("..")) {
            done.truncate(std::max<qsizetype>(done.lastIndexOf(u'/'), 0));
            continue;
        }
        const QString next = done + u'/' + name;
        const QByteArray native = QFile::encodeName(next);
        struct stat info {};
        if (::lstat(native.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
            QByteArray target(PATH_MAX, '\0');
            const ssize_t size = ::readlink(native.constData(), target.data(), std::size_t(target.size()));
            if (size > 0) {
                if (++links > kMostLinks)
                    return std::nullopt;
                const QString to = QFile::decodeName(target.left(qsizetype(size)));
                if (to.startsWith(u'/'))
                    done.clear();
                pending = to.split(u'/', Qt::SkipEmptyParts) + pending;
                continue;
            }
        }
        done = next;
    }
    return done.isEmpty() ? QStringLiteral("/") : done;
}

// Whether the clean absolute `path` is `base` or lies below it.
bool under(const QString& path, const QString& base)
{
    return path == base || path.startsWith(base.endsWith(u'/') ? base : base + u'/');
}

bool within(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const std::optional<QString> base = resolved(folder);
    return base && under(path, *base);
}

// The program's own folders: what they hold is the program's alone (the
// seal key, settings, the browser profile, the call server's key, sockets).
// The run-time folder is found once: finding it may wait on another
// process's lock.
QStringList programFolders()
{
    static const QString runtime = privateRuntimeFolder();
    return {dataFolder(), QFileInfo(sealKeyPath()).absolutePath(), runtime};
}

// Whether a clean absolute path names a hidden folder or file anywhere on it.
bool hidden(const QString& path)
{
    const QStringList names = path.split(u'/', Qt::SkipEmptyParts);
    return std::any_of(names.begin(), names.end(), [](const QString& name) { return name.startsWith(u'.'); });
}

}  // namespace

void chooseFolder(Store& store, const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return;
    const std::string chosen = absoluteClean(folder).toStdString();
    Json list = settingsExt(store, kExtKey);
    if (!list.is_array())
        list = Json::array();
    if (!list.empty() && list.back() == chosen)
        return;
    Json kept = Json::array();
    for (const Json& entry : list)
        if (entry.is_string() && entry.get<std::string>() != chosen)
            kept.push_back(entry);
    kept.push_back(chosen);
    while (kept.size() > kMostChosen)
        kept.erase(kept.begin());
    setSettingsExt(store, kExtKey, kept);
}

WriteFolders writeFolders(const AppSettings& settings, const WriteSetters& setters)
{
    WriteFolders folders;
    if (!pastThisUser(setters.setterOf(folderValue(settings.recording.folder))))
        folders.recording = QString::fromStdString(settings.recording.folder);
    const Json& ext = settings.ext.get();
    const auto chosen = ext.is_object() ? ext.find(kExtKey) : ext.end();
    if (ext.is_object() && chosen != ext.end() && chosen->is_array())
        for (const Json& entry : *chosen)
            if (entry.is_string())
                folders.chosen << QString::fromStdString(entry.get<std::string>());
    return folders;
}

bool folderAllowed(const WriteFolders& folders, const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    const std::optional<QString> resolvedPath = resolved(folder);
    if (!resolvedPath)
        return false;
    const QString& path = *resolvedPath;
    if (within(path, dataFolder()) || within(path, folders.recording))
        return true;
    return std::any_of(folders.chosen.begin(), folders.chosen.end(),
                       [&](const QString& chosen) { return within(path, chosen); });
}

WritePlace writePlaceFromElsewhere(const WriteFolders& folders, const QString& path, const QString& ownFolder)
{
    if (path.trimmed().isEmpty())
        return WritePlace::Elsewhere;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (inPrivateFolder(absolute) || inSystemFolder(absolute))
        return WritePlace::Private;
    const std::optional<QString> followed = resolved(absolute);
    if (followed && (folderAllowed(folders, absolute) || within(*followed, ownFolder)))
        return WritePlace::Allowed;
    return WritePlace::Elsewhere;
}

WritePlace filePlaceFromElsewhere(const WriteFolders& folders, const QString& file, const QString& ownFolder)
{
    if (file.trimmed().isEmpty())
        return WritePlace::Elsewhere;
    const QString absolute = QFileInfo(file).absoluteFilePath();
    if (inPrivateFolder(absolute) || inSystemFolder(absolute))
        return WritePlace::Private;
    // The folder the file (or the file a link at it leads to) lies in.
    const std::optional<QString> followed = resolved(absolute);
    if (!followed || *followed == QStringLiteral("/"))
        return WritePlace::Elsewhere;
    const QString folder = followed->left(std::max<qsizetype>(followed->lastIndexOf(u'/'), 1));
    return writePlaceFromElsewhere(folders, folder, ownFolder);
}

bool inSystemFolder(const QString& absolutePath)
{
    const std::optional<QString> path = resolved(absolutePath);
    return !path || std::any_of(kSystemFolders.begin(), kSystemFolders.end(),
                                [&](const char* folder) { return within(*path, QString::fromLatin1(folder)); });
}

bool inPrivateFolder(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const std::optional<QString> followed = resolved(path);
    if (!followed)
        return true;
    const QString forms[] = {absoluteClean(path), *followed};
    const QStringList folders = programFolderForms();
    return std::any_of(std::begin(forms), std::end(forms), [&](const QString& form) {
        return hidden(form) ||
               std::any_of(folders.begin(), folders.end(), [&](const QString& folder) { return under(form, folder); });
    });
}

QStringList programFolderForms()
{
    QStringList folders;
    for (const QString& folder : programFolders())
        if (!folder.isEmpty())
            folders << absoluteClean(folder) << resolved(folder).value_or(absoluteClean(folder));
    return folders;
}

bool namesPrivateFile(std::string_view pathOrAddress)
{
    const InputAddress read = readInputAddress(pathOrAddress);
    if (read.refused())
        return true;
    const std::vector<QString>& files = read.files;
    return std::any_of(files.begin(), files.end(), [](const QString& file) { return inPrivateFolder(file); });
}

}  // namespace kvn
