#pragma once
// What is painted over the two monitor pictures: on Preview the scope image,
// the safe-area guides or grid the operator chose, then every registered
// monitor overlay; on Output the registered overlays and a blinking banner
// with the current status alert. Also the two menus under the Preview
// header's "bars" and "safe" buttons. GUI thread only.
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;
class QWidget;

namespace kvn {

class MonitorOverlayRegistry;
class Store;
struct ProductionState;

// Both run the modules' painters of `overlays` (null: none) after their own.
void paintPreviewOverlays(QPainter& painter, const QRect& picture, const ProductionState& show,
                          const MonitorOverlayRegistry* overlays);
// `nowMs`: the wall clock in milliseconds, which the banner blinks by.
void paintOutputOverlays(QPainter& painter, const QRect& picture, const QString& alert, std::int64_t nowMs,
                         const MonitorOverlayRegistry* overlays);

// The guides of a safe-area mode; an empty or unknown text draws nothing.
void paintSafeArea(QPainter& painter, const QRectF& picture, const QString& mode);
// A guide frame or line, in fractions of the picture; white at alpha 200, 1 px.
void guideRect(QPainter& painter, const QRectF& picture, double fx, double fy, double fw, double fh, bool dashed);
void guideLine(QPainter& painter, const QRectF& picture, double fx1, double fy1, double fx2, double fy2);

// The lines of a "GRID n" mode as fractions of the width and the height;
// none for other modes, n of 0 or less, or n above kMaxGridCells.
struct GridLines {
    std::vector<double> columns;
    std::vector<double> rows;
};
inline constexpr int kMaxGridCells = 64;
GridLines gridLines(const QString& mode);

// The alert banner's place and font size on a picture.
struct AlertBanner {
    QRect rect;
    int fontPixels = 0;
};
AlertBanner alertBanner(const QRect& picture);

// The scope and safe-area menus under `button`; the choice goes into the
// show without marking it changed.
void showScopeMenu(QWidget* button, Store& store);
void showSafeAreaMenu(QWidget* button, Store& store);

}  // namespace kvn
