/*
 * Reads an Office Open XML package for speaker notes, hidden slides and placed videos, and maps
 * rendered slides back to deck slides. readDeckInfo takes the slide ids from the presentation
 * part, appends an entry per id to the lists of DeckInfo, and lets readSlide fill the last
 * entries, so the lists stay parallel even when a slide cannot be found. readSlide follows the
 * slide's relationships to notes and media and combines them with what scanSlide gathers from the
 * slide's XML. The scans share scanXml, which turns the reader's callbacks into one stream of
 * events.
 */
#include "sources/presentation/deck_info.h"

#include "model/xml_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

namespace kvn {

namespace {

using pptx::Package;
using pptx::Relationships;

// One event of a part as the scans below take them: an element's start
// (with its attributes) or end by local name, or character data.
struct XmlEvent {
    enum class Kind { Start, End, Text } kind;
    QStringView name;                            // Start, End
    // Null for End and Text, so attribute and number may be called on a Start alone; the scans
    // test isStart first. The views in an event hold only during the callback, so what must
    // outlive it is copied, as attribute does.
    const XmlElementView* element = nullptr;     // Start
    QStringView text;                            // Text

    bool isStart(const char* local) const { return kind == Kind::Start && name == QLatin1String(local); }
    bool isEnd(const char* local) const { return kind == Kind::End && name == QLatin1String(local); }
    // The start's attribute of exactly that qualified name ("r:id").
    QString attribute(const char* qualifiedName) const
    {
        for (const XmlAttributeView& a : element->attributes)
            if (a.qualifiedName == QLatin1String(qualifiedName))
                return a.value.toString();
        return {};
    }
    // A missing or unreadable attribute gives 0, which is why sizes are tested for being above 0
    // before they are used.
    double number(const char* qualifiedName) const { return attribute(qualifiedName).toDouble(); }
};

// Hands each event of `bytes` to `take`, in document order, as the one XML
// reader reads them; what it refuses or cannot read ends the events there.
void scanXml(const QByteArray& bytes, const std::function<void(const XmlEvent&)>& take)
{
    class Events : public XmlTreeBuilder {
    public:
        explicit Events(const std::function<void(const XmlEvent&)>& take) : take_(take) {}
        void startElement(const XmlElementView& e) override
        {
            names_.push_back(e.name.toString());
            take_({XmlEvent::Kind::Start, e.name, &e, {}});
        }
        void endElement(bool) override
        {
            // The reader's end callback carries no name, so the names of the open elements are
            // kept on a stack. The event views the top entry, which therefore may be popped only
            // after take_ returns.
            take_({XmlEvent::Kind::End, names_.back(), nullptr, {}});
            names_.pop_back();
        }
        void characters(QStringView text) override { take_({XmlEvent::Kind::Text, {}, nullptr, text}); }

    private:
        const std::function<void(const XmlEvent&)>& take_;
        std::vector<QString> names_;
    } events(take);
    readXml(bytes, events);
}

// A video picture of a slide as the scan finds it.
struct VideoPicture {
    // shapeId links the picture to the timing tree. linkId and embedId are relationship ids, not
    // paths; readSlide looks them up and prefers embedId.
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
    // A depth rather than a flag, so that the end of a nested Fallback does not switch reading on
    // again inside the outer one.
    int fallback = 0;
    std::optional<VideoPicture> picture;
    bool inTimingVideo = false, timingLoop = false, inTransform = false;
    QString timingTarget;
    scanXml(bytes, [&](const XmlEvent& xml) {
        if (xml.isStart("Fallback")) {
            ++fallback;
            return;
        }
        if (xml.isEnd("Fallback")) {
            --fallback;
            return;
        }
        if (fallback > 0)
            return;
        if (xml.kind == XmlEvent::Kind::Start) {
            if (xml.isStart("sld"))
                scan.hidden = xml.attribute("show") == QLatin1String("0");
            else if (xml.isStart("pic"))
                picture = VideoPicture{};
            else if (xml.isStart("video") && !picture) {
                // The same local name serves the timing tree and pictures; outside a picture it
                // opens a timing entry. Target and loop flag are reset here so that nothing
                // carries over from the entry before.
                inTimingVideo = true;
                timingTarget.clear();
                timingLoop = false;
            }
            if (inTimingVideo) {
                if (xml.isStart("cTn") && xml.attribute("repeatCount") == QLatin1String("indefinite"))
                    timingLoop = true;
                else if (xml.isStart("spTgt"))
                    timingTarget = xml.attribute("spid");
            }
            if (picture) {
                VideoPicture& p = *picture;
                if (xml.isStart("cNvPr"))
                    p.shapeId = xml.attribute("id");
                else if (xml.isStart("videoFile") || xml.isStart("quickTimeFile")) {
                    p.video = true;
                    p.linkId = xml.attribute("r:link");
                } else if (xml.isStart("media")) {
                    p.embedId = xml.attribute("r:embed");
                    if (p.embedId.isEmpty())
                        p.embedId = xml.attribute("r:link");
                } else if (xml.isStart("trim")) {
                    p.trimStart = xml.number("st");
                    p.trimEnd = xml.number("end");
                } else if (xml.isStart("xfrm"))
                    inTransform = true;
                else if (inTransform && xml.isStart("off")) {
                    p.x = xml.number("x");
                    p.y = xml.number("y");
                } else if (inTransform && xml.isStart("ext")) {
                    // Extension lists use the local name "ext" too, without a size. Read outside
                    // the transform, one of them would set cx and cy back to 0 and readSlide would
                    // drop the video.
                    p.cx = xml.number("cx");
                    p.cy = xml.number("cy");
                }
            }
        } else if (xml.kind == XmlEvent::Kind::End) {
            if (xml.isEnd("xfrm"))
                inTransform = false;
            else if (xml.isEnd("pic") && picture) {
                // Ordinary pictures come through here as well; just those in which a video element
                // was seen are kept.
                if (picture->video)
                    scan.videos.push_back(*picture);
                picture.reset();
            } else if (xml.isEnd("video") && inTimingVideo) {
                inTimingVideo = false;
                // Decided at the end of the element, when both parts are known: a cTn with
                // repeatCount "indefinite" and an spTgt with spid "4" add "4", in whichever order
                // they came.
                if (timingLoop)
                    scan.loopingShapes.insert(timingTarget);
            }
        }
    });
    return scan;
}

QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// Fills the last entry of each list in info, so the caller must have appended one to videos,
// hidden and notes. The slide size must be above 0, since positions are divided by it.
void readSlide(Package& package, const QString& slidePart, const QString& deckPath, const QString& mediaFolder,
               double slideWidth, double slideHeight, DeckInfo& info)
{
    const QString folder = folderOf(slidePart);
    const Relationships rels = readRelationships(package.read(pptx::relationshipsPartName(slidePart)));
    // The type is a URI whose beginning differs between transitional and strict files, so only its
    // end is compared.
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
        // An external target names a file outside the package; another one is a part, relative to
        // the slide's folder, that is copied out to be played. Either way an empty path means
        // nothing playable, and the video is left out.
        const QString path = r->second.external
                                 ? resolveLinkedFile(r->second.target, deckPath)
                                 : package.extractTo(pptx::resolveTarget(folder, r->second.target), mediaFolder);
        if (path.isEmpty())
            continue;
        // Position and size become fractions: on a slide 12192000 wide, an x of 3048000 gives
        // 0.25, whatever size the slide is later drawn at.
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
    // With as many pictures as slides, hidden ones were rendered too and the index needs no
    // mapping.
    if (renderedCount == slides)
        return rendered < slides ? rendered : -1;
    // Counts the slides that are not hidden. With the second of three hidden and two rendered,
    // rendered 1 passes slide 0, skips slide 1 and returns 2. An index beyond the shown slides
    // falls through to -1.
    for (int i = 0, shown = 0; i < slides; ++i)
        if (!hidden[size_t(i)] && shown++ == rendered)
            return i;
    return -1;
}

Relationships readRelationships(const QByteArray& bytes)
{
    return pptx::relationshipsOf(pptx::parseXml(bytes));
}

QString readNotesText(const QByteArray& bytes)
{
    // Paragraphs gather per shape and join notes only when the shape closes as the body
    // placeholder, so text of the notes page's other shapes, such as the slide number, is dropped.
    QStringList notes, paragraphs;
    QString paragraph;
    bool inShape = false, body = false;
    int inText = 0;  // open elements of an "a:t", whose text is the paragraph's
    scanXml(bytes, [&](const XmlEvent& xml) {
        if (inText > 0) {
            if (xml.kind == XmlEvent::Kind::Text)
                paragraph += xml.text;
            inText += xml.kind == XmlEvent::Kind::Start ? 1 : xml.kind == XmlEvent::Kind::End ? -1 : 0;
            return;
        }
        if (xml.isStart("sp")) {
            inShape = true;
            body = false;
            paragraphs.clear();
        } else if (xml.isEnd("sp") && inShape) {
            if (body)
                notes += paragraphs;
            inShape = false;
        } else if (!inShape) {
            return;
        } else if (xml.isStart("ph")) {
            const QString type = xml.attribute("type");
            body = type == QLatin1String("body") || (type.isEmpty() && xml.attribute("idx") == QLatin1String("1"));
        } else if (xml.isStart("p")) {
            paragraph.clear();
        } else if (xml.isStart("t")) {
            inText = 1;
        } else if (xml.isStart("br")) {
            paragraph += QLatin1Char('\n');
        } else if (xml.isEnd("p")) {
            paragraphs << paragraph;
        }
    });
    // Blank paragraphs are dropped at the end alone: "Hello", "", "World", "" gives "Hello", an
    // empty line and "World".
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
    // toLocalFile decodes percent signs itself, so only a plain path is decoded by hand. For a
    // deck in "/talks", the target "media\intro%20clip.mp4" becomes "/talks/media/intro clip.mp4".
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
    scanXml(package.read(QStringLiteral("ppt/presentation.xml")), [&](const XmlEvent& xml) {
        if (xml.isStart("sldSz")) {
            width = xml.number("cx");
            height = xml.number("cy");
        } else if (xml.isStart("sldId")) {
            slideIds << xml.attribute("r:id");
        }
    });
    // Without a slide size no video position can be worked out, so the result stays empty
    // altogether, notes and hidden flags included.
    if (width <= 0 || height <= 0)
        return info;
    const Relationships rels = readRelationships(package.read(QStringLiteral("ppt/_rels/presentation.xml.rels")));
    for (const QString& id : slideIds) {
        // Appended before the lookup that may skip this slide: a missing relationship then leaves
        // a blank entry, and the entries after it keep their index.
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
