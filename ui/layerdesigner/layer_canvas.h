#pragma once
// The Layer Designer's canvas: a transparent widget over the input's picture
// that outlines the input's visible layers in a 16:9 frame and lets the user
// select, move, resize, crop and slide them with the mouse and nudge them
// with the arrow keys. It keeps nothing of the layers but their state at the
// press of a drag: every step goes into the show at once through apply() and
// the canvas paints from the store. A drag's moves are value patches; its
// release, and each nudge, runs onCommit. GUI thread only.
//
// Named apart from the renderer's kvn::Canvas, with which it shares a program.
#include "ui/layerdesigner/layer_drags.h"

#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kvn {

class Store;
struct InputState;

enum class DesignerMode { Move, Crop, Border };
// "Move", "Crop", "Border": the combo box's texts; an unknown text reads as Move.
QString designerModeName(DesignerMode mode);
DesignerMode designerModeNamed(const QString& name);

namespace designer {

class Canvas : public QWidget {
    Q_OBJECT
public:
    Canvas(Store& store, std::string inputKey, QWidget* parent = nullptr);
    ~Canvas() override;

    // Writes `layers` as the input's layers (nothing when the input is gone),
    // then runs onChanged and schedules a repaint.
    void apply(const std::vector<LayerState>& layers, bool structural);

    // The largest 16:9 rectangle centred in the canvas, and the mapping of
    // canvas points to output pixels through it.
    QRectF frameRect() const;
    QPointF toOutput(const QPointF& point) const;

    const std::string inputKey;
    std::set<int> selection;  // positions in the input's layers
    std::set<int> locked;
    DesignerMode mode = DesignerMode::Move;
    bool snap = true;
    std::function<void()> onChanged;  // after every apply and every selection change by the mouse
    std::function<void()> onCommit;   // one edit complete

    DragKind dragKind() const { return dragKind_; }
    const std::vector<double>& guidesX() const { return guidesX_; }
    const std::vector<double>& guidesY() const { return guidesY_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const InputState* input() const;
    OutputSize outputSize() const;
    QPolygonF canvasPolygon(const LayerState& layer, const OutputSize& out) const;
    // The single selected, unlocked, level layer's corner under `point`.
    int grabbedCorner(const std::vector<LayerState>& layers, const QPointF& point) const;
    int hitLayer(const std::vector<LayerState>& layers, const QPointF& point) const;
    void select(int hit, bool toggle);
    void updateCursor(const QPointF& point);
    void endDrag();

    Store& store_;
    DragKind dragKind_ = DragKind::None;
    Corner dragCorner_ = Corner::TopLeft;
    QPointF pressOut_;
    std::vector<LayerState> dragStart_;
    std::vector<double> guidesX_;
    std::vector<double> guidesY_;
};

}  // namespace designer
}  // namespace kvn
