// Bundles (".kavrz"): a preset together with the media files its inputs use,
// in one ZIP archive that opens on another machine.
#include "model/bounded_file.h"
#include "model/folders.h"
#include "model/json_fields.h"
#include "model/preset_document.h"
#include "model/presets.h"
#include "model/store.h"
#include "platform/zip_archive.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/stat.h>

namespace kvn {

namespace {

constexpr const char* kBundlePresetEntry = "preset.kavr";
constexpr std::string_view kMediaFolderPrefix = "media/";
constexpr std::string_view kBundleReference = "bundle:media/";

template <class Visit> void forEachElement(Json* list, Visit&& visit)
{
    if (list && list->is_array())
        for (Json& element : *list)
            visit(element);
}

// Every media reference of a show's JSON form, on writing and on reading
// alike: the source's path and files, the list items' paths, the effects'
// files and the values of the title's image fields. Nothing else is touched,
// so no other text can be mistaken for a reference.
void forEachMediaReference(Json& show, const std::function<void(Json& value)>& visit)
{
    forEachElement(fields::member(show, "inputs"), [&](Json& input) {
        if (Json* source = fields::member(input, "source")) {
            if (Json* path = fields::member(*source, "path"))
                visit(*path);
            forEachElement(fields::member(*source, "files"), visit);
        }
        if (Json* list = fields::member(input, "list"))
            forEachElement(fields::member(*list, "items"), [&](Json& item) {
                if (Json* path = fields::member(item, "path"))
                    visit(*path);
            });
        forEachElement(fields::member(input, "effects"), [&](Json& effect) {
            if (Json* file = fields::member(effect, "file"))
                visit(*file);
        });
        if (Json* gt = fields::member(input, "gt"))
            forEachElement(fields::member(*gt, "fields"), [&](Json& field) {
                const Json* type = fields::member(field, "type");
                Json* value = fields::member(field, "value");
                if (type && *type == "Image" && value)
                    visit(*value);
            });
    });
}

// The last component of an entry or reference name, backslashes counting as
// separators; empty when that names no file.
std::string fileNameOf(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    name.erase(0, name.rfind('/') + 1);
    return name == "." || name == ".." ? std::string() : name;
}

// Streams one "media/" entry into the media folder.
void unpackMedia(const ZipReader& zip, int index, const std::string& rest, const HeldFolderPtr& media,
                 const QString& mediaFolder, const QString& bundle)
{
    if (rest.empty())
        return;  // the folder's own entry
    if (!entryStaysInside(rest)) {
        qWarning("bundle %s: entry %d refused: its name leaves the media folder", qPrintable(bundle), index);
        return;
    }
    const std::string name = fileNameOf(rest);
    if (name.empty())
        return;
    QString error = QStringLiteral("its folder could not be made");
    const QString file = QString::fromStdString(name);
    if (!media || !zip.extractToFile(index, HeldFile{media, file, {}}, mediaFolder + "/" + file,
                                     std::numeric_limits<qint64>::max(), &error))
        qWarning("bundle %s: entry %d not unpacked: %s", qPrintable(bundle), index, qPrintable(error));
}

// The preset text with every bundle reference turned into the unpacked file's
// path. Text that does not parse is returned as it is, for the document
// reader to refuse.
std::string pointReferencesAt(const std::string& text, const QString& mediaFolder)
{
    Json doc;
    try {
        doc = parseJson(text);
    } catch (const std::exception&) {
        return text;
    }
    Json* show = documentShow(doc);
    if (!show)
        return text;
    forEachMediaReference(*show, [&](Json& value) {
        if (!value.is_string() || !value.get_ref<const std::string&>().starts_with(kBundleReference))
            return;
        const std::string name = fileNameOf(value.get<std::string>().substr(kBundleReference.size()));
        if (!name.empty())
            value = (mediaFolder + "/" + QString::fromStdString(name)).toStdString();
    });
    return dumpJson(doc);
}

}  // namespace

void Presets::writeBundleOf(const ProductionState& show, const HeldFile& target, const QString& path)
{
    Json doc = presetDocument(show, std::nullopt);
    std::map<std::string, QString> media;  // entry name -> file; ordered by name
    int collected = 0;
    forEachMediaReference(*documentShow(doc), [&](Json& value) {
        if (!value.is_string())
            return;
        const QString file = QString::fromStdString(value.get<std::string>());
        const QFileInfo info(file);
        // Only readable files: a folder or an unreadable file keeps its own
        // path rather than pointing at a media file the bundle lacks.
        if (file.isEmpty() || file.contains("://") || !info.isFile() || !info.isReadable())
            return;
        const std::string entry =
            std::string(kMediaFolderPrefix) + std::to_string(collected++) + "_" + info.fileName().toStdString();
        media.emplace(entry, file);
        value = "bundle:" + entry;
    });

    ZipWriter zip;
    QString error;
    const auto fail = [&] {
        qWarning("bundle %s not written: %s", qPrintable(path), qPrintable(error));
        throw std::runtime_error(("Unable to save " + path + ": " + error).toStdString());
    };
    // Made before the bundle is: a show past what the reader takes (a cap,
    // the document's size) is refused with the reason, and no file is made.
    std::string text;
    try {
        text = readableDocumentText(show, doc);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
        fail();
    }
    if (!zip.create(target, path, &error))
        fail();
    for (const auto& [entry, file] : media)
        if (!zip.addFileStored(entry, file, &error))
            qWarning("bundle %s: %s left out: %s", qPrintable(path), qPrintable(file), qPrintable(error));
    if (!zip.addBufferDeflated(kBundlePresetEntry, QByteArray::fromStdString(text), &error) || !zip.finish(&error))
        fail();
}

std::string Presets::readBundle(const QString& path, bool* othersFile)
{
    ZipReader zip;
    QString error;
    struct stat opened {};
    if (!zip.open(path, &error, &opened))
        throw std::runtime_error("Not a valid Kavren bundle");
    if (othersFile)
        *othersFile = othersFileStatus(opened);
    const QString mediaFolder = path.left(path.lastIndexOf('.')) + "_media";
    // Made beneath the bundle's folder as it is held now, never through a link.
    const HeldFile bundle = holdNow(path);
    const HeldFolderPtr media =
        bundle.folder ? bundle.folder->folder(QFileInfo(mediaFolder).fileName(), true) : nullptr;
    if (!media)
        qWarning("bundle %s: cannot create %s", qPrintable(path), qPrintable(mediaFolder));

    QByteArray preset;
    for (int i = 0; i < zip.count(); ++i) {
        const std::optional<ZipEntryInfo> info = zip.entry(i);
        if (!info)
            continue;
        if (info->name == kBundlePresetEntry) {
            if (std::optional<QByteArray> bytes = zip.extractToMemory(i, kMaxPresetBytes, &error))
                preset = std::move(*bytes);
            else
                qWarning("bundle %s: entry %d skipped: %s", qPrintable(path), i, qPrintable(error));
        } else if (info->name.starts_with(kMediaFolderPrefix)) {
            unpackMedia(zip, i, info->name.substr(kMediaFolderPrefix.size()), media, mediaFolder, path);
        }
    }
    if (preset.isEmpty())
        throw std::runtime_error("Bundle has no preset");
    return pointReferencesAt(preset.toStdString(), mediaFolder);
}

}  // namespace kvn
