/*
 * Turns title files into registered templates and resolves the id a title carries to one of them.
 * A file goes through readTitleJson, which checks its size and shape, then makeCustom, whose
 * template draws its own copy of the JSON, then addCustom, which puts it in the shared list. The
 * folder loaders run that path over a whole folder, and findTemplate runs it on demand for a
 * single path. The list and the thumbnail cache are shared under templateLock, which has to stay
 * re-entrant because findTemplate is also called with it held.
 */
#include "titles/title_files.h"

#include "app/log.h"
#include "model/bounded_file.h"
#include "model/folders.h"
#include "model/json.h"
#include "model/text.h"
#include "model/title_state.h"
#include "titles/failed_imports.h"
#include "titles/gt_import.h"
#include "titles/gt_reads.h"
#include "titles/layer_render.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

namespace kvn {
namespace titles {
namespace {

constexpr qint64 kMostTitleFileBytes = qint64(4) << 20;

std::string textOf(const Json& doc, const char* key)
{
    const auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// Counts the files that became templates, not the files found: one that readTitleJson refuses is
// passed over and the rest still load. Sorting by name keeps the order of registration the same
// from run to run.
int registerFolder(const QString& folder)
{
    const QDir dir(folder);
    int count = 0;
    for (const QString& name : dir.entryList({QStringLiteral("*.kavrtitle")}, QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        if (const auto doc = readTitleJson(path)) {
            addCustom(makeCustom(*doc, path));
            ++count;
        }
    }
    return count;
}

}  // namespace

std::optional<Json> readTitleJson(const QString& path)
{
    // A title is drawn again whenever it changes: a file or a text layer
    // beyond these sizes would hold the program, and no title shows that
    // much. Only a plain file: a pipe would hold the title's thread.
    QString error;
    const std::optional<QByteArray> bytes = tryReadBoundedFile(path, kMostTitleFileBytes, &error);
    if (!bytes) {
        // The reason is told apart by the wording of the error, so this text has to match what
        // tryReadBoundedFile writes. Another read failure, such as a missing file, returns null
        // without a message.
        if (error.contains(QStringLiteral("larger than")))
            logWarning(QStringLiteral("Title %1 is larger than %2 MB: not loaded").arg(path).arg(kMostTitleFileBytes >> 20));
        return std::nullopt;
    }
    Json doc;
    try {
        doc = parseJson(std::string_view(bytes->constData(), std::size_t(bytes->size())));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!doc.is_object())
        return std::nullopt;
    const auto format = doc.find("format");
    const auto layers = doc.find("layers");
    if (format == doc.end() || !format->is_string() || *format != "Kavren-title" || layers == doc.end() ||
        !layers->is_array())
        return std::nullopt;
    if (layers->size() > kMostTitleLayers) {
        logWarning(QStringLiteral("Title %1 has more than %2 layers: not loaded").arg(path).arg(kMostTitleLayers));
        return std::nullopt;
    }
    for (const Json& layer : *layers) {
        // A layer that is not an object gets its end iterator and passes here; layerFields skips
        // it later. The text is measured through a reference, so a long one is not copied first.
        const auto text = layer.is_object() ? layer.find("text") : layer.end();
        if (text != layer.end() && text->is_string() && text->get_ref<const std::string&>().size() > kMostTitleTextBytes) {
            logWarning(QStringLiteral("Title %1: the text layer \"%2\" is longer than %3 KB: not loaded")
                           .arg(path, QString::fromStdString(textOf(layer, "name")))
                           .arg(kMostTitleTextBytes >> 10));
            return std::nullopt;
        }
    }
    return doc;
}

std::vector<TitleField> layerFields(const Json& document)
{
    std::vector<TitleField> fields;
    const auto layers = document.find("layers");
    if (layers == document.end() || !layers->is_array())
        return fields;
    for (const Json& layer : *layers) {
        if (!layer.is_object())
            continue;
        std::string type = textOf(layer, "type");
        // A layer without a type counts as text, while a type that is present but not a string
        // stays empty and ends up as a Color field below.
        if (!layer.contains("type"))
            type = "text";
        TitleField f;
        f.name = layerFieldName(textOf(layer, "name"), type);
        if (type == "text" || type == "ticker") {
            f.type = "Text";
            f.value = textOf(layer, "text");
        } else if (type == "image") {
            f.type = "Image";
            f.value = textOf(layer, "src");
        } else {
            f.type = "Color";
            f.value = layer.contains("fill") && layer["fill"].is_string() ? layer["fill"].get<std::string>() : "#FFFFFF";
        }
        const auto visible = layer.find("visible");
        f.visible = visible == layer.end() || !visible->is_boolean() || visible->get<bool>();
        fields.push_back(std::move(f));
    }
    return fields;
}

// Fills what the document leaves out from the path: /t/News.low.kavrtitle without an id and a name
// gets the id custom:/t/News.low.kavrtitle and the name News.low. The template is not in the list
// until addCustom gets it.
TplPtr makeCustom(const Json& document, const QString& path)
{
    auto tpl = std::make_shared<Tpl>();
    const std::string id = textOf(document, "id");
    tpl->id = !id.empty() ? id : "custom:" + path.toStdString();
    std::string name = textOf(document, "name");
    if (name.empty())
        name = QFileInfo(path).completeBaseName().toStdString();
    tpl->name = name.empty() ? "Custom" : name;
    const std::string category = textOf(document, "category");
    tpl->category = category.empty() ? "Custom" : category;
    tpl->fields = layerFields(document);
    tpl->fromFile = true;
    tpl->path = path;
    tpl->dir = QFileInfo(path).absolutePath();
    // One copy of the JSON is shared by tpl->doc and the draw function. The function holds the
    // document and not tpl, since a template owning a function that owns it would not be freed.
    auto doc = std::make_shared<const Json>(document);
    tpl->doc = doc;
    const auto inMs = document.find("inMs");
    tpl->inMs = inMs != document.end() && inMs->is_number() ? inMs->get<double>() : 600;
    if (const auto layers = document.find("layers"); layers != document.end() && layers->is_array())
        for (const Json& layer : *layers)
            if (layer.is_object() && textOf(layer, "type") == "ticker")
                tpl->ticker = true;
    tpl->draw = [doc](DrawCtx& ctx) { ctx.drawLayers(*doc, true); };
    return tpl;
}

std::string installCustom(const Json& document, const QString& path)
{
    TplPtr tpl = makeCustom(document, path);
    addCustom(tpl);
    return tpl->id;
}

void loadBundledTitles()
{
    std::lock_guard lock(templateLock());
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the folder is read, so a folder that gave nothing is not tried again. The lock is
    // held throughout, which makes a second thread wait until the bundled titles are registered.
    loaded = true;
    registerFolder(resourcesFolder() + QStringLiteral("/titles"));
}

int loadStoredTitles(const QString& folder)
{
    return registerFolder(folder.isEmpty() ? storageDir() : folder);
}

QString storageDir() { return QDir(documentsFolder()).filePath(QStringLiteral("KavrenStorage/Titles")); }

void invalidateThumbnails(const std::string& id)
{
    std::lock_guard lock(templateLock());
    // With the @ in the prefix, dropping News erases News@320x180 and leaves News2@320x180 alone.
    const std::string prefix = id + "@";
    auto& cache = thumbnailCache();
    for (auto c = cache.begin(); c != cache.end();)
        c = id.empty() || c->first.starts_with(prefix) ? cache.erase(c) : std::next(c);
}

// Tries the most exact match first: id, name, either one without regard to case, a title file's
// path, the bare file name, and last a GT file. A GT file still to be read gives null now and is
// found on a later call.
TplPtr findTemplate(const std::string& id, bool startGtRead)
{
    if (id.empty())
        return nullptr;
    loadBundledTitles();
    std::lock_guard lock(templateLock());
    const auto& list = allTemplates();
    for (const TplPtr& t : list)
        if (t->id == id)
            return t;
    for (const TplPtr& t : list)
        if (t->name == id)
            return t;
    const std::string lowered = lower(id);
    for (const TplPtr& t : list)
        if (lower(t->name) == lowered || lower(t->id) == lowered)
            return t;
    std::optional<QString> path;
    if (id.starts_with("custom:"))
        path = QString::fromStdString(id.substr(7));
    else if (id.size() >= 11 && endsWithIgnoreCase(id, ".kavrtitle"))
        path = QString::fromStdString(id);
    if (path) {
        for (const TplPtr& t : list)
            if (t->fromFile && (t->path == *path || absolute(t->path) == absolute(*path)))
                return t;
        // A file that failed is read again only once it changed: titles
        // look their template up at every tick.
        const QString full = absolute(*path);
        // The stamp is taken before the read: if the file changes meanwhile, a failure is noted
        // under the older stamp and the next lookup reads the file again.
        const FileStamp stamp = stampOf(full);
        if (failedUnchanged(full, stamp))
            return nullptr;
        const auto doc = readTitleJson(*path);
        noteImport(full, stamp, doc.has_value());
        if (!doc)
            return nullptr;
        TplPtr tpl = makeCustom(*doc, *path);
        if (id.starts_with("custom:") && textOf(*doc, "id").empty())
            tpl->id = id;
        addCustom(tpl);
        return tpl;
    }
    // Reduces a path to its bare name: C:\titles\News.gtzip becomes news. A listed template of
    // that name is taken before the GT file itself is looked at.
    std::string base = id.substr(std::min(id.size(), id.find_last_of("/\\") == std::string::npos ? 0 : id.find_last_of("/\\") + 1));
    for (std::string_view suffix : {".gtzip", ".gtxml", ".xaml", ".kavrtitle", ".gt"})
        if (endsWithIgnoreCase(base, suffix)) {
            base.erase(base.size() - suffix.size());
            break;
        }
    base = lower(base);
    if (!base.empty())
        for (const TplPtr& t : list)
            if (lower(t->name) == base)
                return t;
    const QString file = QString::fromStdString(id);
    if (isGtFile(file) && QFileInfo(file).isFile()) {
        const std::string gtId = gtTemplateId(file);
        for (const TplPtr& t : list)
            if (t->id == gtId)
                return t;
        // Read beside the GUI thread: the template is there once it is in.
        if (startGtRead)
            readGtTitle(file);
        return nullptr;
    }
    return nullptr;
}

}  // namespace titles

}  // namespace kvn
