/*
 * Gives access to the entries of a mapped ZIP file as raw bytes, parsed parts, decoded pictures or
 * files on disk. Parts and pictures are cached by package path, and misses are cached too.
 * Relationships lead from one part to the next: a target is resolved against the folder of its
 * source part, and the result is the name to read. Returned Part pointers belong to the package
 * and stay valid as long as it lives.
 */
#include "sources/presentation/pptx/package.h"

#include "model/bounded_file.h"
#include "platform/zip_archive.h"
#include "sources/picture_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvn::pptx {

namespace {

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole name.
QString fileNameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

}  // namespace

Relationships relationshipsOf(const Node& relsRoot)
{
    Relationships out;
    for (const Node& c : relsRoot.children) {
        if (c.name != QLatin1String("Relationship"))
            continue;
        // A repeated Id overwrites the earlier entry, so the last one counts.
        Relationship& r = out[c.attribute(QStringLiteral("Id"))];
        r.id = c.attribute(QStringLiteral("Id"));
        r.type = c.attribute(QStringLiteral("Type"));
        r.target = c.attribute(QStringLiteral("Target"));
        r.external = c.attribute(QStringLiteral("TargetMode")) == QLatin1String("External");
    }
    return out;
}

// From "ppt/slides", "../media/a.png" becomes "ppt/media/a.png". A target with a leading slash
// only loses that slash and is not cleaned.
QString resolveTarget(const QString& folder, const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString joined = folder.isEmpty() ? target : folder + QLatin1Char('/') + target;
    QString cleaned = QDir::cleanPath(joined);
    // Steps above the package root have nothing to name.
    while (cleaned.startsWith(QLatin1String("../")))
        cleaned = cleaned.mid(3);
    return cleaned == QLatin1String(".") ? QString() : cleaned;
}

// A name without a folder gives "_rels/" at the root; an empty name gives "_rels/.rels", the
// relationships of the package itself.
QString relationshipsPartName(const QString& partName)
{
    const QString folder = folderOf(partName);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") +
           fileNameOf(partName) + QStringLiteral(".rels");
}

struct Package::Impl {
    QFile file;
    uchar* data = nullptr;
    ZipReader zip;
    bool open = false;
    // A null pointer records a part that was looked up and found missing or empty. The map never
    // moves its values, so Part addresses are stable.
    std::map<QString, std::unique_ptr<Part>> parts;
    std::map<QString, QImage> pictures;
};

Package::Package(const QString& path) : d_(std::make_unique<Impl>())
{
    // A plain file only, opened without waiting: a pipe would hold the open.
    if (!openPlainFile(d_->file, path) || d_->file.size() <= 0)
        return;
    d_->data = d_->file.map(0, d_->file.size());
    if (!d_->data)
        return;
    // The archive reads the mapping in place: the file is never copied.
    const QByteArray mapped = QByteArray::fromRawData(reinterpret_cast<const char*>(d_->data), d_->file.size());
    d_->open = d_->zip.openBytes(mapped);
}

// The reader (declared after the file) ends before the mapping goes.
Package::~Package() = default;

bool Package::isOpen() const { return d_->open; }

QByteArray Package::read(const QString& name) const
{
    if (!d_->open)
        return {};
    // The lookup ignores case, but the caches above it compare names exactly.
    const int index = d_->zip.findNoCase(name.toStdString());
    if (index < 0)
        return {};
    return d_->zip.extractToMemory(index, kMaxEntryBytes).value_or(QByteArray());
}

const Part* Package::part(const QString& name)
{
    if (const auto it = d_->parts.find(name); it != d_->parts.end())
        return it->second.get();
    // The slot is made before reading, so a failed read leaves a null entry and the next call
    // returns without searching the archive again.
    std::unique_ptr<Part>& slot = d_->parts[name];
    const QByteArray bytes = read(name);
    if (bytes.isEmpty())
        return nullptr;
    slot = std::make_unique<Part>();
    slot->name = name;
    slot->folder = folderOf(name);
    slot->root = parseXml(bytes);
    const QByteArray rels = read(relationshipsPartName(name));
    if (!rels.isEmpty())
        slot->relationships = relationshipsOf(parseXml(rels));
    return slot.get();
}

const Part* Package::relatedPart(const Part& source, const QString& typeSuffix)
{
    // Matching only the end of the type accepts both the Transitional and the Strict form of the
    // URI. The first match decides: if its part is missing the result is null, and later matches
    // are not tried.
    for (const auto& [id, r] : source.relationships)
        if (!r.external && r.type.endsWith(typeSuffix))
            return part(resolveTarget(source, r.target));
    return nullptr;
}

QImage Package::picture(const Part& source, const QString& relationshipId)
{
    const auto it = source.relationships.find(relationshipId);
    if (it == source.relationships.end() || it->second.external)
        return {};
    const QString name = resolveTarget(source, it->second.target);
    if (const auto cached = d_->pictures.find(name); cached != d_->pictures.end())
        return cached->second;
    QImage image = readPictureData(read(name)).image;
    // One format for every cached picture spares painting a conversion on each draw.
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null image is stored as well, so a picture that cannot be decoded is tried once.
    d_->pictures[name] = image;
    return image;
}

QString Package::extractTo(const QString& entryName, const QString& folder) const
{
    if (!d_->open)
        return {};
    const int index = d_->zip.findNoCase(entryName.toStdString());
    const std::optional<ZipEntryInfo> info = index < 0 ? std::nullopt : d_->zip.entry(index);
    if (!info || info->size > kMaxMediaBytes)
        return {};
    if (!QDir().mkpath(folder))
        return {};
    // Only the last path step is kept: "ppt/media/video1.mp4" is written as "video1.mp4" directly
    // in the folder.
    const QString target = folder + QLatin1Char('/') + fileNameOf(entryName);
    const QFileInfo existing(target);
    if (existing.isFile() && existing.size() == info->size)
        return target;
    // The copy grows under a temporary name, so an interrupted one is not taken for the finished
    // file.
    const QString part = target + QStringLiteral(".part");
    // QFile::rename does not overwrite, so an old file of another size has to go first.
    QFile::remove(target);
    if (d_->zip.extractToFile(index, part) && QFile::rename(part, target))
        return target;
    QFile::remove(part);
    return {};
}

}  // namespace kvn::pptx
