#include "sources/colour_source.h"

#include "model/input_kinds.h"
#include "model/input_state.h"

#include <QColor>
#include <QImage>
#include <string_view>

namespace kvn {

namespace {

// The kinds this source draws and the picture each shows; empty: the
// input's own colour mode.
struct ColourKind {
    std::string_view kind;
    std::string_view mode;
};
constexpr ColourKind kColourKinds[] = {{"Blank", "Transparent"}, {"Colour", {}}, {"ColourBars", "ColourBars"}};

// A colour text that does not read shows black.
QColor readColour(const std::string& text)
{
    const QColor colour(QString::fromStdString(text));
    return colour.isValid() ? colour : QColor(Qt::black);
}

}  // namespace

std::string colourMode(const InputState& input)
{
    for (const ColourKind& row : kColourKinds)
        if (row.kind == input.type && !row.mode.empty())
            return std::string(row.mode);
    return input.source.colourMode.value_or("Colour");
}

ColourSource::ColourSource(const InputState& input) : Source(input) {}

void ColourSource::apply(const InputState& input)
{
    const std::string mode = colourMode(input);
    const std::string key = mode + input.source.colour.value_or("");
    if (key == lastKey)
        return;
    lastKey = key;
    if (mode == "ColourBars") {
        deliverImage(colourBars(1920, 1080));
        return;
    }
    QImage image(64, 36, QImage::Format_RGBA8888_Premultiplied);
    image.fill(mode == "Colour" ? readColour(input.source.colour.value_or("#000000")) : QColor(Qt::transparent));
    deliverImage(image);
}

namespace {

// Colour inputs show their picture at once.
std::unique_ptr<Source> makeColourSource(const InputState& input)
{
    auto source = std::make_unique<ColourSource>(input);
    source->apply(input);
    return source;
}

const bool colourKindsSet = [] {
    for (const ColourKind& row : kColourKinds)
        setSourceMaker(row.kind, makeColourSource);
    return true;
}();

}  // namespace

}  // namespace kvn
