/*
 * Loads and stores title files and keeps a list of recently used ones in the settings. Reading
 * fills in missing sizes and names in memory only, while writing prepares the whole text and swaps
 * it in with one commit. The recent list sits under one key of a free-form JSON part of the
 * settings, and addRecentTitle reads it, changes it and stores it again as a whole through
 * setRecentTitles.
 */
#include "titles/designer/title_file_io.h"

#include "model/store.h"
#include "titles/designer/title_document.h"
#include "titles/title_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <nlohmann/json.hpp>

namespace kvn::titles {
namespace {

constexpr int kMostRecentTitles = 10;
constexpr const char* kSettingsKey = "titleDesigner";

// A path that may not exist yet, in the form two spellings of one file share.
QString canonicalOrClean(const QString& path)
{
    const QFileInfo info(path);
    // Resolves symbolic links, but gives an empty string for a file that does not exist. The
    // fallback still folds "a/../b" into "b", though it leaves links as they are.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

std::optional<Json> readDesignerTitle(const QString& path)
{
    std::optional<Json> doc = readTitleJson(path);
    if (!doc)
        return std::nullopt;
    // The default of 0 sends an absent or non-numeric width down the same branch as a width of 0
    // or less.
    if (numberOr(*doc, "width", 0) <= 0)
        (*doc)["width"] = 1920;
    if (numberOr(*doc, "height", 0) <= 0)
        (*doc)["height"] = 1080;
    // Only the last suffix is dropped, so "news.final.kavrtitle" gives the name "news.final".
    if (stringOr(*doc, "name", "").empty())
        (*doc)["name"] = QFileInfo(path).completeBaseName().toStdString();
    return doc;
}

bool writeTitleFile(const Json& document, const QString& path)
{
    // Setting "format" on a copy leaves the caller's document unchanged.
    Json copy = document;
    copy["format"] = "Kavren-title";
    const std::string text = copy.dump(2);
    // A file marked read-only stays as it is, also for a user (root) whom
    // the system would let replace it.
    const QFileInfo target(path);
    if (target.exists() && !(target.permissions() & QFileDevice::WriteOwner))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as a failure; cancelWriting then throws away the temporary file.
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        file.cancelWriting();
        return false;
    }
    // The new text takes the target's place only here, so the result of commit decides whether the
    // save succeeded.
    return file.commit();
}

QString proposedTitlePath(const Json& document, const QString& currentPath, const QString& folder)
{
    if (!currentPath.isEmpty())
        return currentPath;
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]+"));
    QString name = QString::fromStdString(stringOr(document, "name", "Untitled")).replace(unsafe, "_").trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    return QDir(folder).filePath(name + QStringLiteral(".kavrtitle"));
}

bool sameTitlePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return canonicalOrClean(a) == canonicalOrClean(b);
}

QStringList recentTitles(const Store& store)
{
    QStringList out;
    const Json& ext = store.settings.ext.get();
    if (!ext.is_object() || !ext.contains(kSettingsKey))
        return out;
    const Json& mine = ext[kSettingsKey];
    if (!mine.is_object() || !mine.contains("recent") || !mine["recent"].is_array())
        return out;
    for (const Json& entry : mine["recent"]) {
        if (!entry.is_string())
            continue;
        const QString path = QString::fromStdString(entry.get<std::string>());
        // A missing file is left out of the result but stays in the settings until addRecentTitle
        // next stores the filtered list.
        if (QFileInfo::exists(path))
            out << path;
    }
    return out;
}

void addRecentTitle(Store& store, const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList list = recentTitles(store);
    // Removing the old entry first moves a reopened title to the front instead of listing it
    // twice. It also comes before the cut to ten, so reopening one of ten titles pushes none out.
    list.removeIf([&](const QString& entry) { return sameTitlePath(entry, absolute); });
    list.prepend(absolute);
    while (list.size() > kMostRecentTitles)
        list.removeLast();
    setRecentTitles(store, list);
}

void setRecentTitles(Store& store, const QStringList& paths)
{
    Json array = Json::array();
    for (const QString& path : paths)
        array.push_back(path.toStdString());
    store.patchSettings([&](AppSettings& settings) {
        // Both levels are turned into objects when they hold something else, because indexing by
        // key needs an object. Other keys at either level are kept.
        Json& ext = settings.ext.edit();
        if (!ext.is_object())
            ext = Json::object();
        Json& mine = ext[kSettingsKey];
        if (!mine.is_object())
            mine = Json::object();
        mine["recent"] = array;
    });
}

}  // namespace kvn::titles
