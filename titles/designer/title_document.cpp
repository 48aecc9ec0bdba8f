/*
 * Reads and builds JSON title documents without a fixed schema. The typed getters turn a missing
 * or mistyped key into a default, and the layer code reads document sizes and layer names through
 * them. makeLayer joins a unique name, shared keys and a part that depends on the type, but leaves
 * adding the layer to its caller. Add each new layer before making the next: two calls on the same
 * unchanged document give the same name.
 */
#include "titles/designer/title_document.h"

#include <QStringList>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn::titles {
namespace {

struct LayerKind {
    const char* type;
    const char* label;
};
// One table serves both the type list and the labels. A new row appears in both, but typePart
// needs a branch of its own for it, or the new type gets the keys of an image.
constexpr std::array<LayerKind, 5> kLayerKinds{{
    {"text", "Text"},
    {"rect", "Rectangle"},
    {"ellipse", "Ellipse"},
    {"image", "Image"},
    {"ticker", "Ticker"},
}};

// Halves go away from zero: a width of 1921 puts a text layer at 960.5 - 400 = 560.5, which
// becomes 561.
double roundedHalfAway(double v)
{
    return std::round(v);
}

// The type part of a new layer for a W × H document; "image" covers every
// type the table does not name.
Json typePart(const std::string& type, double W, double H)
{
    // Centres an 800 by 120 box: in a 1920 by 1080 document x is 960 - 400 = 560 and y is 540 - 60
    // = 480. A document narrower than 800 gives a negative x, which is kept so that the box stays
    // centred.
    if (type == "text")
        return {{"x", roundedHalfAway(W / 2 - 400)},
                {"y", roundedHalfAway(H / 2 - 60)},
                {"w", 800},
                {"h", 120},
                {"text", "Text"},
                {"font", "Segoe UI"},
                {"size", 72},
                {"weight", "700"},
                {"italic", false},
                {"colour", "#FFFFFF"},
                {"align", "center"},
                {"valign", "middle"},
                {"wrap", true}};
    // A strip over the whole width: at height 1080 it starts at 960 and ends at 1040, 40 above the
    // bottom edge.
    if (type == "ticker")
        return {{"x", 0},
                {"y", H - 120},
                {"w", W},
                {"h", 80},
                {"text", "Scrolling ticker text \u2022 add your text here \u2022"},
                {"font", "Segoe UI"},
                {"size", 44},
                {"weight", "600"},
                {"italic", false},
                {"colour", "#FFFFFF"},
                {"speed", 150},
                {"animation", "None"}};
    if (type == "rect")
        return {{"x", roundedHalfAway(W / 2 - 300)},
                {"y", roundedHalfAway(H / 2 - 100)},
                {"w", 600},
                {"h", 200},
                {"fill", "#1F4FA8"},
                {"stroke", "#FFFFFF"},
                {"strokeWidth", 0},
                {"radius", 0}};
    if (type == "ellipse")
        return {{"x", roundedHalfAway(W / 2 - 150)},
                {"y", roundedHalfAway(H / 2 - 150)},
                {"w", 300},
                {"h", 300},
                {"fill", "#C62828"},
                {"stroke", "#FFFFFF"},
                {"strokeWidth", 0}};
    return {
        {"x", roundedHalfAway(W / 2 - 200)}, {"y", roundedHalfAway(H / 2 - 200)}, {"w", 400}, {"h", 400}, {"src", ""}};
}

// Compares whole names, case-sensitively. A layer being renamed passes its own index as skip so
// that it does not collide with itself; -1 matches no index, so each layer is checked. A document
// without a layer array has no names taken.
bool nameTaken(const Json& document, const std::string& name, int skip)
{
    const auto layers = document.is_object() ? document.find("layers") : document.end();
    if (!document.is_object() || layers == document.end() || !layers->is_array())
        return false;
    for (int i = 0; i < int(layers->size()); ++i)
        if (i != skip && stringOr((*layers)[i], "name", "") == name)
            return true;
    return false;
}

}  // namespace

double numberOr(const Json& value, const char* key, double fallback)
{
    if (!value.is_object())
        return fallback;
    // The type is tested before get, which throws on a mismatch. Integers and floating-point
    // numbers both pass, while a number written as a string gives the fallback.
    const auto it = value.find(key);
    return it != value.end() && it->is_number() ? it->get<double>() : fallback;
}

std::string stringOr(const Json& value, const char* key, const std::string& fallback)
{
    if (!value.is_object())
        return fallback;
    const auto it = value.find(key);
    return it != value.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool boolOr(const Json& value, const char* key, bool fallback)
{
    if (!value.is_object())
        return fallback;
    const auto it = value.find(key);
    return it != value.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

QString layerTypeLabel(const std::string& type)
{
    for (const LayerKind& kind : kLayerKinds)
        if (type == kind.type)
            return QString::fromLatin1(kind.label);
    return QString::fromStdString(type);
}

const std::vector<std::string>& designerLayerTypes()
{
    // Built on the first call and then shared; C++ runs the initialiser of a local static once,
    // and the returned reference stays valid afterwards.
    static const std::vector<std::string> types = [] {
        std::vector<std::string> out;
        for (const LayerKind& kind : kLayerKinds)
            out.emplace_back(kind.type);
        return out;
    }();
    return types;
}

Json makeLayer(const std::string& type, const Json& document)
{
    // The fallbacks cover an absent or non-numeric size only. A size of 0 or less is used as it
    // stands; readDesignerTitle replaces those when a file is read.
    const double W = numberOr(document, "width", 1920), H = numberOr(document, "height", 1080);
    // The "1" makes numbering start there: the first text layer is "Text1", and with "Text1" and
    // "Text2" taken the next is "Text3". The new layer has no index yet, hence -1.
    Json layer = {{"name", uniqueLayerName(document, layerTypeLabel(type).toStdString() + "1", -1)},
                  {"type", type},
                  {"rotation", 0},
                  {"opacity", 1},
                  {"visible", true},
                  {"animation", "Fade"},
                  {"delay", 0}};
    // Kept in a named value because items() refers to the object it walks over, which must live as
    // long as the loop.
    const Json part = typePart(type, W, H);
    // Runs after the shared keys are set, so the type's own value wins: a ticker ends with
    // "animation" as "None" instead of "Fade".
    for (const auto& [key, value] : part.items())
        layer[key] = value;
    return layer;
}

std::string uniqueLayerName(const Json& document, const std::string& wanted, int skip)
{
    // Dots go before the trim, so ". Name" also loses the space behind its dot. A name made only
    // of dots and spaces ends up empty and becomes "Layer".
    QString cleaned = QString::fromStdString(wanted).remove(QLatin1Char('.')).trimmed();
    if (cleaned.isEmpty())
        cleaned = QStringLiteral("Layer");
    const std::string name = cleaned.toStdString();
    if (!nameTaken(document, name, skip))
        return name;
    // Dropping the final digits continues a series instead of lengthening it: a taken "Bar7" leads
    // to "Bar1", "Bar2" and so on, not "Bar71". The result can therefore have a lower number than
    // the one asked for.
    std::string base = name;
    while (!base.empty() && base.back() >= '0' && base.back() <= '9')
        base.pop_back();
    // Ends at the latest one step past the number of layers, since each layer can block only one
    // candidate.
    for (int n = 1;; ++n) {
        const std::string candidate = base + std::to_string(n);
        if (!nameTaken(document, candidate, skip))
            return candidate;
    }
}

Json emptyTitleDocument()
{
    return {
        {"format", "Kavren-title"}, {"name", "Untitled"}, {"width", 1920}, {"height", 1080}, {"layers", Json::array()}};
}

Json starterTitleDocument()
{
    Json doc = emptyTitleDocument();
    const Json common = {{"rotation", 0}, {"opacity", 1}, {"visible", true}};
    const Json text = {{"font", "Segoe UI"}, {"weight", "700"},    {"italic", false},    {"colour", "#FFFFFF"},
                       {"align", "left"},    {"valign", "middle"}, {"animation", "Fade"}};
    Json bar = {{"name", "Bar"},     {"type", "rect"},      {"x", 140},
                {"y", 790},          {"w", 1100},           {"h", 160},
                {"fill", "#1F4FA8"}, {"stroke", "#FFFFFF"}, {"strokeWidth", 0},
                {"radius", 6},       {"animation", "Wipe"}, {"delay", 0}};
    Json headline = {{"name", "Headline"}, {"type", "text"}, {"x", 180},    {"y", 800}, {"w", 1040}, {"h", 86},
                     {"text", "HEADLINE"}, {"size", 64},     {"delay", 0.1}};
    Json description = {{"name", "Description"}, {"type", "text"}, {"x", 180},    {"y", 882}, {"w", 1040}, {"h", 56},
                        {"text", "Description"}, {"size", 36},     {"delay", 0.2}};
    // update overwrites keys that are already there, so the description's own weight and colour
    // have to be set after it.
    headline.update(text);
    description.update(text);
    description["weight"] = "500";
    description["colour"] = "#DCE6F5";
    // Pointers let the loop change the three objects themselves; push_back then copies each one,
    // so the common keys must be merged in first.
    for (Json* layer : {&bar, &headline, &description}) {
        layer->update(common);
        doc["layers"].push_back(*layer);
    }
    return doc;
}

}  // namespace kvn::titles
