#pragma once
// The two pictures of the Colour Chart Match window: ChartView shows the
// frozen picture with the four draggable handles, each patch's sampling
// outline coloured by its match and a dot of the colour it should be;
// PatchGrid shows every patch's target, before and after colours with their
// CIEDE2000. Both are passive: the window writes their fields and repaints.
// GUI thread.
#include "ui/colourmatch/chart_fit.h"
#include "ui/colourmatch/chart_measurement.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace kvn {

class ChartView : public QWidget {
public:
    explicit ChartView(QWidget* parent = nullptr);

    // Where the picture is drawn (its aspect kept, centred), and the frame
    // the handle fractions are mapped in; the whole widget without a picture.
    QRectF pictureRect() const;
    QPointF handlePoint(int k) const;

    QImage image;
    ChartCorners corners{};
    ChartOrientation orientation;
    const ColourChart* chart = nullptr;
    std::vector<double> patchDeltaE;  // empty without a match
    std::vector<bool> usedPatches;
    QString overlayText;
    std::function<void()> onMoved;
    std::function<void()> onReleased;
    int dragIndex = -1;
    QPointF dragOffset;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The handle (0..3) nearest `point` strictly within 22 pixels, the lower one
// between equal distances; -1 for none.
int handleAt(const ChartView& view, QPointF point);

class PatchGrid : public QWidget {
public:
    explicit PatchGrid(QWidget* parent = nullptr);

    const ColourChart* chart = nullptr;
    ChartMatch result;
    std::vector<ColourTriple> measured;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kvn
