/*
 * Turns a title document in XML, either bare or in a ZIP package with its pictures, into the JSON
 * title definition. gtTitleDefinition() drives the work: it reads the bytes under a cap, builds a
 * Node tree and fills an Import with picture paths and animations. Only then does walk() go down
 * the tree, because convertElement() looks both up by name. Nested layers are flattened into one
 * list, with their position and scale carried down in a Placement. A refusal recorded on the way
 * gives an error text in place of a partial title.
 */
#include "titles/gt_import.h"

#include "model/bounded_file.h"
#include "model/folders.h"
#include "model/text.h"
#include "model/title_state.h"
#include "model/xml_reader.h"
#include "platform/zip_archive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <cmath>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

namespace kvn::titles {
namespace {

// The document cap holds for a bare document, document.xml and resources.xml alike. The extraction
// cap is for all pictures of one import together, and the resource cap counts every listed
// resource, wanted or not.
constexpr qint64 kMaxDocumentBytes = 16LL * 1024 * 1024;
constexpr qint64 kMaxPictureBytes = 64LL * 1024 * 1024;
constexpr qint64 kMaxExtractedBytes = 256LL * 1024 * 1024;
constexpr int kMaxResources = 4096;

// Times are in seconds. The duration reaches the result only through Import::total; layers get a
// kind, a direction and a delay.
struct Animation {
    QString kind;
    QString direction;
    double delay = 0;
    double duration = 0.5;
};

// Maps a nested layer's coordinates to the title's: x * scaleX + offsetX, and the same for y.
// groupName is the enclosing layer's name, used when an element has no animation of its own.
struct Placement {
    double offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1;
    QString groupName;
};

// `animations` is keyed by object name and `resources` by the bitmap's Source exactly as written,
// giving a path on disk. `total` is the end of the last animation and must be final before walk()
// runs, since delays are divided by it.
struct Import {
    Json layers = Json::array();
    QMap<QString, Animation> animations;
    QMap<QString, QString> resources;
    double total = 0;
    QString refusal;  // why the title is not imported, once a layer says
};

double number(const QString& text, double fallback)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

// Each half falls back on its own: "10" gives {10, b} and "x,5" gives {a, 5}.
std::pair<double, double> pair(const QString& text, double a, double b)
{
    const QStringList parts = text.split(QLatin1Char(','));
    return {parts.size() > 0 ? number(parts[0], a) : a, parts.size() > 1 ? number(parts[1], b) : b};
}

// A ZIP package with entries found by name ignoring case and read capped.
class Package {
public:
    bool open(const QString& path) { return zip_.open(path, nullptr, &opened_); }
    // The file as it was opened.
    const struct stat& opened() const { return opened_; }
    int find(const QString& name) const { return zip_.findNoCase(name.toStdString()); }
    QByteArray read(const QString& name, qint64 cap) const
    {
        const int index = find(name);
        // An absent entry and one that fails to extract both come back empty, which
        // gtTitleDefinition() reports for document.xml as a missing document.
        return index < 0 ? QByteArray() : zip_.extractToMemory(index, cap).value_or(QByteArray());
    }
    bool extract(int index, const QString& path, qint64 cap) const { return zip_.extractToFile(index, path, cap, nullptr); }

private:
    ZipReader zip_;
    struct stat opened_ {};
};

// The pictures the document's bitmaps name.
void namedPictures(const Node& node, QSet<QString>& names)
{
    if (node.tag == QLatin1String("Bitmap"))
        names.insert(node.attr(QStringLiteral("Source")));
    for (const Node& c : node.children)
        namedPictures(c, names);
}

// The one folder of a package's pictures, named by its path and the
// version they came from: the file as it was opened, by its inode and the
// times of its last change (its status change time too, which no copy or
// tool sets back), so that a package replaced under its name never finds
// the pictures of the one before. The folders of its other versions go.
QString pictureFolder(const QFileInfo& package, const struct stat& opened)
{
    const auto hex = [](const QString& text, int digits) {
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(digits));
    };
    const QString path = package.absoluteFilePath();
    // The folder name is 16 hex digits for the path, a dash and 16 for the version. The shared
    // first part is what finds the folders of the package's other versions.
    const QString own = hex(path, 16) + QLatin1Char('-');
    const QString version = QStringLiteral("%1/%2/%3.%4/%5.%6/%7")
                                .arg(opened.st_dev)
                                .arg(opened.st_ino)
                                .arg(opened.st_mtim.tv_sec)
                                .arg(opened.st_mtim.tv_nsec)
                                .arg(opened.st_ctim.tv_sec)
                                .arg(opened.st_ctim.tv_nsec)
                                .arg(opened.st_size);
    const QString name = own + hex(version, 16);
    const QDir all(dataFolder() + QStringLiteral("/gt"));
    // Only folders of its own: a link is never followed into another.
    for (const QString& entry : all.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (entry != name && entry.startsWith(own))
            QDir(all.filePath(entry)).removeRecursively();
    // Only the path is returned; extractResources() creates the folder once there is a picture to
    // put into it.
    return all.filePath(name);
}

// The resources the document names, each once, into the package's folder.
void extractResources(const Package& package, const Node& document, const QFileInfo& info, Import& import)
{
    QSet<QString> wanted;
    namedPictures(document, wanted);
    // A Bitmap without a Source put an empty name into the set.
    wanted.remove(QString());
    if (wanted.isEmpty())
        return;
    // resources.xml links each file name to a guid, and the guid is the name of the ZIP entry. If
    // it is missing, the tree is empty and no picture is found.
    const Node root = readGtXml(package.read(QStringLiteral("resources.xml"), kMaxDocumentBytes));
    const QString folder = pictureFolder(info, package.opened());
    qint64 written = 0;
    int seen = 0;
    for (const Node& res : root.children) {
        // `seen` also counts resources that are skipped later, so a picture keeps its number, and
        // thus its target name, each time the same package is imported.
        if (res.tag != QLatin1String("resource") || ++seen > kMaxResources)
            continue;
        const QString filename = res.attr(QStringLiteral("filename"));
        // Of several resources with one file name, the first that comes out on disk is used.
        if (!wanted.contains(filename) || import.resources.contains(filename))
            continue;
        const Node* source = res.child(QStringLiteral("source"));
        const int entry = source ? package.find(source->attr(QStringLiteral("guid"))) : -1;
        QString proper = filename;
        proper.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Keeps the last part of the path, cut from the left to 64 characters so that the
        // extension survives. "C:\pics\logo.png" as the third resource becomes "3-logo.png".
        proper = proper.section(QLatin1Char('/'), -1).right(64);
        if (entry < 0 || proper.isEmpty() || proper == QLatin1String(".") || proper == QLatin1String(".."))
            continue;
        // Named by its place in the list: names may repeat in other folders.
        const QString target = folder + QLatin1Char('/') + QString::number(seen) + QLatin1Char('-') + proper;
        // A picture left by an earlier import is used again, as the folder belongs to this very
        // version of the package. Otherwise the cap shrinks with what is used up: after 230 MiB,
        // the next picture may take min(64, 26) = 26 MiB.
        if (!QFileInfo::exists(target) && written < kMaxExtractedBytes && QDir().mkpath(folder))
            package.extract(entry, target, std::min(kMaxPictureBytes, kMaxExtractedBytes - written));
        // Looks at the disk, not at the result of extract(), so new and reused pictures take the
        // same path. Reused ones count towards the total too.
        if (const QFileInfo out(target); out.exists()) {
            written += out.size();
            import.resources[filename] = target;
        }
    }
    QDir().rmdir(folder);  // when nothing came out into it
}

// For a bare document the pictures stay where they are, and relative names start from the
// document's folder. Bitmaps whose file does not exist get no entry, so their image layers end
// with an empty "src".
void findBitmaps(const Node& node, const QDir& folder, Import& import)
{
    if (node.tag == QLatin1String("Bitmap")) {
        const QString source = node.attr(QStringLiteral("Source"));
        QString path = source;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!path.isEmpty() && QFileInfo(path).isRelative())
            path = folder.filePath(path);
        if (!source.isEmpty() && QFileInfo::exists(path))
            import.resources[source] = QFileInfo(path).absoluteFilePath();
    }
    for (const Node& c : node.children)
        findBitmaps(c, folder, import);
}

// Writes L."fill"/"gradient" (fill) or L."stroke" (stroke) from a brush.
void readBrush(const Node* brush, Json& layer, bool fill)
{
    if (!brush)
        return;
    const QString type = brush->attr(QStringLiteral("Type"));
    // A transparent fill is written as an empty string, which differs from having no "fill" at
    // all. A transparent stroke writes nothing.
    if (type == QLatin1String("Transparent")) {
        if (fill)
            layer["fill"] = "";
        return;
    }
    // Gradients are for fills only. A gradient stroke, or a gradient without stops, goes on to the
    // brush's plain Color below.
    if (type == QLatin1String("LinearGradient") && fill) {
        const auto start = pair(brush->attr(QStringLiteral("StartPoint"), QStringLiteral("0,0")), 0, 0);
        const auto end = pair(brush->attr(QStringLiteral("EndPoint"), QStringLiteral("0,1")), 0, 1);
        Json stops = Json::array();
        if (const Node* list = brush->child(QStringLiteral("Brush.Stops")))
            for (const Node& stop : list->children)
                if (stop.tag == QLatin1String("GradientStop"))
                    stops.push_back({number(stop.attr(QStringLiteral("Position")), 0),
                                     gtColour(stop.attr(QStringLiteral("Color"), QStringLiteral("#FFFFFFFF")))});
        if (!stops.empty()) {
            layer["gradient"] = {{"x1", start.first}, {"y1", start.second}, {"x2", end.first}, {"y2", end.second}, {"stops", stops}};
            return;
        }
    }
    const QString colour = brush->attr(QStringLiteral("Color"));
    if (!colour.isEmpty())
        layer[fill ? "fill" : "stroke"] = gtColour(colour);
}

// An empty result means the tag is no drawable layer. convertElement() uses this to pass over the
// Storyboard and property nodes that walk() meets among the children.
QString layerType(const QString& tag)
{
    static const QMap<QString, QString> types{
        {QStringLiteral("Rectangle"), QStringLiteral("rect")}, {QStringLiteral("Ellipse"), QStringLiteral("ellipse")},
        {QStringLiteral("Triangle"), QStringLiteral("triangle")}, {QStringLiteral("TextBlock"), QStringLiteral("text")},
        {QStringLiteral("Image"), QStringLiteral("image")},       {QStringLiteral("Ticker"), QStringLiteral("ticker")},
    };
    return types.value(tag);
}

// Kinds without a direct match take a near one, such as "Reveal" to "Wipe"; an unknown kind
// becomes "None".
QString animationKind(const QString& kind)
{
    static const QMap<QString, QString> kinds{
        {QStringLiteral("Fade"), QStringLiteral("Fade")},   {QStringLiteral("Fly"), QStringLiteral("Fly")},
        {QStringLiteral("Reveal"), QStringLiteral("Wipe")}, {QStringLiteral("Expand"), QStringLiteral("Wipe")},
        {QStringLiteral("Zoom"), QStringLiteral("Zoom")},   {QStringLiteral("ZoomFade"), QStringLiteral("Zoom")},
        {QStringLiteral("Rotate"), QStringLiteral("Fade")},
    };
    return kinds.value(kind, QStringLiteral("None"));
}

std::string weightText(const QString& weight)
{
    const QString w = weight.toLower();
    if (w == QLatin1String("bold"))
        return "700";
    if (w == QLatin1String("semibold") || w == QLatin1String("demibold"))
        return "600";
    if (w == QLatin1String("black") || w == QLatin1String("heavy") || w == QLatin1String("extrabold"))
        return "900";
    if (w == QLatin1String("light"))
        return "300";
    if (w == QLatin1String("thin"))
        return "100";
    // Any other name, "Normal" and "Medium" among them, gets the regular weight.
    return "400";
}

void convertElement(const Node& e, const Placement& P, Import& import)
{
    const QString type = layerType(e.tag);
    // After a refusal the walk still visits the remaining elements, but each returns here at once.
    if (type.isEmpty() || !import.refusal.isEmpty())
        return;
    // Tested before adding, so a title with exactly the permitted number of layers passes and only
    // one more is refused.
    if (import.layers.size() == kMostTitleLayers) {
        import.refusal = QStringLiteral("The title has more than %1 layers").arg(kMostTitleLayers);
        return;
    }
    const std::string t = type.toStdString();
    Json L = Json::object();
    L["type"] = t;
    L["name"] = e.attr(QStringLiteral("Name"), e.tag).toStdString();
    const auto location = pair(e.attr(QStringLiteral("Location"), QStringLiteral("0,0")), 0, 0);
    const auto dims = pair(e.attr(QStringLiteral("Dimensions"), QStringLiteral("100,100")), 100, 100);
    // Size takes the scale alone, position the offset too. Location "10,20" with offset 100,50 and
    // scale 2 gives x 120 and y 90.
    L["x"] = location.first * P.scaleX + P.offsetX;
    L["y"] = location.second * P.scaleY + P.offsetY;
    L["w"] = dims.first * P.scaleX;
    L["h"] = dims.second * P.scaleY;
    // Written only when the attribute is there, so the definition shows whether an opacity was
    // set.
    if (e.attributes.contains(QStringLiteral("Opacity")))
        L["opacity"] = number(e.attr(QStringLiteral("Opacity")), 1);
    // Radius and stroke width are single numbers, so they follow the horizontal scale even when
    // the two scales differ.
    if (e.attributes.contains(QStringLiteral("Radius")))
        L["radius"] = number(e.attr(QStringLiteral("Radius")), 0) * P.scaleX;
    readBrush(e.child(e.tag + QStringLiteral(".Fill")), L, true);
    const double thickness = number(e.attr(QStringLiteral("StrokeThickness")), 0);
    const bool textual = t == "text" || t == "ticker";
    // Text and tickers get no stroke, even if the document gives them one.
    if (thickness > 0 && !textual) {
        readBrush(e.child(e.tag + QStringLiteral(".Stroke")), L, false);
        L["strokeWidth"] = thickness * P.scaleX;
    }
    if (const Node* crop = e.child(e.tag + QStringLiteral(".Crop")))
        if (const Node* c = crop->child(QStringLiteral("Crop"))) {
            const QStringList parts = c->attr(QStringLiteral("Range"), QStringLiteral("0,0,1,1")).split(QLatin1Char(','));
            // A crop without exactly four parts is ignored as a whole; a part that is not a number
            // takes the edge of the full range.
            if (parts.size() == 4)
                L["crop"] = {number(parts[0], 0), number(parts[1], 0), number(parts[2], 1), number(parts[3], 1)};
        }
    if (const Node* effects = e.child(e.tag + QStringLiteral(".Effects")))
        for (const Node& fx : effects->children) {
            const QString kind = fx.attr(QStringLiteral("Type"));
            if (kind == QLatin1String("Skew")) {
                const auto angle = pair(fx.attr(QStringLiteral("Angle"), QStringLiteral("0,0")), 0, 0);
                L["skewX"] = angle.first;
                L["skewY"] = angle.second;
            } else if (kind == QLatin1String("Shadow")) {
                const auto offset = pair(fx.attr(QStringLiteral("Offset"), QStringLiteral("5,5")), 5, 5);
                // The shadow's colour is fixed: black with the alpha 80 in the last two digits, in
                // the #RRGGBBAA order that gtColour() produces.
                L["shadow"] = {{"x", offset.first * P.scaleX}, {"y", offset.second * P.scaleY}, {"colour", "#00000080"}};
            }
        }
    if (textual) {
        std::string text = e.attr(QStringLiteral("Text")).toStdString();
        // The cap of every title text, whichever way it comes.
        if (text.size() > kMostTitleTextBytes) {
            if (import.refusal.isEmpty())
                import.refusal = QStringLiteral("The text of layer \"%1\" is longer than %2 KB")
                                     .arg(QString::fromStdString(L["name"].get<std::string>()))
                                     .arg(kMostTitleTextBytes >> 10);
            // The layer is left out here, and the refusal then makes gtTitleDefinition() give up
            // the whole title.
            return;
        }
        L["text"] = std::move(text);
        L["font"] = e.attr(QStringLiteral("FontFamily"), QStringLiteral("Segoe UI")).toStdString();
        L["size"] = number(e.attr(QStringLiteral("FontSize")), 32) * P.scaleY;
        L["weight"] = weightText(e.attr(QStringLiteral("FontWeight"), QStringLiteral("Normal")));
        // Text takes its colour from the element's fill; without one it is opaque white. A
        // transparent fill leaves the colour empty.
        std::string colour = L.contains("fill") ? L["fill"].get<std::string>() : "#FFFFFFFF";
        // A gradient is reduced to its first stop's colour. readBrush() writes "gradient" only
        // with at least one stop, so the element exists.
        if (L.contains("gradient"))
            colour = L["gradient"]["stops"][0][1].get<std::string>();
        L["colour"] = colour;
        // The fill now lives on as "colour", so text and ticker layers carry neither "fill" nor
        // "gradient".
        L.erase("fill");
        L.erase("gradient");
        const QString align = e.attr(QStringLiteral("TextAlign"), QStringLiteral("Left")).toLower();
        L["align"] = align == QLatin1String("center") ? "center" : align == QLatin1String("right") ? "right" : "left";
        const QString valign = e.attr(QStringLiteral("VerticalAlign"), QStringLiteral("Top")).toLower();
        // Vertical centring is called "middle" in the definition, unlike "center" for the
        // horizontal alignment above.
        L["valign"] = valign == QLatin1String("center") ? "middle" : valign == QLatin1String("bottom") ? "bottom" : "top";
        // Wrapping is on unless the document says "NoWrap", but never for a ticker.
        L["wrap"] = e.attr(QStringLiteral("TextWordWrapping"), QStringLiteral("Wrap")) != QLatin1String("NoWrap") && t == "text";
        L["shrink"] = e.attr(QStringLiteral("AutoSize")) == QLatin1String("Shrink");
        // Speed 4, the default, gives 160; zero and negative speeds are raised to 20, so a ticker
        // always moves.
        if (t == "ticker")
            L["speed"] = std::max(number(e.attr(QStringLiteral("Speed")), 4) * 40, 20.0);
    }
    if (t == "image") {
        QString reference;
        if (const Node* holder = e.child(QStringLiteral("Image.Bitmap")))
            if (const Node* bitmap = holder->child(QStringLiteral("Bitmap")))
                reference = bitmap->attr(QStringLiteral("Source"));
        // An image whose picture was not found stays in the title with an empty "src", so the
        // other layers keep their order.
        L["src"] = import.resources.value(reference).toStdString();
        L["sizeMode"] = e.attr(QStringLiteral("SizeMode"), QStringLiteral("Uniform")).toStdString();
    }
    const QString name = QString::fromStdString(L["name"].get<std::string>());
    // The element's own animation comes first; only without one does it take that of the layer
    // around it.
    auto anim = import.animations.constFind(name);
    if (anim == import.animations.cend() && !P.groupName.isEmpty())
        anim = import.animations.constFind(P.groupName);
    if (anim == import.animations.cend()) {
        L["animation"] = "None";
        L["delay"] = 0;
    } else {
        L["animation"] = animationKind(anim->kind).toStdString();
        if (!anim->direction.isEmpty())
            L["direction"] = anim->direction.toStdString();
        // The delay becomes a share of the whole animation time: 0.5 s of a total of 2 s gives
        // 0.25. The cap at 0.95 keeps every start before the end, and the test on `total` avoids a
        // division by zero.
        L["delay"] = import.total > 0 ? std::clamp(anim->delay / import.total, 0.0, 0.95) : 0.0;
    }
    import.layers.push_back(std::move(L));
}

// Adds elements in document order, with a Layer's content in the place of the Layer itself. The
// recursion can go no deeper than the depth readGtDocument() permits.
void walk(const Node& element, const Placement& P, Import& import)
{
    for (const Node& c : element.children) {
        if (c.tag != QLatin1String("Layer")) {
            convertElement(c, P, import);
            continue;
        }
        const auto location = pair(c.attr(QStringLiteral("Location"), QStringLiteral("0,0")), 0, 0);
        const auto dims = pair(c.attr(QStringLiteral("Dimensions"), QStringLiteral("0,0")), 0, 0);
        const Node* holder = c.child(QStringLiteral("Layer.Composition"));
        const Node* content = holder ? holder->child(QStringLiteral("Composition")) : nullptr;
        if (!content)
            continue;
        // Without a size of its own the composition counts as being as large as the layer, which
        // makes the scale 1.
        const double compW = number(content->attr(QStringLiteral("Width")), dims.first);
        const double compH = number(content->attr(QStringLiteral("Height")), dims.second);
        Placement inner;
        inner.offsetX = location.first * P.scaleX + P.offsetX;
        inner.offsetY = location.second * P.scaleY + P.offsetY;
        // Scales multiply down the tree: a layer 960 wide with a composition 1920 wide halves its
        // content, and inside a parent scaled by 0.5 the result is 0.25. Missing or zero sizes
        // leave the parent's scale unchanged.
        inner.scaleX = (dims.first > 0 && compW > 0 ? dims.first / compW : 1) * P.scaleX;
        inner.scaleY = (dims.second > 0 && compH > 0 ? dims.second / compH : 1) * P.scaleY;
        // The name replaces the outer one, even when empty, so an outer layer's animation does not
        // reach the content of a layer nested within it.
        inner.groupName = c.attr(QStringLiteral("Name"));
        walk(*content, inner, import);
    }
}

// Elements by local name with their attributes by local name (a repeated
// name keeps the last value); text is not kept.
class GtNodeBuilder : public XmlTreeBuilder {
public:
    explicit GtNodeBuilder(Node& root) : stack_{&root} {}

    // Past kMaxGtElements the read ends: no title holds that many, and each
    // costs a node of its own.
    bool finished() const override { return elements_ > kMaxGtElements; }

    void startElement(const XmlElementView& element) override
    {
        // The element that passes the limit is counted but not built; the count is what makes
        // finished() true.
        if (++elements_ > kMaxGtElements)
            return;
        Node node;
        node.tag = element.name.toString();
        for (const XmlAttributeView& a : element.attributes)
            node.attributes.insert(a.name.toString(), a.value.toString());
        Node* top = stack_.back();
        top->children.push_back(std::move(node));
        // The push may move the earlier siblings in memory, but those are closed and off the
        // stack. The stack points only to open elements, whose own lists stay put until they are
        // on top again.
        stack_.push_back(&top->children.back());
    }
    void endElement(bool) override
    {
        // The synthetic root is never popped, so back() is always valid.
        if (stack_.size() > 1)
            stack_.pop_back();
    }
    void characters(QStringView) override {}

private:
    std::vector<Node*> stack_;  // the synthetic root, then every open element
    int elements_ = 0;
};

}  // namespace

// The first match in document order, with case respected. The pointer leads into this node's
// children and holds only while that list is unchanged.
const Node* Node::child(const QString& name) const
{
    for (const Node& c : children)
        if (c.tag == name)
            return &c;
    return nullptr;
}

// The fallback is for a missing attribute only; one that is present but empty comes back empty,
// and number() then applies its own fallback.
QString Node::attr(const QString& name, const QString& fallback) const { return attributes.value(name, fallback); }

QString gtText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        QString out;
        // An odd byte at the end is ignored.
        const qsizetype units = (bytes.size() - 2) / 2;
        out.reserve(units);
        for (qsizetype i = 0; i < units; ++i) {
            const auto a = uchar(bytes[2 + 2 * i]), b = uchar(bytes[3 + 2 * i]);
            // Units are copied one by one, so surrogate pairs stay whole. In little-endian order
            // the bytes 41 00 make "A".
            out.append(QChar(char16_t(little ? (a | (b << 8)) : ((a << 8) | b))));
        }
        return out;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

namespace {

template <class Document>
Node readGtDocument(const Document& document, QString* error)
{
    Node root;
    GtNodeBuilder builder(root);
    // The document element and kMaxGtDepth levels below it; deeper, nothing
    // is used. Bytes are UTF-8 whatever they declare, as gtText reads them.
    const XmlReadResult read = readXml(document, builder, {.maxDepth = kMaxGtDepth + 1, .bytes = XmlBytes::Utf8});
    // Too deep, refused or too many elements throws the whole tree away and reports why. Any other
    // end keeps what was built up to that point, without an error text.
    if (read.end == XmlEnd::TooDeep || read.end == XmlEnd::Refused || builder.finished()) {
        if (error)
            *error = builder.finished() ? QStringLiteral("the document holds more than %1 elements").arg(kMaxGtElements)
                                        : QString::fromStdString(read.error);
        return {};
    }
    // The document element is moved out of the synthetic root; without one the caller gets a Node
    // with an empty tag.
    return root.children.empty() ? Node() : std::move(root.children.front());
}

}  // namespace

Node readGtXml(const QString& text, QString* error) { return readGtDocument(text, error); }

Node readGtXml(const QByteArray& bytes, QString* error)
{
    // The reader is told that bytes are UTF-8, so UTF-16 must be decoded first and go in as text.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return readGtDocument(gtText(bytes), error);
    return readGtDocument(bytes, error);
}

std::string gtColour(const QString& text)
{
    const QString t = text.trimmed();
    // The alpha moves from the front to the end: "#80ff0000" becomes "#FF000080". Other forms,
    // such as names or "#RRGGBB", are only trimmed.
    if (t.startsWith(QLatin1Char('#')) && t.size() == 9)
        return (QLatin1Char('#') + t.mid(3, 6) + t.mid(1, 2)).toUpper().toStdString();
    return t.toStdString();
}

std::optional<Json> gtTitleDefinition(const QString& path, QString* error, const QString& readFrom)
{
    // `readFrom` only replaces where the bytes come from. The suffix, the title's name and the
    // folder for relative pictures still follow `path`.
    const QString& from = readFrom.isEmpty() ? path : readFrom;
    auto fail = [&](const QString& message) -> std::optional<Json> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QFileInfo info(path);
    const bool package = info.suffix().toLower() == QLatin1String("gtzip");
    Import import;
    QByteArray document;
    Package zip;
    if (package) {
        if (!zip.open(from))
            return fail(QStringLiteral("Not a GT title (no ZIP)"));
        document = zip.read(QStringLiteral("document.xml"), kMaxDocumentBytes);
    } else {
        // This local hides the parameter of the same name; fail() still writes to the caller's
        // pointer, which it captured earlier.
        QString error;
        const std::optional<QByteArray> read = tryReadBoundedFile(from, kMaxDocumentBytes, &error);
        // The two messages are told apart by the words "larger than" in the reader's error, so a
        // change to that wording changes what is shown here.
        if (!read)
            return fail(error.contains(QStringLiteral("larger than")) ? QStringLiteral("The title document is too large")
                                                                      : QStringLiteral("Cannot read the file"));
        document = *read;
    }
    if (document.isEmpty())
        return fail(QStringLiteral("No document.xml in the title"));
    QString unread;
    const Node root = readGtXml(document, &unread);
    // A tree thrown away by readGtDocument() has an empty tag and ends here too, with the reason
    // in `unread`.
    if (root.tag != QLatin1String("Composition"))
        return fail(unread.isEmpty() ? QStringLiteral("Not a GT title document")
                                     : QStringLiteral("Not a GT title document: ") + unread);
    if (package)
        extractResources(zip, root, info, import);
    else
        findBitmaps(root, info.absoluteDir(), import);
    for (const Node& board : root.children) {
        // Only storyboards without a Type are used. If an object is animated more than once, the
        // last entry read replaces the earlier ones.
        if (board.tag != QLatin1String("Storyboard") || !board.attr(QStringLiteral("Type")).isEmpty())
            continue;
        const Node* list = board.child(QStringLiteral("Storyboard.Animations"));
        if (!list)
            continue;
        for (const Node& a : list->children) {
            Animation anim{a.tag, a.attr(QStringLiteral("Direction")), number(a.attr(QStringLiteral("Delay")), 0),
                           number(a.attr(QStringLiteral("Duration")), 0.5)};
            import.animations[a.attr(QStringLiteral("Object"))] = anim;
        }
    }
    // Needs the full set of animations: one with delay 1 and duration 0.5 makes the total at least
    // 1.5 s.
    for (const Animation& a : import.animations)
        import.total = std::max(import.total, a.delay + a.duration);
    walk(root, Placement{}, import);
    if (!import.refusal.isEmpty())
        return fail(import.refusal);
    Json doc = Json::object();
    doc["format"] = "Kavren-title";
    // Only the last suffix is cut: "news.lower.gtzip" is named "news.lower".
    doc["name"] = info.completeBaseName().toStdString();
    doc["category"] = "GT";
    doc["width"] = number(root.attr(QStringLiteral("Width")), 1920);
    doc["height"] = number(root.attr(QStringLiteral("Height")), 1080);
    // Seconds to milliseconds, with a floor: a total of 1.2 gives 1200, and a title without
    // animations gets 300.
    doc["inMs"] = std::max(import.total * 1000, 300.0);
    doc["layers"] = std::move(import.layers);
    return doc;
}

}  // namespace kvn::titles
