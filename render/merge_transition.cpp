// The Merge morph between two inputs: each is cut into parts (itself and
// the inputs its layers show); parts the two share move and resize from
// their place in the first to their place in the second, the others fade.
// Render thread.
#include "render/canvas.h"
#include "render/frame_context.h"
#include "render/input_views.h"
#include "render/mixes.h"
#include "render/transition_effects.h"

#include <algorithm>

namespace kvn {

namespace {

struct MergePart {
    std::string input;  // the key of the input the part shows
    bool main = false;  // the input itself, not one of its layers
    Placement at;
    float border = 0;
    float radius = 0;
    std::string borderColour = "#FFFFFF";
};

// One entry of the draw list: a pair, or a part of one side alone.
struct MergeDraw {
    const MergePart* a = nullptr;
    const MergePart* b = nullptr;
};

float eased(double t) { return float(t < 0.5 ? 4 * t * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) * (2 - 2 * t) / 2); }

float lerp(float a, float b, float c) { return a + (b - a) * c; }

Placement lerp(const Placement& a, const Placement& b, float c)
{
    Placement p;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            p.transform.m[i][j] = a.transform.m[i][j] + (b.transform.m[i][j] - a.transform.m[i][j]) * c;
    p.u0 = lerp(a.u0, b.u0, c);
    p.v0 = lerp(a.v0, b.v0, c);
    p.u1 = lerp(a.u1, b.u1, c);
    p.v1 = lerp(a.v1, b.v1, c);
    p.width = lerp(a.width, b.width, c);
    p.height = lerp(a.height, b.height, c);
    return p;
}

// The inputs the input's layers name.
std::set<std::string> layerInputs(const InputState& in)
{
    std::set<std::string> inputs;
    for (const LayerState& layer : in.layers)
        if (layer.input)
            inputs.insert(*layer.input);
    return inputs;
}

// Unmatched parts of a: with `first`, all before the list; otherwise each
// just before the pair that holds the next matched part of a after it.
std::vector<MergeDraw> drawOrder(const std::vector<MergePart>& a, const std::vector<int>& partnerOfA,
                                 const std::vector<MergePart>& b, const std::vector<int>& partnerOfB, bool first)
{
    std::vector<MergeDraw> list;
    std::vector<int> anchor(a.size(), -1);  // the matched part of a an unmatched one goes before
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (partnerOfA[i] >= 0 || first)
            continue;
        for (std::size_t j = i + 1; j < a.size() && anchor[i] < 0; ++j)
            if (partnerOfA[j] >= 0)
                anchor[i] = int(j);
    }
    const auto lonesBefore = [&](int matched) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (partnerOfA[i] < 0 && anchor[i] == matched)
                list.push_back({&a[i], nullptr});
    };
    if (first) {
        lonesBefore(-1);
    }
    for (std::size_t j = 0; j < b.size(); ++j) {
        const int partner = partnerOfB[j];
        if (partner >= 0 && !first)
            lonesBefore(partner);
        list.push_back({partner >= 0 ? &a[std::size_t(partner)] : nullptr, &b[j]});
    }
    if (!first)
        lonesBefore(-1);
    return list;
}

}  // namespace

void Mixes::mergeTransition(CompositorTarget& target, const std::string& a, const std::string& b, double t,
                            bool mergeOnTop)
{
    const Transform whole = canvas_.whole();
    const int width = canvas_.width();
    const int height = canvas_.height();
    const auto partsOf = [&](const std::string& key) {
        std::vector<MergePart> parts;
        const InputState* in = frame_.find(key);
        if (!in)
            return parts;
        MergePart self;
        self.input = in->key;
        self.main = true;
        self.at.transform = whole;
        self.at.width = float(width);
        self.at.height = float(height);
        parts.push_back(self);
        if (in->flattenLayers)
            return parts;
        for (const LayerState& layer : in->layers) {
            if (!layer.enabled || !layer.input || *layer.input == in->key)
                continue;
            parts.push_back({.input = *layer.input,
                             .at = canvas_.placement(layer.position, width, height, layer.cropping),
                             .border = float(layer.border.thickness),
                             .radius = float(layer.border.radius),
                             .borderColour = layer.border.colour});
        }
        return parts;
    };
    const std::vector<MergePart> from = partsOf(a);
    const std::vector<MergePart> to = partsOf(b);

    // Each part of b takes the first free part of a showing the same input.
    std::vector<int> partnerOfA(from.size(), -1);
    std::vector<int> partnerOfB(to.size(), -1);
    for (std::size_t j = 0; j < to.size(); ++j)
        for (std::size_t i = 0; i < from.size(); ++i)
            if (partnerOfA[i] < 0 && from[i].input == to[j].input) {
                partnerOfA[i] = int(j);
                partnerOfB[j] = int(i);
                break;
            }
    if (std::none_of(partnerOfB.begin(), partnerOfB.end(), [](int p) { return p >= 0; })) {
        shaderTransition(target, views_.view(a, 0), views_.view(b, 0), effectIndex("Fade"), t);
        return;
    }

    const std::vector<MergeDraw> list = drawOrder(from, partnerOfA, to, partnerOfB, mergeOnTop);
    const float c = eased(std::clamp(t, 0.0, 1.0));
    Gpu::beginTargetPass(target, true, {0, 0, 0, 1});
    for (const MergeDraw& entry : list) {
        const MergePart& part = entry.b ? *entry.b : *entry.a;
        // An input that keeps its layers apart is drawn without them: they move as parts of their own.
        const InputState* in = part.main ? frame_.find(part.input) : nullptr;
        GpuTex* picture = in && !in->flattenLayers ? views_.viewExcluding(part.input, layerInputs(*in))
                                                   : views_.view(part.input, 0);
        if (!picture)
            continue;
        const bool pair = entry.a && entry.b;
        const Placement at = pair ? lerp(entry.a->at, entry.b->at, c) : part.at;
        BlitParams params = blitAt(at);
        if (pair) {
            params.border = lerp(entry.a->border, entry.b->border, c);
            params.radius = lerp(entry.a->radius, entry.b->radius, c);
            params.borderColour = c < 0.5f ? entry.a->borderColour : entry.b->borderColour;
        } else {
            params.border = part.border;
            params.radius = part.radius;
            params.borderColour = part.borderColour;
            params.opacity = float(entry.b ? t : 1 - t);
        }
        Gpu::beginTargetPass(target, false, {0, 0, 0, 0});
        canvas_.blit(picture, at.transform, params);
    }
}

}  // namespace kvn
