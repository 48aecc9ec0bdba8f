#pragma once
#include "sources/source.h"

#include <string>

class QImage;

namespace kvn {

// "Colour", "ColourBars" and "Blank" inputs: a plain colour, colour bars or
// full transparency, drawn again only when the mode or colour text changes.
class ColourSource : public Source {
public:
    explicit ColourSource(const InputState& input);
    void apply(const InputState& input) override;

    std::string lastKey;  // mode + colour text of the last picture
};

// What a colour input shows: "Colour", "ColourBars" or "Transparent" (a
// Blank is transparent and colour bars are bars whatever the stored mode).
std::string colourMode(const InputState& input);

// The colour-bar test pattern.
QImage colourBars(int width, int height);

}  // namespace kvn
