// The inherited properties of text: a shape's style chain from the
// presentation defaults through the master's text styles and placeholder
// list styles to its own, and the reading of paragraph and run properties.
#include "sources/presentation/pptx/shape_helpers.h"
#include "sources/presentation/pptx/slide_context.h"

#include <QFont>
#include <algorithm>
#include <cmath>

namespace kvn::pptx {

namespace {

// Sizes in points are kept to what an editor allows, lengths to about 100 m.
constexpr double kMaxPoints = 4000;
// Only these two spellings count as true; any other value, an empty one included, reads as false.
bool isTrue(const QString& v) { return v == QLatin1String("1") || v == QLatin1String("true"); }

}  // namespace

// Collects where a shape's text properties come from, without merging them. The vectors run from
// weakest to strongest, so a reader applies them front to back and lets later entries overwrite.
// The shape's own list style stays apart in ownListStyle rather than closing the chain.
TextStyle SlideContext::shapeTextStyle(const Node& shape, const PlaceholderRef& ref) const
{
    TextStyle style;
    if (const Node* defaults = presentation.root.child(QStringLiteral("defaultTextStyle")))
        style.listStyles.push_back(defaults);
    // A shape without a placeholder type skips the master's text styles and keeps only the
    // presentation defaults below its own. With a type, "ctrTitle" picks titleStyle, "sldNum"
    // picks otherStyle, and a type not named here, such as "subTitle", falls to bodyStyle.
    if (master && !ref.type.isEmpty())
        if (const Node* styles = master->root.child(QStringLiteral("txStyles"))) {
            static const QStringList other{"dt", "ftr", "sldNum"};
            const char* name = ref.type == QLatin1String("title") || ref.type == QLatin1String("ctrTitle") ? "titleStyle"
                               : other.contains(ref.type)                                                  ? "otherStyle"
                                                                                                           : "bodyStyle";
            if (const Node* chosen = styles->child(QLatin1String(name)))
                style.listStyles.push_back(chosen);
        }
    // Master, then layout, then the shape itself: this order is the precedence, so it must not
    // change. Either placeholder pointer may be null, and a holder without a text body adds
    // nothing.
    for (const Node* holder : {ref.masterShape, ref.layoutShape, &shape}) {
        const Node* body = holder ? holder->child(QStringLiteral("txBody")) : nullptr;
        if (!body)
            continue;
        // A text body may lack either child. The null is still pushed, so whoever walks listStyles
        // or bodyProps has to check each entry.
        const Node* list = body->child(QStringLiteral("lstStyle"));
        if (holder == &shape)
            style.ownListStyle = list;
        else
            style.listStyles.push_back(list);
        style.bodyProps.push_back(body->child(QStringLiteral("bodyPr")));
    }
    // An unresolved colour leaves textColour unset, so the painter can tell "no colour given" from
    // a real one.
    if (const Node* fontRef = shape.path(QStringLiteral("style/fontRef")))
        if (const QColor c = firstColour(fontRef, QColor()); c.isValid())
            style.textColour = c;
    return style;
}

// Overlays one level of properties on what weaker levels left in props. Only what the element
// states is written, so the caller must apply levels from weakest to strongest. A null element
// changes nothing.
void SlideContext::readParagraphProps(ParagraphProps& props, const Node* e) const
{
    if (!e)
        return;
    if (e->attributes.count(QStringLiteral("algn")))
        props.alignment = e->attribute(QStringLiteral("algn"));
    // Presence is tested before reading, so an explicit 0 overrides an inherited margin while a
    // missing attribute keeps it. Negative values are allowed, within the same limit on both
    // sides.
    if (e->attributes.count(QStringLiteral("marL")))
        props.marginLeft = bounded(e->number(QStringLiteral("marL"), 0), -kMaxEmu, kMaxEmu);
    if (e->attributes.count(QStringLiteral("indent")))
        props.indent = bounded(e->number(QStringLiteral("indent"), 0), -kMaxEmu, kMaxEmu);
    if (const Node* s = e->child(QStringLiteral("lnSpc")))
        props.lineSpacing = readSpacing(*s);
    if (const Node* s = e->child(QStringLiteral("spcBef")))
        props.spaceBefore = readSpacing(*s);
    if (const Node* s = e->child(QStringLiteral("spcAft")))
        props.spaceAfter = readSpacing(*s);
    // With none of the three bullet elements present, the inherited bullet stays. Should several
    // occur together, the later test wins: a character beats none, and automatic numbering beats
    // both.
    if (e->child(QStringLiteral("buNone")))
        props.bullet = BulletKind::None;
    if (const Node* c = e->child(QStringLiteral("buChar"))) {
        props.bullet = BulletKind::Char;
        props.bulletChar = c->attribute(QStringLiteral("char"));
    }
    if (const Node* n = e->child(QStringLiteral("buAutoNum"))) {
        props.bullet = BulletKind::AutoNumber;
        props.numberType = n->attribute(QStringLiteral("type"), QStringLiteral("arabicPeriod"));
        // The value is bounded before the cast so that it fits an int: 40000 becomes 32767, a
        // negative start becomes 0, and a missing one counts from 1.
        props.numberStart = int(std::trunc(bounded(n->number(QStringLiteral("startAt"), 1), 0, kMaxAutoNumber)));
    }
    if (const Node* f = e->child(QStringLiteral("buFont")))
        if (f->attributes.count(QStringLiteral("typeface")))
            props.bulletFont = f->attribute(QStringLiteral("typeface"));
    if (const Node* c = e->child(QStringLiteral("buClr")))
        props.bulletColour = firstColour(c, QColor());
    // The file counts in thousandths of a percent, so 45000 gives 0.45 of the text size. A missing
    // value means 100000, the full size.
    if (const Node* s = e->child(QStringLiteral("buSzPct")))
        props.bulletSize = bounded(s->number(QStringLiteral("val"), 100000) / 100000, 0, 40);
    // Run defaults build up across levels in the same way, since a missing defRPr is a null that
    // readRunProps ignores.
    readRunProps(props.defaults, e->child(QStringLiteral("defRPr")));
}

// Overlays run properties on props under the same rule as paragraphs: absent means inherited. The
// hyperlink step has to stay last because it overrides what the earlier steps set.
void SlideContext::readRunProps(RunProps& props, const Node* e) const
{
    if (!e)
        return;
    // Separates a missing attribute from a false one: b="0" switches inherited bold off, while no
    // b at all leaves it on.
    const auto has = [e](const char* name) { return e->attributes.count(QLatin1String(name)) > 0; };
    // Sizes come in hundredths of a point, so 1800 is 18 pt.
    if (has("sz"))
        props.size = bounded(e->number(QStringLiteral("sz"), 0) / 100, 0, kMaxPoints);
    if (has("b"))
        props.bold = isTrue(e->attribute(QStringLiteral("b")));
    if (has("i"))
        props.italic = isTrue(e->attribute(QStringLiteral("i")));
    // Every underline style other than "none" is reduced to one plain underline; strike below
    // treats its variants alike.
    if (has("u"))
        props.underline = e->attribute(QStringLiteral("u")) != QLatin1String("none");
    if (has("strike"))
        props.strike = e->attribute(QStringLiteral("strike")) != QLatin1String("noStrike");
    // Thousandths of a percent become percent: 30000 raises by 30, -25000 lowers by 25.
    if (has("baseline"))
        props.baseline = bounded(e->number(QStringLiteral("baseline"), 0) / 1000, -1000, 1000);
    // Small capitals are not kept: cap="small" stores false, which also ends inherited capitals.
    if (has("cap"))
        props.allCaps = e->attribute(QStringLiteral("cap")) == QLatin1String("all");
    // A run has one flat colour. A solid fill is preferred, and a gradient is stood in for by its
    // first listed stop, read only when the stop list is not empty.
    if (const Node* solid = e->child(QStringLiteral("solidFill")))
        props.colour = firstColour(solid, QColor());
    else if (const Node* stops = e->path(QStringLiteral("gradFill/gsLst")); stops && !stops->children.empty())
        props.colour = firstColour(&stops->children.front(), QColor());
    if (const Node* latin = e->child(QStringLiteral("latin")))
        if (latin->attributes.count(QStringLiteral("typeface")))
            props.typeface = resolveTypeface(latin->attribute(QStringLiteral("typeface")));
    // A link takes the theme's link colour and an underline even if the run states its own fill or
    // u="none".
    if (e->child(QStringLiteral("hlinkClick"))) {
        props.colour = schemeColour(QStringLiteral("hlink"));
        props.underline = true;
    }
}

// Theme references such as "+mj-lt" become the theme's heading or body font. The Latin, East Asian
// and complex-script forms share one font per group, and an ordinary family name passes through
// unchanged.
QString SlideContext::resolveTypeface(const QString& typeface) const
{
    static const QStringList major{"+mj-lt", "+mj-ea", "+mj-cs"}, minor{"+mn-lt", "+mn-ea", "+mn-cs"};
    if (major.contains(typeface))
        return majorFont;
    if (minor.contains(typeface))
        return minorFont;
    return typeface;
}

QFont SlideContext::runFont(const RunProps& props, double fontScale) const
{
    // An empty typeface, whether unset or from a theme without a heading font, falls back to the
    // body font, and then to Arial.
    QString first = props.typeface.isEmpty() ? minorFont : props.typeface;
    if (first.isEmpty())
        first = QStringLiteral("Arial");
    QFont font;
    // A typeface this machine lacks falls through to the metric-compatible
    // stand-ins of the common Office fonts.
    font.setFamilies({first, QStringLiteral("Carlito"), QStringLiteral("Arial"), QStringLiteral("Helvetica Neue"),
                      QStringLiteral("Noto Sans")});
    // Points become EMU (12700 each) and then pixels through scale. With 6350 EMU to a pixel, the
    // default 18 pt is 228600 EMU, or 36 pixels; a fontScale of 0.9 gives 32.4, rounded to 32.
    const double pixels = fontScale * props.size.value_or(18) * 12700 * scale;
    // QFont accepts only pixel sizes above zero, so tiny text is held at 1.
    font.setPixelSize(int(std::lround(bounded(pixels, 1, 1e5))));
    font.setWeight(props.bold.value_or(false) ? QFont::Bold : QFont::Normal);
    font.setItalic(props.italic.value_or(false));
    font.setHintingPreference(QFont::PreferNoHinting);
    if (props.allCaps)
        font.setCapitalization(QFont::AllUppercase);
    return font;
}

}  // namespace kvn::pptx
