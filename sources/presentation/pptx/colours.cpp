// DrawingML colour elements: the base colour by element kind, then each
// child transform in document order.
#include "sources/presentation/pptx/slide_context.h"

#include <algorithm>

namespace kvn::pptx {

namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Text that does not parse, including an empty string, becomes black, so the callers get a valid
// colour whatever the attribute holds.
QColor hexColour(const QString& hex)
{
    const QColor c(QLatin1Char('#') + hex);
    return c.isValid() ? c : QColor(Qt::black);
}

// The transform's value as a fraction; 1 when absent or not a number.
double transformValue(const Node& t) { return t.number(QStringLiteral("val"), 100000) / 100000; }

// Applies one child transform and returns a new colour; an unknown name returns the colour
// unchanged. With lightness 0.4, lumMod 75000 gives 0.3, and a following lumOff 25000 gives 0.55.
QColor transformed(QColor c, const Node& t)
{
    const double v = transformValue(t);
    float h = 0, s = 0, l = 0, a = 0;
    // A grey has no hue and Qt reports -1 for it. fromHslF accepts that value, so h is handed back
    // unclamped; clamping it to 0 would turn a grey into a red hue once saturation is added.
    c.getHslF(&h, &s, &l, &a);
    const auto hsl = [&](double nh, double ns, double nl, double na) {
        return QColor::fromHslF(float(nh), float(ns), float(nl), float(na));
    };
    if (t.name == QLatin1String("lumMod"))
        return hsl(h, s, clamp01(l * v), a);
    if (t.name == QLatin1String("lumOff"))
        return hsl(h, s, clamp01(l + v), a);
    if (t.name == QLatin1String("satMod"))
        return hsl(h, clamp01(s * v), l, a);
    if (t.name == QLatin1String("alpha"))
        return hsl(h, s, l, clamp01(v));
    if (t.name == QLatin1String("alphaMod"))
        return hsl(h, s, l, clamp01(a * v));
    // Shade and tint work on the RGB channels and keep alpha. For a channel of 0.8, shade 50000
    // gives 0.4, while tint 40000 gives 0.8 * 0.4 + 0.6 = 0.92, which is nearer to white.
    const auto channels = [&](auto f) {
        return QColor::fromRgbF(float(clamp01(f(c.redF()))), float(clamp01(f(c.greenF()))),
                                float(clamp01(f(c.blueF()))), c.alphaF());
    };
    if (t.name == QLatin1String("shade"))
        return channels([v](double ch) { return ch * v; });
    if (t.name == QLatin1String("tint"))
        return channels([v](double ch) { return ch * v + 1 - v; });
    return c;
}

}  // namespace

// The name goes through colourMap first and the fixed aliases second, so a mapping of "tx1"
// overrides its default "dk1". A name in neither, such as "accent1", is looked up in the theme as
// it stands; one the theme lacks gives black.
QColor SlideContext::schemeColour(const QString& name) const
{
    static const std::map<QString, QString> aliases{{"bg1", "lt1"}, {"tx1", "dk1"}, {"bg2", "lt2"}, {"tx2", "dk2"}};
    QString entry = name;
    if (const auto mapped = colourMap.find(name); mapped != colourMap.end())
        entry = mapped->second;
    else if (const auto alias = aliases.find(name); alias != aliases.end())
        entry = alias->second;
    const auto found = themeColours.find(entry);
    return found == themeColours.end() ? QColor(Qt::black) : found->second;
}

// An invalid result means that the element is not a colour at all, which firstColour relies on to
// skip other children. A recognised element with unusable values falls back to black or to clamped
// channels instead.
QColor SlideContext::colour(const Node& e, const QColor& placeholder) const
{
    QColor c;
    const QString val = e.attribute(QStringLiteral("val"));
    if (e.name == QLatin1String("srgbClr")) {
        c = hexColour(val);
    } else if (e.name == QLatin1String("schemeClr")) {
        c = val == QLatin1String("phClr") ? (placeholder.isValid() ? placeholder : QColor(Qt::black)) : schemeColour(val);
    } else if (e.name == QLatin1String("sysClr")) {
        // The colour stored in lastClr is preferred to asking the system; without it "window" is
        // white and other names are black.
        c = hexColour(e.attribute(QStringLiteral("lastClr"),
                                  val == QLatin1String("window") ? QStringLiteral("FFFFFF") : QStringLiteral("000000")));
    } else if (e.name == QLatin1String("prstClr")) {
        c = QColor::fromString(val.toLower());
        if (!c.isValid())
            c = Qt::black;
    } else if (e.name == QLatin1String("scrgbClr")) {
        c = QColor::fromRgbF(float(clamp01(e.number("r", 0) / 100000)), float(clamp01(e.number("g", 0) / 100000)),
                             float(clamp01(e.number("b", 0) / 100000)));
    } else if (e.name == QLatin1String("hslClr")) {
        // Hue is in 60000ths of a degree, and 360 * 60000 = 21600000 is the full circle, so
        // 10800000 gives 0.5.
        c = QColor::fromHslF(float(clamp01(e.number("hue", 0) / 21600000)), float(clamp01(e.number("sat", 0) / 100000)),
                             float(clamp01(e.number("lum", 0) / 100000)));
    } else {
        return {};
    }
    // The transforms build on each other and clamp at each step, so swapping two of them can
    // change the result.
    for (const Node& t : e.children)
        c = transformed(c, t);
    return c;
}

QColor SlideContext::firstColour(const Node* parent, const QColor& placeholder) const
{
    if (!parent)
        return {};
    for (const Node& c : parent->children)
        if (const QColor found = colour(c, placeholder); found.isValid())
            return found;
    return {};
}

}  // namespace kvn::pptx
