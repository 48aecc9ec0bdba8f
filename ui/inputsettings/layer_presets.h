#pragma once
// The Layers tab's one-click arrangements: a fixed table of presets, each
// a list of boxes placing layers 1, 2, 3 …, its thumbnail, and applying one
// to an input's slots.
#include <QImage>
#include <QString>

#include <vector>

namespace kvn {

struct InputState;

struct LayoutBox {
    double zoom = 1;
    double panX = 0, panY = 0;
    double rotateX = 0, rotateY = 0;
    double cropX1 = 0, cropY1 = 0, cropX2 = 1, cropY2 = 1;
    bool cropping = false;
};

struct LayoutPreset {
    QString name;
    std::vector<LayoutBox> boxes;
};

// The twelve presets, in the order the tab shows them.
const std::vector<LayoutPreset>& layoutPresets();
// A 160 x 90 drawing of the boxes, numbered and coloured in turn.
QImage presetThumbnail(const LayoutPreset& preset);
// Box k places layer k + 1 (as far as both go): its position from the
// defaults plus the box, its cropping flag, enabled. Inputs, borders and
// the other layers stay.
void applyPreset(InputState& input, const LayoutPreset& preset);

}  // namespace kvn
