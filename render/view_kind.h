#pragma once
// A picture a consumer asks the compositor for: the output, the preview, an
// input, a multiview, a Mix input's preview or output, or the output with
// only some overlay channels; optionally through output levels.
#include <string>

namespace kvn {

struct ViewKind {
    enum class Kind : int {
        Preview = 0,
        Output = 1,
        Input = 2,          // name = input key; number 1 its clean view, 2 its source view
        Multiview = 3,      // number 1 = multiview 2, else multiview 1
        MixPreview = 4,     // name = Mix input key
        MixOutput = 5,      // name = Mix input key
        OverlaySubset = 7,  // number = bit i set for overlay channel i (0..15) shown
    };
    using enum Kind;

    Kind kind = Output;  // a number outside the list yields no picture
    std::string name{};
    int number = 0;
    int blackLevel = 0;    // above 0, or a white level below 255, draws through output levels
    int whiteLevel = 255;

    // The picture of one input, as its clean view's consumers ask for it.
    static ViewKind ofInput(std::string key) { return ViewKind{.kind = Input, .name = std::move(key)}; }

    bool operator==(const ViewKind&) const = default;

    bool wantsLevels() const { return blackLevel > 0 || whiteLevel < 255; }
    // "kind|name|number|black|white": the key of the view's levels target.
    std::string text() const;
};

}  // namespace kvn
