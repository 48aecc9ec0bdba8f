/*
 * Gathers what one slide inherits and finds the shapes its placeholders follow. The constructor
 * walks the relationships from slide to layout to master to theme, then takes colours, fonts, the
 * colour map and the scale from them. resolvePlaceholder relies on that chain later, searching the
 * layout and master trees with findPlaceholder. The pointers lead into parts cached by the
 * package, so the package must outlive the context.
 */
#include "sources/presentation/pptx/slide_context.h"

#include <QDir>

namespace kvn::pptx {

namespace {

// The type assumed for a "ph" without a "type" attribute.
const QString kObj = QStringLiteral("obj");

bool isPlaceholderShape(const Node& n) { return n.name == QLatin1String("sp") || n.name == QLatin1String("pic"); }

// The master's placeholder type for a slide's.
QString masterTypeOf(const QString& slideType)
{
    // These content types share the master's "body" placeholder: "chart" becomes "body", while
    // "dt" passes through unchanged.
    static const QStringList bodyTypes{"subTitle", "obj", "chart", "tbl", "dgm", "media", "pic", "clipArt"};
    if (slideType == QLatin1String("ctrTitle"))
        return QStringLiteral("title");
    return bodyTypes.contains(slideType) ? QStringLiteral("body") : slideType;
}

// A layout placeholder's own type, where it overrides the master type.
std::optional<QString> layoutOverride(const QString& layoutType)
{
    static const QStringList kept{"dt", "ftr", "sldNum", "title"};
    if (layoutType == QLatin1String("ctrTitle"))
        return QStringLiteral("title");
    if (kept.contains(layoutType))
        return layoutType;
    return std::nullopt;
}

// The first "srgbClr" or "sysClr" decides. A system colour uses its stored "lastClr", or else
// white for "window" and black for other names. Bad hex digits give an invalid colour, which
// loadTheme skips.
std::optional<QColor> schemeEntryColour(const Node& entry)
{
    for (const Node& c : entry.children) {
        if (c.name == QLatin1String("srgbClr"))
            return QColor(QLatin1Char('#') + c.attribute(QStringLiteral("val")));
        if (c.name == QLatin1String("sysClr")) {
            const bool window = c.attribute(QStringLiteral("val")) == QLatin1String("window");
            return QColor(QLatin1Char('#') +
                          c.attribute(QStringLiteral("lastClr"), window ? QStringLiteral("FFFFFF") : QStringLiteral("000000")));
        }
    }
    return std::nullopt;
}

}  // namespace

const Node* placeholderOf(const Node& shape)
{
    for (const char* props : {"nvSpPr", "nvPicPr", "nvCxnSpPr", "nvGraphicFramePr"})
        if (const Node* nv = shape.child(QLatin1String(props)))
            if (const Node* ph = nv->path(QStringLiteral("nvPr/ph")))
                return ph;
    return nullptr;
}

// Groups are entered in document order, so a match inside an earlier group wins over a later
// top-level shape. The returned shape may therefore be nested.
const Node* findPlaceholder(const Node& tree, const QString& type, const QString& idx, PlaceholderMatch match)
{
    for (const Node& c : tree.children) {
        if (c.name == QLatin1String("grpSp")) {
            if (const Node* hit = findPlaceholder(c, type, idx, match))
                return hit;
            continue;
        }
        if (!isPlaceholderShape(c))
            continue;
        const Node* ph = placeholderOf(c);
        if (!ph)
            continue;
        // An empty idx must not match: attribute() returns empty text for a missing "idx", so two
        // placeholders without one would otherwise pair up.
        const bool hit = match == PlaceholderMatch::ByIdx
                             ? !idx.isEmpty() && ph->attribute(QStringLiteral("idx")) == idx
                             : ph->attribute(QStringLiteral("type"), kObj) == type;
        if (hit)
            return &c;
    }
    return nullptr;
}

SlideContext::SlideContext(Package& package_, const Part& presentation_, const Part& slide_, int slideNumber_,
                           QSizeF slideSize_, QSize pictureSize_)
    : package(package_), presentation(presentation_), slide(slide_), slideNumber(slideNumber_),
      slideSize(slideSize_), pictureSize(pictureSize_)
{
    // Each link needs the one before it; where one is missing, the rest stay null and the defaults
    // remain.
    layout = package.relatedPart(slide, QStringLiteral("/slideLayout"));
    master = layout ? package.relatedPart(*layout, QStringLiteral("/slideMaster")) : nullptr;
    theme = master ? package.relatedPart(*master, QStringLiteral("/theme")) : nullptr;
    if (theme)
        loadTheme(theme->root);
    if (master)
        if (const Node* map = master->root.child(QStringLiteral("clrMap")))
            colourMap = map->attributes;
    // An override replaces the master's map as a whole; the two are not merged.
    if (const Node* over = slide.root.path(QStringLiteral("clrMapOvr/overrideClrMapping")))
        colourMap = over->attributes;
    tableStyles = package.part(QDir::cleanPath(presentation.folder + QStringLiteral("/tableStyles.xml")));
    // The scale comes from the width alone: 1920 pixels for 12192000 EMU is about 0.000157. The
    // height follows only if both sizes have the same proportions.
    if (slideSize.width() > 0)
        scale = pictureSize.width() / slideSize.width();
}

// Missing theme elements leave the current values, so a font without its "latin" element stays
// Arial. formatScheme points into themeRoot, which must therefore outlive this context.
void SlideContext::loadTheme(const Node& themeRoot)
{
    if (const Node* scheme = themeRoot.path(QStringLiteral("themeElements/clrScheme")))
        for (const Node& entry : scheme->children)
            if (const std::optional<QColor> colour = schemeEntryColour(entry); colour && colour->isValid())
                themeColours[entry.name] = *colour;
    if (const Node* fonts = themeRoot.path(QStringLiteral("themeElements/fontScheme"))) {
        if (const Node* major = fonts->path(QStringLiteral("majorFont/latin")))
            majorFont = major->attribute(QStringLiteral("typeface"));
        if (const Node* minor = fonts->path(QStringLiteral("minorFont/latin")))
            minorFont = minor->attribute(QStringLiteral("typeface"));
    }
    formatScheme = themeRoot.path(QStringLiteral("themeElements/fmtScheme"));
}

PlaceholderRef SlideContext::resolvePlaceholder(const Node* ph, const Part& holder) const
{
    PlaceholderRef ref;
    if (!ph)
        return ref;
    const QString type = ph->attribute(QStringLiteral("type"), kObj);
    const QString idx = ph->attribute(QStringLiteral("idx"));
    // The holder is recognised by address, so callers must pass the context's own Part, not a
    // copy. Only a slide's placeholders look in the layout.
    if (&holder == &slide && layout)
        if (const Node* tree = layout->root.path(QStringLiteral("cSld/spTree"))) {
            // The idx is tried first because it tells apart several placeholders of one type; the
            // type is the fallback.
            ref.layoutShape = findPlaceholder(*tree, type, idx, PlaceholderMatch::ByIdx);
            if (!ref.layoutShape)
                ref.layoutShape = findPlaceholder(*tree, type, idx, PlaceholderMatch::ByType);
        }
    QString masterType = masterTypeOf(type);
    // The layout can correct the type: a slide placeholder without a type whose idx matches the
    // layout's "dt" is looked up as "dt", not "body".
    if (ref.layoutShape)
        if (const Node* layoutPh = placeholderOf(*ref.layoutShape))
            if (const std::optional<QString> own = layoutOverride(layoutPh->attribute(QStringLiteral("type"), kObj)))
                masterType = *own;
    // A placeholder on the master itself has nothing above it, so the search is skipped.
    if (master && &holder != master)
        if (const Node* tree = master->root.path(QStringLiteral("cSld/spTree")))
            ref.masterShape = findPlaceholder(*tree, masterType, {}, PlaceholderMatch::ByType);
    // Set even when no master shape was found, so callers still learn the kind of placeholder.
    ref.type = masterType;
    return ref;
}

}  // namespace kvn::pptx
