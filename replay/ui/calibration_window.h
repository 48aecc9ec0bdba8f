#pragma once
// The calibration of one replay camera for fly-throughs: the operator marks
// court landmarks in the camera's newest recorded picture, the fly-through
// worker solves the camera from them, the solved court is drawn over the
// picture, and Save stores the result with the picture in the camera's
// record. CalibView is the picture with its marks and overlay. GUI thread.
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

namespace kvn {

struct FlyCalibration;

class CalibView : public QWidget {
    Q_OBJECT
public:
    explicit CalibView(QWidget* parent = nullptr);
    ~CalibView() override;

    // The largest rectangle of the picture's shape that fits, centred;
    // empty without a picture.
    QRectF imageRect() const;
    // The overlay is drawn only while K and R hold 9 numbers and t 3.
    bool hasPose() const;

    QImage picture;
    std::map<int, QPointF> points;  // landmark index -> picture pixels
    int selected = -1;
    std::vector<double> K;
    std::vector<double> R;
    std::vector<double> t;
    // Gets every click in the picture, in picture pixels.
    std::function<void(QPointF point, Qt::MouseButton button)> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void paintCourt(class QPainter& painter, const QRectF& rect) const;
    void paintMarks(class QPainter& painter, const QRectF& rect) const;
};

// Runs "Calibrate Camera <n> for Fly-throughs" modally over `parent`; true
// when it closed by Save, which is the only time `record` is rewritten.
bool openFlyCalibration(QWidget* parent, int cameraNumber, FlyCalibration& record);

// The marked point nearest `click` (on equal distances the lower index)
// when it lies closer than 30 pixels; -1 otherwise.
int nearestMark(const std::map<int, QPointF>& points, QPointF click);
// The landmark the selection moves to after marking `selected`: the next
// one without a point, searching forward and wrapping; `selected` when
// every one has a point.
int nextUnmarked(const std::map<int, QPointF>& points, int selected, int count);
// The status suffix naming the worst point of a solve: " — check point <n>
// (<px> px off)" when the largest per-point error exceeds 6, else empty.
QString worstPointSuffix(const std::map<int, QPointF>& points, const std::vector<double>& perPoint);

}  // namespace kvn
