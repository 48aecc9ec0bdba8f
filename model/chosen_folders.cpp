#include "model/chosen_folders.h"

#include "model/app_settings.h"
#include "model/folders.h"
#include "model/settings_ext.h"
#include "model/store.h"

#include <QDir>
#include <nlohmann/json.hpp>
#include <QFileInfo>
#include <algorithm>
#include <array>

namespace kvn {

namespace {

constexpr char kExtKey[] = "chosenFolders";
constexpr std::size_t kMostChosen = 64;

// Not "/run", "/media" or "/mnt": removable drives are mounted there.
constexpr std::array<const char*, 12> kSystemFolders = {"/etc", "/proc", "/sys", "/dev", "/boot", "/root",
                                                         "/usr", "/bin",  "/sbin", "/lib", "/lib64", "/var"};

QString absoluteClean(const QString& folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

// Links followed where the path exists, so that a link into "/etc" is "/etc".
QString resolved(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? absoluteClean(folder) : canonical;
}

bool within(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString base = resolved(folder);
    return path == base || path.startsWith(base.endsWith(u'/') ? base : base + u'/');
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

bool folderAllowed(const AppSettings& settings, const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    const QString path = resolved(folder);
    if (within(path, dataFolder()) || within(path, QString::fromStdString(settings.recording.folder)))
        return true;
    const Json& ext = settings.ext.get();
    const auto chosen = ext.is_object() ? ext.find(kExtKey) : ext.end();
    if (!ext.is_object() || chosen == ext.end() || !chosen->is_array())
        return false;
    return std::any_of(chosen->begin(), chosen->end(), [&](const Json& entry) {
        return entry.is_string() && within(path, QString::fromStdString(entry.get<std::string>()));
    });
}

bool inSystemFolder(const QString& absolutePath)
{
    const QString path = resolved(absolutePath);
    return std::any_of(kSystemFolders.begin(), kSystemFolders.end(),
                       [&](const char* folder) { return within(path, QString::fromLatin1(folder)); });
}

}  // namespace kvn
