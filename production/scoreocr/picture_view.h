#pragma once
// The picture of the Scoreboard OCR window: the reader's picture fitted into
// the widget (a 16:9 frame when there is none) with every region outlined
// and labelled. Dragging draws, moves and resizes regions, a click selects
// one, Delete or Backspace asks to remove the selected one; the view only
// reports these through its callbacks, the window stores them. Region
// rectangles are fractions of the picture, never of the widget. GUI thread.
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace kvn::ocr {

// The display copy of one region.
struct ViewRegion {
    std::string id;
    QString label;
    QString value;  // shown after the label; empty before the first read
    QRectF rect;    // fractions of the picture, inside the unit square
    int state = 0;  // 0 not read yet, 1 accepted, 2 not accepted
    std::vector<double> splits;  // digit cell edges, fractions of the region's width
};

class PictureView : public QWidget {
public:
    // The gesture in progress.
    enum DragMode { None = 0, Drawing = 1, Moving = 2, TopLeft = 3, TopRight = 4, BottomLeft = 5, BottomRight = 6 };

    explicit PictureView(QWidget* parent = nullptr);

    std::function<void(const std::string& id)> onSelect;
    std::function<void(const std::string& id, QRectF rect)> onMoved;
    std::function<void(QRectF rect)> onDrawn;
    std::function<void(const std::string& id)> onDelete;

    // Written by the window, which repaints after.
    std::string selectedId;
    QString message;
    QImage picture;
    std::vector<ViewRegion> regions;

    int dragMode = None;
    std::string dragId;
    QRectF dragRect;
    QRectF startRect;
    QPointF pressPoint;

    QRectF pictureRect() const;
    QRectF toWidget(QRectF r) const;
    QPointF toPicture(QPointF p) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The handle (TopLeft .. BottomRight) of the selected region under `p`, else None.
    int handleAt(QPointF p) const;
    void paintRegion(class QPainter& painter, const ViewRegion& region) const;
};

// A stored rectangle made safe for the view: a fraction that is not
// finite takes the region default, and the rectangle is cut to the unit
// square (never empty).
QRectF unitRect(double x, double y, double w, double h);

}  // namespace kvn::ocr
