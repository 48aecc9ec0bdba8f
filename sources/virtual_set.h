#pragma once
#include "sources/source.h"

#include <string>
#include <vector>

class QImage;

namespace kvn {

// The built-in sets, in menu order.
const std::vector<std::string>& virtualSetNames();

// One set seen from camera position `camera` (folded into 0..3). A name
// that is not built in is drawn with the "Studio 1" palette.
QImage drawVirtualSet(const std::string& name, int camera, int width, int height);

// A "VirtualSet" input: starts with the set its input names, redraws when
// the set name or the camera changes.
class VirtualSetSource : public Source {
public:
    explicit VirtualSetSource(const InputState& input);

    void selectIndex(int index) override;
    int itemCount() override;
    void start() override;
    void apply(const InputState& input) override;

    std::string setName;
    int camera = 0;

private:
    void redraw();
};

}  // namespace kvn
