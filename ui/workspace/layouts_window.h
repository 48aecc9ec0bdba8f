#pragma once
// The Multi-Box Layouts window: a layout picked from thumbnails, inputs for
// its boxes, the machine's layout style, and Apply, which arranges an
// input's layers (animated or not) or creates a Colour input showing the
// chosen inputs. One window at a time; GUI thread.
#include "ui/workspace/layout_catalogue.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

namespace kvn {
class Engine;
struct ProductionState;
}

namespace kvn::workspace {

// The ten box colours, in box order.
extern const std::array<const char*, 10> boxPalette;

// Each input's key, "=", its title and ";", in show order: what the box
// choosers list.
std::string inputsSignature(const ProductionState& state);

// The layout drawn at width x height: each box in its palette colour with
// its number, and "<number>  <label>" where a label is given.
QImage layoutThumbnail(const Layout& layout, int width, int height, const QStringList& labels);

// The window's drawing of the chosen layout in a 16:9 frame of the
// background colour. No signals, so no meta-object.
class PreviewBox : public QWidget {
public:
    explicit PreviewBox(QWidget* parent = nullptr);
    ~PreviewBox() override;

    Layout layout;
    QStringList labels;
    QColor background{QStringLiteral("#202830")};

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Opens the window (or raises it); a non-empty `targetKey` chooses that
// input as the one to arrange.
void openLayoutsWindow(Engine& engine, const std::string& targetKey);

}  // namespace kvn::workspace
