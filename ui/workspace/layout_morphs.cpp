/*
 * Arranges an input's layers, either at once or as a morph that moves them a little with each
 * rendered frame. applyLayout and swapLayersAnimated drop a morph already running on the input,
 * patch in the starting state and pass the new one to startMorph, which connects stepMorphs to the
 * engine's frame signal. stepMorphs blends positions by elapsed time, finishes morphs and
 * disconnects when none is left. The running morphs sit in one shared record with at most one per
 * input, and nothing here locks it.
 */
#include "ui/workspace/layout_morphs.h"

#include "engine/engine.h"
#include "model/api_error.h"
#include "model/input_state.h"
#include "model/preset_ext.h"
#include "model/production_state.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

#include <QObject>

#include <algorithm>
#include <cmath>

namespace kvn::workspace {

namespace {

// applyLayout extends shorter layer lists to this length, which is also the box count of the
// largest catalogue layout, Grid 5x2.
constexpr std::size_t kLayoutLayers = 10;
constexpr double kPoint = 0.0001;  // the zoom a layer grows out of or shrinks into

struct MorphRunner {
    std::map<std::string, std::shared_ptr<Morph>> running;
    QMetaObject::Connection frames;
};

MorphRunner& runner()
{
    static MorphRunner instance;
    return instance;
}

// Stops the morph where it is: the layers keep the values of the last frame, and neither its final
// step nor its onDone runs.
void dropMorph(const std::string& inputKey) { runner().running.erase(inputKey); }

double blend(double from, double to, double k) { return from + (to - from) * k; }

// Changes one input by key, and does nothing if the key is gone. In this code structural is false
// for starting states and frames in between, true for a cut, a last frame and the exchange of
// records.
void patchInput(Engine& engine, const std::string& key, bool structural, const std::function<void(InputState&)>& change)
{
    engine.store().patch(
        [&](ProductionState& state) {
            for (InputState& in : state.inputs)
                if (in.key == key) {
                    change(in);
                    return;
                }
        },
        structural);
}

}  // namespace

const std::map<std::string, std::shared_ptr<Morph>>& morphs() { return runner().running; }

Position boxPosition(const LayoutBox& box, bool fill)
{
    Position p;
    double s = 0;
    if (fill) {
        // The larger side sets the zoom and the excess is cropped evenly. A box 0.464 by 0.893
        // gets zoom 0.893 and a crop from 0.24 to 0.76 across. The floor of 0.001 prevents a
        // division by zero.
        s = std::max(std::max(box.w, box.h), 0.001);
        p.cropX1 = (1 - std::min(box.w / s, 1.0)) / 2;
        p.cropY1 = (1 - std::min(box.h / s, 1.0)) / 2;
        p.cropX2 = 1 - p.cropX1;
        p.cropY2 = 1 - p.cropY1;
    } else {
        // Fitting uses the smaller side, so nothing needs cropping and the crop fields keep their
        // defaults.
        s = std::max(std::min(box.w, box.h), 0.001);
    }
    p.zoom = s;
    // Pan is the distance of the box centre from the frame centre, doubled: a centre at x = 0.262
    // gives -0.476. Box y runs down and panY up, hence the reversed subtraction.
    p.panX = (box.x + box.w / 2 - 0.5) * 2;
    p.panY = (0.5 - (box.y + box.h / 2)) * 2;
    return p;
}

// Cubic ease in and out: 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives 0.9375, so the movement
// starts and stops gently.
double morphEase(double t)
{
    if (t < 0.5)
        return 4 * t * t * t;
    const double u = 2 - 2 * t;
    return 1 - u * u * u / 2;
}

void applyLayout(Engine& engine, const std::string& inputKey, const Layout& layout,
                 const std::vector<std::string>& inputs, const LayoutStyle& style, double durationMs)
{
    Store& store = engine.store();
    const InputState* target = store.inputByKey(inputKey);
    if (!target)
        throw ApiError("Input not found");
    if (!std::isfinite(durationMs))
        throw ApiError("Invalid duration");  // neither applied nor recorded
    // Has to precede the patches below, or the old morph would go on writing its own positions
    // over the new layout.
    dropMorph(inputKey);

    const std::vector<LayerState> old = target->layers;
    std::vector<LayerState> next = old;
    if (next.size() < kLayoutLayers)
        next.resize(kLayoutLayers);
    for (std::size_t i = 0; i < next.size(); ++i) {
        LayerState& l = next[i];
        // A layer needs a box and an input other than the target itself. Layers left over are
        // switched off but keep their input, which layerInputs still reports.
        if (i < layout.boxes.size() && i < inputs.size() && !inputs[i].empty() && inputs[i] != inputKey) {
            l.input = inputs[i];
            l.enabled = true;
            l.cropping = style.fill;
            l.position = boxPosition(layout.boxes[i], style.fill);
            l.border.colour = style.borderColour;
            l.border.thickness = style.border;
            l.border.radius = style.radius;
        } else if (l.input) {
            l.enabled = false;
        }
    }

    // The record rides on the layers' patch below.
    Json record = presetExt(store, "layouts");
    if (!record.is_object())
        record = Json::object();
    // Indexing creates a missing member as null, which then becomes an object here; damaged values
    // are replaced in the same way.
    if (!record["inputs"].is_object())
        record["inputs"] = Json::object();
    record["inputs"][inputKey] = layout.name;
    Json& ext = store.state.ext.editObject();
    ext["layouts"] = std::move(record);

    if (!(durationMs > 0)) {
        patchInput(engine, inputKey, true, [&](InputState& in) { in.layers = next; });
        return;
    }
    auto morph = std::make_shared<Morph>();
    morph->input = inputKey;
    morph->duration = durationMs;
    std::vector<LayerState> start = next;
    // Each layer moves from what was visible before to what next holds. start is the first frame;
    // fields that do not move, such as input and border colour, already have their final values in
    // it.
    for (std::size_t j = 0; j < next.size(); ++j) {
        const LayerState& l = next[j];
        const LayerState* m = j < old.size() ? &old[j] : nullptr;
        // True when the layer was visible and its picture does not change. A layer given another
        // input is not the same, so the new picture grows from a point in its box.
        const bool same = m && m->enabled && m->input && (!l.input || l.input == m->input);
        if (l.enabled && l.input) {
            Position from = l.position;
            // With a different cropping flag the old position does not carry over, and the layer
            // grows out of a point as well.
            if (same && m->cropping == l.cropping)
                from = m->position;
            else
                from.zoom = kPoint;
            morph->layers.push_back({int(j), from, l.position, same ? m->border.thickness : l.border.thickness,
                                     l.border.thickness, false});
            start[j].position = from;
        } else if (same) {
            // The layer is hidden in next but was visible, so it stays enabled while it shrinks;
            // disableAtEnd switches it off in the last frame.
            start[j].enabled = true;
            start[j].position = m->position;
            Position to = m->position;
            to.zoom = kPoint;
            morph->layers.push_back({int(j), m->position, to, m->border.thickness, 0, true});
        }
    }
    patchInput(engine, inputKey, false, [&](InputState& in) { in.layers = start; });
    startMorph(engine, morph);
}

void swapLayersAnimated(Engine& engine, const std::string& inputKey, int a, int b, double durationMs,
                        bool swapRecordsAtEnd)
{
    const InputState* target = engine.store().inputByKey(inputKey);
    if (!target)
        throw ApiError("Input not found");
    const int count = int(target->layers.size());
    if (a < 0 || b < 0 || a >= count || b >= count || a == b)
        throw ApiError("Invalid layer numbers");
    if (!std::isfinite(durationMs))
        throw ApiError("Invalid duration");
    dropMorph(inputKey);
    const LayerState& la = target->layers[std::size_t(a)];
    const LayerState& lb = target->layers[std::size_t(b)];
    auto morph = std::make_shared<Morph>();
    morph->input = inputKey;
    morph->duration = durationMs;
    // The goals are copied from both layers before the patch below can change them.
    morph->layers = {{a, la.position, lb.position, la.border.thickness, lb.border.thickness, false},
                     {b, lb.position, la.position, lb.border.thickness, la.border.thickness, false}};
    // The cropping flag cannot be blended, so it changes hands at the start, together with the
    // crop edges that begin to move.
    patchInput(engine, inputKey, false, [a, b](InputState& in) {
        std::swap(in.layers[std::size_t(a)].cropping, in.layers[std::size_t(b)].cropping);
    });
    if (swapRecordsAtEnd) {
        // Once the places are exchanged, swapping the records leaves the picture as it is but
        // renumbers it: with A in layer 1 and B in layer 2, layer 1 ends up holding B in its old
        // place. The size is checked again because the layers may have changed meanwhile.
        morph->onDone = [&engine, inputKey, a, b] {
            patchInput(engine, inputKey, true, [a, b](InputState& in) {
                if (std::size_t(std::max(a, b)) < in.layers.size())
                    std::swap(in.layers[std::size_t(a)], in.layers[std::size_t(b)]);
            });
        };
    }
    startMorph(engine, morph);
}

void startMorph(Engine& engine, std::shared_ptr<Morph> morph)
{
    MorphRunner& r = runner();
    morph->timer.start();
    // The index is read before the assignment empties morph, since std::move alone moves nothing.
    // A morph still listed for this input is replaced.
    r.running[morph->input] = std::move(morph);
    // One connection serves all morphs. With the engine as context object it ends with the engine.
    if (!r.frames)
        r.frames = QObject::connect(&engine, &Engine::frameRendered, &engine, [&engine] { stepMorphs(engine); });
}

void stepMorphs(Engine& engine)
{
    MorphRunner& r = runner();
    std::vector<std::string> finished;
    // A copy: an onDone may start or drop morphs.
    const auto running = r.running;
    for (const auto& [key, morph] : running) {
        if (!engine.store().inputByKey(key)) {
            finished.push_back(key);  // its input is gone: nothing left to move
            continue;
        }
        const double d = morph->duration > 1 ? morph->duration : 1;
        // Progress follows the clock and not the number of frames: 125 ms into 500 ms is t = 0.25,
        // so k = 0.0625 of the way. Late frames make larger steps but do not prolong the move.
        const double t = std::min(double(morph->timer.elapsed()) / d, 1.0);
        const double k = morphEase(t);
        const bool last = t >= 1;
        patchInput(engine, key, last, [&](InputState& in) {
            for (const MorphLayer& step : morph->layers) {
                // The layer list may have become shorter since the morph began.
                if (step.layer < 0 || std::size_t(step.layer) >= in.layers.size())
                    continue;
                LayerState& layer = in.layers[std::size_t(step.layer)];
                Position& p = layer.position;
                const Position& f = step.from;
                const Position& to = step.to;
                p.zoom = blend(f.zoom, to.zoom, k);
                p.zoomX = blend(f.zoomX, to.zoomX, k);
                p.zoomY = blend(f.zoomY, to.zoomY, k);
                p.panX = blend(f.panX, to.panX, k);
                p.panY = blend(f.panY, to.panY, k);
                p.rotate = blend(f.rotate, to.rotate, k);
                p.cropX1 = blend(f.cropX1, to.cropX1, k);
                p.cropY1 = blend(f.cropY1, to.cropY1, k);
                p.cropX2 = blend(f.cropX2, to.cropX2, k);
                p.cropY2 = blend(f.cropY2, to.cropY2, k);
                // These two are not blended and take their goal values from the first frame on.
                p.rotateX = to.rotateX;
                p.rotateY = to.rotateY;
                layer.border.thickness = blend(step.fromThickness, step.toThickness, k);
                // Once hidden, the layer gets its former position back instead of staying shrunk
                // to a point.
                if (last && step.disableAtEnd) {
                    layer.enabled = false;
                    p = f;
                }
            }
        });
        if (last) {
            finished.push_back(key);
            // Runs after the final patch, so it finds the layers at their goals.
            if (morph->onDone)
                morph->onDone();
        }
    }
    for (const std::string& key : finished) {
        // The entry is erased only if it is still the morph taken into the copy.
        const auto it = r.running.find(key);
        // A morph started by an onDone for the same input stays.
        if (it != r.running.end() && running.count(key) && it->second == running.at(key))
            r.running.erase(it);
    }
    // Clearing the handle as well lets the next startMorph connect again.
    if (r.running.empty() && r.frames) {
        QObject::disconnect(r.frames);
        r.frames = {};
    }
}

// The result follows layer order, ignores whether a layer is enabled and leaves out an input that
// shows itself. Repeated inputs stay repeated.
std::vector<std::string> layerInputs(const InputState& input)
{
    std::vector<std::string> keys;
    for (const LayerState& layer : input.layers)
        if (layer.input && *layer.input != input.key)
            keys.push_back(*layer.input);
    return keys;
}

// Reads back the name that applyLayout recorded, or an empty text. Swapping layers does not change
// it, so it tells which layout was applied last and not where the layers are now.
std::string currentLayoutName(const Engine& engine, const std::string& inputKey)
{
    const Json record = presetExt(engine.store(), "layouts");
    if (!record.is_object())
        return {};
    const auto inputs = record.find("inputs");
    if (inputs == record.end() || !inputs->is_object())
        return {};
    const auto name = inputs->find(inputKey);
    return name != inputs->end() && name->is_string() ? name->get<std::string>() : std::string();
}

}  // namespace kvn::workspace
