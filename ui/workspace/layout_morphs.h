#pragma once
// Multi-Box layouts applied to an input's layers, at once or as a morph
// that carries each layer from where it stands to its box, advanced once per
// rendered frame by non-structural patches (the last one structural). The
// name of the layout last applied to each input is kept in the show's ext
// "layouts" → "inputs". GUI thread.
#include "model/layer_settings.h"
#include "ui/workspace/layout_catalogue.h"

#include <QElapsedTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvn {
class Engine;
struct InputState;
}

namespace kvn::workspace {

struct MorphLayer {
    int layer = 0;
    Position from;
    Position to;
    double fromThickness = 0;
    double toThickness = 0;
    bool disableAtEnd = false;  // switched off at the end, its `from` position given back
};

struct Morph {
    std::string input;
    std::vector<MorphLayer> layers;
    double duration = 0;  // milliseconds
    QElapsedTimer timer;
    std::function<void()> onDone;
};

// The running morphs by input key (one per input at the most).
const std::map<std::string, std::shared_ptr<Morph>>& morphs();

// The position that puts a layer's picture into `box` (crop to fill or fit).
Position boxPosition(const LayoutBox& box, bool fill);
// Cubic ease-in-out of t in 0..1.
double morphEase(double t);

// Arranges the layers of `inputKey`: box i shows inputs[i] (an empty text,
// or the input itself, leaves it empty); layers with an input that no box
// takes are switched off. A duration above 0 (finite) morphs. Throws
// ApiError "Input not found".
void applyLayout(Engine& engine, const std::string& inputKey, const Layout& layout,
                 const std::vector<std::string>& inputs, const LayoutStyle& style, double durationMs);
// Layers a and b (from 0) trade places in `durationMs`; with
// `swapRecordsAtEnd` their records are exchanged when it ends. Throws
// "Input not found", "Invalid layer numbers".
void swapLayersAnimated(Engine& engine, const std::string& inputKey, int a, int b, double durationMs,
                        bool swapRecordsAtEnd);
// Starts `morph` (replacing the input's running one).
void startMorph(Engine& engine, std::shared_ptr<Morph> morph);
// One frame's step of every running morph; a morph whose input is gone stops.
void stepMorphs(Engine& engine);

// The inputs of the layers that have one, in layer order, never the input itself.
std::vector<std::string> layerInputs(const InputState& input);
// The layout last applied to `inputKey` in this show; empty when none.
std::string currentLayoutName(const Engine& engine, const std::string& inputKey);

}  // namespace kvn::workspace
