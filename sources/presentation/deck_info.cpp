#include "sources/presentation/deck_info.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

namespace kvn {

namespace {

using pptx::Package;
using pptx::Relationships;

bool isStart(const QXmlStreamReader& xml, const char* name)
{
    return xml.tokenType() == QXmlStreamReader::StartElement && xml.name() == QLatin1String(name);
}

bool isEnd(const QXmlStreamReader& xml, const char* name)
{
    return xml.tokenType() == QXmlStreamReader::EndElement && xml.name() == QLatin1String(name);
}

double numberAttribute(const QXmlStreamReader& xml, const char* name)
{
    return xmlAttribute(xml, QLatin1String(name)).toDouble();
}

// A video picture of a slide as the scan finds it.
struct VideoPicture {
    QString shapeId, linkId, embedId;
    bool video = false;
    double x = 0, y = 0, cx = 0, cy = 0;
    double trimStart = 0, trimEnd = 0;
};

struct SlideScan {
    bool hidden = false;
    QSet<QString> loopingShapes;
    std::vector<VideoPicture> videos;
};

// One pull parse of a slide: its hidden flag, the looping shape ids of its
// timing tree and its video pictures. Fallback content of alternate-content
// blocks is skipped, so a video is never read twice.
SlideScan scanSlide(const QByteArray& bytes)
{
    SlideScan scan;
    QXmlStreamReader xml(bytes);
    int fallback = 0;
    std::optional<VideoPicture> picture;
    bool inTimingVideo = false, timingLoop = false, inTransform = false;
    QString timingTarget;
    while (!xml.atEnd()) {
        xml.readNext();
        if (isStart(xml, "Fallback")) {
            ++fallback;
            continue;
        }
        if (isEnd(xml, "Fallback")) {
            --fallback;
            continue;
        }
        if (fallback > 0)
            continue;
        if (xml.isStartElement()) {
            if (isStart(xml, "sld"))
                scan.hidden = xmlAttribute(xml, QStringLiteral("show")) == QLatin1String("0");
            else if (isStart(xml, "pic"))
                picture = VideoPicture{};
            else if (isStart(xml, "video") && !picture) {
                inTimingVideo = true;
                timingTarget.clear();
                timingLoop = false;
            }
            if (inTimingVideo) {
                if (isStart(xml, "cTn") && xmlAttribute(xml, QStringLiteral("repeatCount")) == QLatin1String("indefinite"))
                    timingLoop = true;
                else if (isStart(xml, "spTgt"))
                    timingTarget = xmlAttribute(xml, QStringLiteral("spid"));
            }
            if (picture) {
                VideoPicture& p = *picture;
                if (isStart(xml, "cNvPr"))
                    p.shapeId = xmlAttribute(xml, QStringLiteral("id"));
                else if (isStart(xml, "videoFile") || isStart(xml, "quickTimeFile")) {
                    p.video = true;
                    p.linkId = xmlAttribute(xml, QStringLiteral("r:link"));
                } else if (isStart(xml, "media")) {
                    p.embedId = xmlAttribute(xml, QStringLiteral("r:embed"));
                    if (p.embedId.isEmpty())
                        p.embedId = xmlAttribute(xml, QStringLiteral("r:link"));
                } else if (isStart(xml, "trim")) {
                    p.trimStart = numberAttribute(xml, "st");
                    p.trimEnd = numberAttribute(xml, "end");
                } else if (isStart(xml, "xfrm"))
                    inTransform = true;
                else if (inTransform && isStart(xml, "off")) {
                    p.x = numberAttribute(xml, "x");
                    p.y = numberAttribute(xml, "y");
                } else if (inTransform && isStart(xml, "ext")) {
                    p.cx = numberAttribute(xml, "cx");
                    p.cy = numberAttribute(xml, "cy");
                }
            }
        } else if (xml.isEndElement()) {
            if (isEnd(xml, "xfrm"))
                inTransform = false;
            else if (isEnd(xml, "pic") && picture) {
                if (picture->video)
                    scan.videos.push_back(*picture);
                picture.reset();
            } else if (isEnd(xml, "video") && inTimingVideo) {
                inTimingVideo = false;
                if (timingLoop)
                    scan.loopingShapes.insert(timingTarget);
            }
        }
    }
    return scan;
}

QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

void readSlide(Package& package, const QString& slidePart, const QString& deckPath, const QString& mediaFolder,
               double slideWidth, double slideHeight, DeckInfo& info)
{
    const QString folder = folderOf(slidePart);
    const Relationships rels = readRelationships(package.read(pptx::relationshipsPartName(slidePart)));
    for (const auto& [id, r] : rels)
        if (r.type.endsWith(QLatin1String("/notesSlide")))
            info.notes.back() = readNotesText(package.read(pptx::resolveTarget(folder, r.target)));
    const SlideScan scan = scanSlide(package.read(slidePart));
    info.hidden.back() = scan.hidden;
    for (const VideoPicture& p : scan.videos) {
        if (p.cx <= 0 || p.cy <= 0)
            continue;
        const auto r = rels.find(p.embedId.isEmpty() ? p.linkId : p.embedId);
        if (r == rels.end())
            continue;
        const QString path = r->second.external
                                 ? resolveLinkedFile(r->second.target, deckPath)
                                 : package.extractTo(pptx::resolveTarget(folder, r->second.target), mediaFolder);
        if (path.isEmpty())
            continue;
        info.videos.back().push_back(SlideVideo{
            .path = path,
            .rect = QRectF(p.x / slideWidth, p.y / slideHeight, p.cx / slideWidth, p.cy / slideHeight),
            .loop = scan.loopingShapes.contains(p.shapeId),
            .trimStart = p.trimStart,
            .trimEnd = p.trimEnd,
        });
        info.hasVideos = true;
    }
}

}  // namespace

int DeckInfo::deckSlideOf(int rendered, int renderedCount) const
{
    if (rendered < 0)
        return -1;
    const int slides = int(hidden.size());
    if (renderedCount == slides)
        return rendered < slides ? rendered : -1;
    for (int i = 0, shown = 0; i < slides; ++i)
        if (!hidden[size_t(i)] && shown++ == rendered)
            return i;
    return -1;
}

QString xmlAttribute(const QXmlStreamReader& reader, const QString& qualifiedName)
{
    for (const QXmlStreamAttribute& a : reader.attributes())
        if (a.qualifiedName() == qualifiedName)
            return a.value().toString();
    return {};
}

Relationships readRelationships(const QByteArray& bytes)
{
    Relationships out;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!isStart(xml, "Relationship"))
            continue;
        const QString id = xmlAttribute(xml, QStringLiteral("Id"));
        out[id] = pptx::Relationship{
            .id = id,
            .type = xmlAttribute(xml, QStringLiteral("Type")),
            .target = xmlAttribute(xml, QStringLiteral("Target")),
            .external = xmlAttribute(xml, QStringLiteral("TargetMode")) == QLatin1String("External"),
        };
    }
    return out;
}

QString readNotesText(const QByteArray& bytes)
{
    QStringList notes, paragraphs;
    QString paragraph;
    bool inShape = false, body = false;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (isStart(xml, "sp")) {
            inShape = true;
            body = false;
            paragraphs.clear();
        } else if (isEnd(xml, "sp") && inShape) {
            if (body)
                notes += paragraphs;
            inShape = false;
        } else if (!inShape) {
            continue;
        } else if (isStart(xml, "ph")) {
            const QString type = xmlAttribute(xml, QStringLiteral("type"));
            body = type == QLatin1String("body") ||
                   (type.isEmpty() && xmlAttribute(xml, QStringLiteral("idx")) == QLatin1String("1"));
        } else if (isStart(xml, "p")) {
            paragraph.clear();
        } else if (isStart(xml, "t")) {
            paragraph += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (isStart(xml, "br")) {
            paragraph += QLatin1Char('\n');
        } else if (isEnd(xml, "p")) {
            paragraphs << paragraph;
        }
    }
    while (!notes.isEmpty() && notes.last().trimmed().isEmpty())
        notes.removeLast();
    return notes.join(QLatin1Char('\n'));
}

QString resolveLinkedFile(const QString& target, const QString& deckPath)
{
    if (target.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
        target.startsWith(QLatin1String("https:"), Qt::CaseInsensitive))
        return {};
    QString path = target;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).toLocalFile();
    else
        path = QUrl::fromPercentEncoding(path.toUtf8());
    if (path.isEmpty())
        return {};
    const QFileInfo file(QFileInfo(path).isRelative() ? QFileInfo(deckPath).absoluteDir().filePath(path) : path);
    // Only a regular file plays: a device or a pipe named by a deck does not.
    return file.isFile() ? file.absoluteFilePath() : QString();
}

DeckInfo readDeckInfo(const QString& deckPath, const QString& mediaFolder)
{
    DeckInfo info;
    Package package(deckPath);
    if (!package.isOpen())
        return info;
    double width = 0, height = 0;
    QStringList slideIds;
    QXmlStreamReader xml(package.read(QStringLiteral("ppt/presentation.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (isStart(xml, "sldSz")) {
            width = numberAttribute(xml, "cx");
            height = numberAttribute(xml, "cy");
        } else if (isStart(xml, "sldId")) {
            slideIds << xmlAttribute(xml, QStringLiteral("r:id"));
        }
    }
    if (width <= 0 || height <= 0)
        return info;
    const Relationships rels = readRelationships(package.read(QStringLiteral("ppt/_rels/presentation.xml.rels")));
    for (const QString& id : slideIds) {
        info.videos.emplace_back();
        info.hidden.push_back(false);
        info.notes << QString();
        const auto r = rels.find(id);
        if (r == rels.end())
            continue;
        readSlide(package, pptx::resolveTarget(QStringLiteral("ppt"), r->second.target), deckPath, mediaFolder, width,
                  height, info);
    }
    return info;
}

}  // namespace kvn
