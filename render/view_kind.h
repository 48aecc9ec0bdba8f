#pragma once
// A picture a consumer asks the compositor for: the output, the preview, an
// input, a multiview, a Mix input's preview or output, or the output with
// only some overlay channels; optionally through output levels.
#include <string>

namespace kvn {

enum ViewKindNumber : int {
    ViewPreview = 0,
    ViewOutput = 1,
    ViewInput = 2,          // name = input key; number 1 its clean view, 2 its source view
    ViewMultiview = 3,      // number 1 = multiview 2, else multiview 1
    ViewMixPreview = 4,     // name = Mix input key
    ViewMixOutput = 5,      // name = Mix input key
    ViewOverlaySubset = 7,  // number = bit i set for overlay channel i (0..15) shown
};

struct ViewKind {
    int kind = ViewOutput;  // any other kind than the above yields no picture
    std::string name{};
    int number = 0;
    int blackLevel = 0;    // above 0, or a white level below 255, draws through output levels
    int whiteLevel = 255;

    bool operator==(const ViewKind&) const = default;

    bool wantsLevels() const { return blackLevel > 0 || whiteLevel < 255; }
    // "kind|name|number|black|white": the key of the view's levels target.
    std::string text() const;
};

}  // namespace kvn
