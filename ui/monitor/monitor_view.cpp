/*
 * Links the engine's frame signal to the widget's paint: frameStep decides whether a frame counts,
 * takePicture fetches the compositor's picture into picture_, and paintEvent draws only what is
 * stored there. showEvent and hideEvent register and release the view at the engine, with
 * viewRequested keeping the calls in pairs; setView and the destructor rely on the same flag.
 * viewRect gives the one rectangle used for both the requested pixel size and the painting.
 */
#include "ui/monitor/monitor_view.h"

#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "engine/view_demand.h"
#include "model/app_settings.h"
#include "model/store.h"
#include "render/compositor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace kvn {

namespace {

// Two greys in 8-pixel cells, beneath a picture with transparency.
const QPixmap& checkerTile()
{
    static const QPixmap tile = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(QColor(58, 61, 66));
        QPainter painter(&pixmap);
        painter.fillRect(8, 0, 8, 8, QColor(44, 47, 51));
        painter.fillRect(0, 8, 8, 8, QColor(44, 47, 51));
        return pixmap;
    }();
    return tile;
}

}  // namespace

MonitorView::MonitorView(const ViewKind& view, int frameDivisor, Engine& engine, QWidget* parent)
    : QWidget(parent),
      frameDivisor(std::max(1, frameDivisor)),
      engine_(engine),
      view_(view)
{
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&engine_, &Engine::frameRendered, this, &MonitorView::frameStep);
}

MonitorView::~MonitorView()
{
    // A widget destroyed while visible gets no hideEvent here, because the base destructor no
    // longer reaches this override.
    if (viewRequested)
        engine_.views().releaseView(view_);
}

void MonitorView::setView(const ViewKind& view)
{
    if (view == view_)
        return;
    if (viewRequested) {
        // The release needs the old view_, so it comes before the assignment.
        engine_.views().releaseView(view_);
        engine_.views().useView(view);
    }
    view_ = view;
    // Without this the old view's picture would stay on screen until a new one arrives.
    picture_ = QImage();
    update();
}

QSize MonitorView::productionSize() const
{
    if (const Compositor* compositor = engine_.devices().compositor())
        return {compositor->requestedWidth(), compositor->requestedHeight()};
    return {1920, 1080};  // before the engine starts
}

QRect MonitorView::pictureRect(const QSize& size, int productionWidth, int productionHeight, bool keepAspect)
{
    const int W = size.width(), H = size.height();
    if (!keepAspect)
        return {0, 0, W, H};
    const double aspect = double(productionWidth) / double(std::max(productionHeight, 1));
    // The full width is tried first, then the full height: a 400x200 widget at 16:9 would need 225
    // rows, so it gets 356x200 at x = 22.
    int w = W;
    int h = int(std::lround(W / aspect));
    if (h > H) {
        h = H;
        w = int(std::lround(H * aspect));
    }
    return {(W - w) / 2, (H - h) / 2, w, h};
}

QRect MonitorView::viewRect() const
{
    const QSize production = productionSize();
    return pictureRect(size(), production.width(), production.height(), keepAspect);
}

int MonitorView::divisorFor(double frameRate, int previewSkip) const
{
    int n = frameDivisor;
    // Only input views that already skip frames are slowed further, to about 15 pictures a second:
    // divisor 2 at 60 fps and previewSkip 0 becomes max(2, 4, 1) = 4.
    if (view_.kind == ViewKind::Input && n > 1)
        n = std::max({n, int(std::lround(frameRate / 15)), previewSkip + 1});
    return n;
}

bool MonitorView::takePicture()
{
    Compositor* compositor = engine_.devices().compositor();
    const QRect r = viewRect();
    if (!compositor || r.width() <= 0 || r.height() <= 0)
        return false;
    // The picture is asked for in device pixels: a 400x225 rectangle at ratio 2 needs 800x450.
    const qreal dpr = devicePixelRatioF();
    QImage picture =
        compositor->viewPicture(view_, int(std::lround(r.width() * dpr)), int(std::lround(r.height() * dpr)));
    // Equal cache keys mean the same image data, so no repaint is due; two null images also
    // compare equal, with key 0.
    if (picture.cacheKey() == picture_.cacheKey())
        return false;
    picture_ = std::move(picture);
    return true;
}

void MonitorView::frameStep()
{
    // Hidden, scrolled away or in a minimised window, the view is not asked
    // for: the render thread draws it only for a request.
    if (!isVisible() || window()->isMinimized() || visibleRegion().isEmpty())
        return;
    const int n = divisorFor(engine_.pacer().frameRate(), engine_.store().settings.performance.previewSkip);
    ++frameCounter;
    if (frameCounter % n != 0 || !takePicture())
        return;
    // A paint is posted, never run inside the tick: the window paints all
    // monitors that changed in one pass after the engine's frame.
    if (syncRepaint)
        repaint();
    else
        update();
}

QImage MonitorView::shownImage()
{
    takePicture();
    return grab().toImage();
}

void MonitorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!viewRequested) {
        engine_.views().useView(view_);
        viewRequested = true;
    }
}

void MonitorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (viewRequested) {
        engine_.views().releaseView(view_);
        viewRequested = false;
    }
}

void MonitorView::mousePressEvent(QMouseEvent* event)
{
    pressPos = event->position().toPoint();
    Q_EMIT pressed(event);
    if (event->button() == Qt::RightButton)
        Q_EMIT rightClicked(event);
}

// A drag is not a click.
void MonitorView::mouseReleaseEvent(QMouseEvent* event)
{
    // The distance is |dx| + |dy|: a move of 3 and 2 still clicks, 3 and 3 does not.
    if (event->button() == Qt::LeftButton && (event->position().toPoint() - pressPos).manhattanLength() < 6)
        Q_EMIT clicked(event);
}

void MonitorView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler, which would call mousePressEvent, is left out, so the second press of a
    // double click emits no pressed signal.
    Q_EMIT doubleClicked(event);
}

void MonitorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = viewRect();
    painter.fillRect(rect(), background);
    if (r.isEmpty())
        return;
    // The picture is opaque: black or the checkerboard shows through its transparency.
    if (checkerboard) {
        painter.setBrushOrigin(r.topLeft());
        painter.fillRect(r, QBrush(checkerTile()));
    } else {
        painter.fillRect(r, Qt::black);
    }
    if (!picture_.isNull()) {
        // The mirror maps x to 2 * r.x + width - x: with r.x = 10 and width 400 the edges 10 and
        // 410 change places. Restoring afterwards keeps the overlay unmirrored.
        painter.save();
        if (mirror)
            painter.setTransform(QTransform(-1, 0, 0, 1, r.x() * 2 + r.width(), 0));
        painter.drawImage(QRectF(r), picture_);
        painter.restore();
    }
    if (overlay) {
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        overlay(painter, r);
    }
}

}  // namespace kvn
