#pragma once
// The Title Designer's canvas: the document fitted into the widget over a
// checkerboard, drawn by the title renderer, with the selected layer's
// marks; presses select, drags move (snapping to edges and centre) or
// resize. It never edits the document: it reports through its callbacks.
// GUI thread.
#include "model/json.h"

#include <QString>
#include <QTransform>
#include <QWidget>
#include <functional>

namespace kvn {

// The point, turned back by the layer's "rotation" about its centre, lies
// within its box (edges included).
bool layerContains(const Json& layer, double x, double y);

// Where a move drag of a layer of size w × h lands at scale s in a dw × dh
// document: snapped within 8 widget pixels to 0, the centre and the far edge.
double snapAxis(double value, double size, double docSize, double scale);

class DesignCanvas : public QWidget {
public:
    explicit DesignCanvas(QWidget* parent = nullptr);
    ~DesignCanvas() override;

    double scale() const;
    QRectF docRect() const;
    QPointF docPoint(const QPointF& widgetPoint) const;
    QTransform layerTransform(const Json& layer) const;
    bool onResizeHandle(const QPointF& widgetPoint) const;
    int hitTest(double x, double y) const;
    // The document drawn at `size`, bounded by the widget and never null.
    QImage renderDocument(QSize size, double progress) const;

    const Json* doc = nullptr;
    const int* selected = nullptr;
    QString baseDir;
    double playStartMs = 0;
    std::function<void(int)> onSelect;
    std::function<void(int, const Json&)> onChange;
    std::function<void(int, int, bool)> onCursor;
    std::function<void()> onRelease;
    // The scale follows the widget's size: the zoom shown beside it too.
    std::function<void()> onResize;
    int dragMode = 0;  // 0 none, 1 move, 2 resize

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const Json* selectedLayer() const;
    void paintMarks(QPainter& p, const Json& layer) const;

    QPointF pressPos_;
    double startX_ = 0, startY_ = 0, startW_ = 0, startH_ = 0;
};

}  // namespace kvn
