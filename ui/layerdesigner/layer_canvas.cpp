/*
 * Turns mouse and arrow-key input into new layer lists for one input and paints the outlines,
 * badges, handles and guides. A press picks the drag kind and copies the layers, each move hands
 * that copy and the total distance to dragStep and writes the result through apply(), and
 * endDrag() clears the drag and runs onCommit. The selection and the locks are positions in the
 * layer list, so they are checked against its current size before they index it. Hit tests and
 * painting share canvasPolygon(), which keeps what is clicked in line with what is drawn.
 */
#include "ui/layerdesigner/layer_canvas.h"

#include "model/input_state.h"
#include "model/store.h"
#include "ui/layerdesigner/layer_geometry.h"

#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace kvn {

namespace {

// Also the snapping distance, once mouseMoveEvent has converted it to output pixels.
constexpr double kGrabDistance = 8;  // canvas pixels from a corner
const QColor kSelected(0xFF, 0xD8, 0x00);
const QColor kSelectedFill(255, 216, 0, 28);
const QColor kUnselected(0, 160, 255, 200);
const QColor kGuide(0x2E, 0xE0, 0x6A);

struct ModeName {
    DesignerMode mode;
    const char* name;
};
// Read in both directions by the two functions below, so a mode added here gets its name and its
// lookup together.
constexpr ModeName kModeNames[] = {
    {DesignerMode::Move, "Move"},
    {DesignerMode::Crop, "Crop"},
    {DesignerMode::Border, "Border"},
};

// A selected position can outlive its layer when the list shrinks, so callers test it before
// indexing.
bool isLayerAt(int position, const std::vector<LayerState>& layers)
{
    return position >= 0 && position < int(layers.size());
}

}  // namespace

QString designerModeName(DesignerMode mode)
{
    for (const ModeName& row : kModeNames)
        if (row.mode == mode)
            return QString::fromLatin1(row.name);
    return QStringLiteral("Move");
}

DesignerMode designerModeNamed(const QString& name)
{
    for (const ModeName& row : kModeNames)
        if (name == QLatin1String(row.name))
            return row.mode;
    return DesignerMode::Move;
}

namespace designer {

Canvas::Canvas(Store& store, std::string key, QWidget* parent)
    : QWidget(parent), inputKey(std::move(key)), store_(store)
{
    setObjectName(QStringLiteral("layerCanvas"));
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

Canvas::~Canvas() = default;

// Looked up afresh on every call and null once the input is gone, so each handler tests it before
// use.
const InputState* Canvas::input() const { return store_.inputByKey(inputKey); }

OutputSize Canvas::outputSize() const { return designerOutputSize(store_.settings.display.outputSize); }

// The whole list is replaced, so callers pass a full copy with their edit in it. Drag steps pass
// false for `structural`, nudges pass true.
void Canvas::apply(const std::vector<LayerState>& layers, bool structural)
{
    store_.patch(
        [&](ProductionState& show) {
            for (InputState& in : show.inputs)
                if (in.key == inputKey)
                    in.layers = layers;
        },
        structural);
    if (onChanged)
        onChanged();
    update();
}

QRectF Canvas::frameRect() const { return designerFrame(QSizeF(size())); }

QPointF Canvas::toOutput(const QPointF& point) const { return canvasToOutput(frameRect(), outputSize(), point); }

QPolygonF Canvas::canvasPolygon(const LayerState& layer, const OutputSize& out) const
{
    const QRectF frame = frameRect();
    QPolygonF polygon = layerPolygon(layer, out);
    for (QPointF& point : polygon)
        point = outputToCanvas(frame, out, point);
    return polygon;
}

// Gives 0 to 3 clockwise from the top left, or -1. mousePressEvent casts the number to Corner, so
// the order of the array has to match that enum. On a layer so small that the grab circles
// overlap, the lowest number wins.
int Canvas::grabbedCorner(const std::vector<LayerState>& layers, const QPointF& point) const
{
    if (selection.size() != 1)
        return -1;
    const int i = *selection.begin();
    if (!isLayerAt(i, layers) || locked.contains(i) || !isLevel(layers[i].position))
        return -1;
    // Only level layers get this far, so the corners of the bounding box are the layer's own.
    const QRectF box = canvasPolygon(layers[i], outputSize()).boundingRect();
    const std::array<QPointF, 4> corners = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    for (int c = 0; c < 4; ++c)
        if (QLineF(point, corners[c]).length() < kGrabDistance)
            return c;
    return -1;
}

int Canvas::hitLayer(const std::vector<LayerState>& layers, const QPointF& point) const
{
    const OutputSize out = outputSize();
    // Runs from the last layer down because paintEvent draws in list order, which puts later
    // layers on top. Locked layers are hit too, so they can still be selected.
    for (int i = int(layers.size()) - 1; i >= 0; --i)
        if (isVisibleLayer(layers[i]) && canvasPolygon(layers[i], out).containsPoint(point, Qt::OddEvenFill))
            return i;
    return -1;
}

// A plain click on a selected layer keeps the whole selection, so that a group can be dragged by
// one of its members. From {0, 2}, a click on 2 keeps both, a click on 1 gives {1}, a toggling
// click on 2 leaves {0}, and a plain click beside all layers clears it. A toggling click beside
// them changes nothing.
void Canvas::select(int hit, bool toggle)
{
    if (toggle) {
        if (hit < 0)
            return;
        if (!selection.erase(hit))
            selection.insert(hit);
        return;
    }
    if (hit < 0)
        selection.clear();
    else if (!selection.contains(hit))
        selection = {hit};
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    const InputState* in = input();
    if (!in)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPointF point = event->position();
    // The origin of the drag in output pixels; each move is measured from here.
    pressOut_ = toOutput(point);
    dragKind_ = DragKind::None;
    // A frame this narrow gives no usable mapping, so the press ends without a drag.
    if (frameRect().width() < 1)
        return;
    const std::vector<LayerState>& layers = in->layers;
    // Corners are tested before layers because the grab circle reaches outside the layer, where a
    // hit test would find another layer or none and change the selection.
    if (const int corner = grabbedCorner(layers, point); corner >= 0) {
        dragCorner_ = Corner(corner);
        dragKind_ = mode == DesignerMode::Crop ? DragKind::Crop : DragKind::Resize;
        // A copy, as the list in the store changes with every step of the drag.
        dragStart_ = layers;
        return;
    }
    // Comes before the hit test so that the picture can be slid even where another layer lies on
    // top of the selected one.
    if (selection.size() == 1 && mode == DesignerMode::Crop && (event->modifiers() & Qt::AltModifier)) {
        const int i = *selection.begin();
        if (isLayerAt(i, layers) && !locked.contains(i) && isLevel(layers[i].position)
            && canvasPolygon(layers[i], outputSize()).boundingRect().contains(point)) {
            dragKind_ = DragKind::Slide;
            dragStart_ = layers;
            return;
        }
    }
    const int hit = hitLayer(layers, point);
    select(hit, event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    // In Border mode a press selects and starts no drag.
    if (hit >= 0 && mode != DesignerMode::Border) {
        dragKind_ = DragKind::Move;
        dragStart_ = layers;
    }
    if (onChanged)
        onChanged();
    update();
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    if (dragKind_ == DragKind::None) {
        updateCursor(event->position());
        return;
    }
    // Cleared before the early returns below, so that no guide of the previous step stays behind.
    guidesX_.clear();
    guidesY_.clear();
    const InputState* in = input();
    if (!in)
        return;
    // Another client added or removed layers: writing the press's list back
    // would undo that, so the drag ends with what it has written so far.
    if (in->layers.size() != dragStart_.size()) {
        endDrag();
        return;
    }
    const OutputSize out = outputSize();
    DragSetup setup;
    setup.kind = dragKind_;
    setup.corner = dragCorner_;
    setup.out = out;
    setup.start = dragStart_;
    setup.current = in->layers;
    setup.selection = selection;
    setup.locked = locked;
    setup.snap = snap;
    // Turns canvas pixels into output pixels: with a frame 960 wide and an output 1920 wide the
    // scale is 0.5, so 8 canvas pixels become 16. The lower bound keeps a frame of no width from
    // dividing by zero.
    setup.threshold = kGrabDistance / std::max(frameRect().width() / out.width, 0.000001);
    setup.shift = event->modifiers() & Qt::ShiftModifier;
    // The distance is the total since the press and belongs to the layers saved then, not to the
    // last step, so steps do not add up.
    DragResult result = dragStep(setup, toOutput(event->position()) - pressOut_);
    guidesX_ = std::move(result.guidesX);
    guidesY_ = std::move(result.guidesY);
    apply(result.layers, false);
}

void Canvas::mouseReleaseEvent(QMouseEvent*)
{
    endDrag();
}

void Canvas::endDrag()
{
    const bool dragging = dragKind_ != DragKind::None;
    // Reset before onCommit, so that code called from there sees no drag in progress. When
    // mouseMoveEvent has already ended the drag, the later release finds None and commits nothing.
    dragKind_ = DragKind::None;
    guidesX_.clear();
    guidesY_.clear();
    dragStart_.clear();
    if (dragging && onCommit)
        onCommit();
    update();
}

void Canvas::keyPressEvent(QKeyEvent* event)
{
    const InputState* in = input();
    const double step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    QPointF delta;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = {-step, 0};
        break;
    case Qt::Key_Right:
        delta = {step, 0};
        break;
    case Qt::Key_Up:
        delta = {0, -step};
        break;
    case Qt::Key_Down:
        delta = {0, step};
        break;
    default:
        break;
    }
    // Keys other than the arrows leave delta null and go to the base class, as does an arrow with
    // nothing selected, so the window can still handle them.
    if (!in || selection.empty() || delta.isNull()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Each key press, auto-repeat included, is written and committed as an edit of its own.
    apply(nudgeLayers(in->layers, selection, locked, outputSize(), delta), true);
    if (onCommit)
        onCommit();
}

void Canvas::updateCursor(const QPointF& point)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    const InputState* in = input();
    if (in && selection.size() == 1 && isLayerAt(*selection.begin(), in->layers)) {
        const LayerState& layer = in->layers[*selection.begin()];
        const QPolygonF polygon = canvasPolygon(layer, outputSize());
        const QRectF box = polygon.boundingRect();
        const std::array<QPointF, 4> corners = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
        bool onCorner = false;
        for (int c = 0; c < 4; ++c)
            if (QLineF(point, corners[c]).length() < kGrabDistance) {
                // Corners 0 and 2 lie on the diagonal that falls to the right, 1 and 3 on the one
                // that rises.
                shape = c % 2 == 0 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
                onCorner = true;
            }
        if (!onCorner && polygon.containsPoint(point, Qt::OddEvenFill))
            shape = mode == DesignerMode::Crop ? Qt::OpenHandCursor : Qt::SizeAllCursor;
    }
    setCursor(shape);
}

void Canvas::paintEvent(QPaintEvent*)
{
    const InputState* in = input();
    if (!in)
        return;
    const OutputSize out = outputSize();
    const QRectF frame = frameRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1, Qt::DashLine));
    painter.drawRect(frame);

    QFont badgeFont = font();
    badgeFont.setPixelSize(12);
    badgeFont.setWeight(QFont::Bold);
    for (int i = 0; i < int(in->layers.size()); ++i) {
        const LayerState& layer = in->layers[i];
        if (!isVisibleLayer(layer))
            continue;
        const bool selected = selection.contains(i);
        const bool isLocked = locked.contains(i);
        const QColor colour = selected ? kSelected : kUnselected;
        const QPolygonF polygon = canvasPolygon(layer, out);
        painter.setPen(QPen(colour, selected ? 2 : 1, isLocked ? Qt::DotLine : Qt::SolidLine));
        painter.setBrush(selected ? QBrush(kSelectedFill) : QBrush(Qt::NoBrush));
        painter.drawPolygon(polygon);

        const QRectF box = polygon.boundingRect();
        const QRectF badge(box.left() + 4, box.top() + 4, 22, 18);
        painter.fillRect(badge, colour);
        painter.setFont(badgeFont);
        painter.setPen(Qt::black);
        // Badges count from 1, so the layer at position 0 shows 1.
        painter.drawText(badge, Qt::AlignCenter, QString::number(i + 1));
        if (isLocked) {
            painter.setPen(colour);
            painter.drawText(QRectF(badge.right() + 4, badge.top(), 60, 18), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("locked"));
        }
        // Handles belong to a lone, level layer; with several selected there is no single box to
        // resize.
        if (selected && selection.size() == 1 && isLevel(layer.position)) {
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(colour);
            for (const QPointF& corner : {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()})
                painter.drawRect(QRectF(corner.x() - 4, corner.y() - 4, 8, 8));
        }
    }
    // On pixel centres inside the frame, so that a guide on the frame's edge
    // is one sharp line.
    const auto centred = [](double at, double low, double high) {
        // In a frame from 100 to 1060, a guide at 1060 would land on 1060.5, outside the frame,
        // and is pulled back to 1059.5; one at 100 goes to 100.5. The inner max keeps the upper
        // bound from falling below the lower one in a frame under a pixel wide, which std::clamp
        // does not allow.
        return std::clamp(std::floor(at) + 0.5, low + 0.5, std::max(low + 0.5, high - 0.5));
    };
    painter.setPen(QPen(kGuide, 1));
    for (double x : guidesX_) {
        // Only the x of the mapped point is used, so the 0 is a filler; the loop below does the
        // same with y.
        const double at = centred(outputToCanvas(frame, out, {x, 0}).x(), frame.left(), frame.right());
        painter.drawLine(QPointF(at, frame.top()), QPointF(at, frame.bottom()));
    }
    for (double y : guidesY_) {
        const double at = centred(outputToCanvas(frame, out, {0, y}).y(), frame.top(), frame.bottom());
        painter.drawLine(QPointF(frame.left(), at), QPointF(frame.right(), at));
    }
}

}  // namespace designer
}  // namespace kvn
