/*
 * Shows one view full screen in one of two ways, chosen once in the constructor: the compositor
 * presents into a native surface from its render thread, or a MonitorView child draws the picture.
 * On the native path showEvent() takes the view into use, creates the window output and registers
 * it as a screen; setView() and setLimitedRange() then update that screen. stopPresenting() takes
 * this down in reverse order, on closing and again in the destructor. A screenIndex_ of 0 means
 * that no screen is registered.
 */
#include "outputs/fullscreen_window.h"

#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/switcher.h"
#include "engine/view_demand.h"
#include "model/app_settings.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/fullscreen_placement.h"
#include "render/compositor.h"
#include "render/gpu.h"
#include "render/multiview_layouts.h"
#include "render/multiview_overlay.h"
#include "ui/monitor/monitor_view.h"

#include <QCursor>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

namespace kvn {

namespace {

// Clicks that move this far or more (|dx| + |dy|) are drags.
constexpr int kClickSlop = 6;

// A swap interval of 1 waits for the display's refresh, 0 does not.
QSurfaceFormat surfaceFormat(const Store& store)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(store.settings.performance.syncRefresh ? 1 : 0);
    return format;
}

// The compositor presents here only from its own render thread, and only the OpenGL device can.
bool nativePathAvailable(Engine& engine)
{
    Gpu* gpu = Gpu::instance();
    Compositor* compositor = engine.devices().compositor();
    return gpu && gpu->isOpenGL() && compositor && compositor->renderThreadRunning();
}

}  // namespace

ScreenSurface::ScreenSurface(FullscreenWindow* owner) : owner_(owner)
{
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(surfaceFormat(owner->engine_.store()));
}

ScreenSurface::~ScreenSurface() = default;

// The screen thread draws every frame; an expose has nothing to add.
void ScreenSurface::exposeEvent(QExposeEvent*) {}
// The embedded surface is a window of its own and gets the input itself, so it hands keys and
// clicks to the owner, whose handlers then serve both cases.
void ScreenSurface::keyPressEvent(QKeyEvent* event) { owner_->keyPressEvent(event); }
void ScreenSurface::mousePressEvent(QMouseEvent* event) { owner_->mousePressEvent(event); }
void ScreenSurface::mouseReleaseEvent(QMouseEvent* event) { owner_->mouseReleaseEvent(event); }
void ScreenSurface::mouseDoubleClickEvent(QMouseEvent* event) { owner_->mouseDoubleClickEvent(event); }

FullscreenWindow::FullscreenWindow(Engine& engine, int n, const ViewKind& view)
    : engine_(engine), number_(n), view_(view)
{
    setWindowTitle(QStringLiteral("Kavren Fullscreen Output %1").arg(n + 1));
    setProperty("kvnShortcuts", true);  // keyboard shortcuts work here
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    const auto& entries = engine_.store().settings.display.fullscreen;
    // Read before the first show, because addScreen() is given this value.
    limitedRange_ = n >= 0 && n < int(entries.size()) && entries[std::size_t(n)].limitedRange;

    if (nativePathAvailable(engine_)) {
        // A device that presents from its own thread uses this window's own surface.
        if (!Gpu::instance()->needsOwnThread()) {
            surface_ = new ScreenSurface(this);
            container_ = QWidget::createWindowContainer(surface_, this);
            container_->setAttribute(Qt::WA_OpaquePaintEvent);
            container_->setFocusPolicy(Qt::NoFocus);
        }
        // No MonitorView is made on this path. When the device needs its own thread, surface_ and
        // container_ stay null too, and showEvent() presents into the widget's own window.
        return;
    }
    pictureView_ = new MonitorView(view_, 1, engine_, this);
    pictureView_->syncRepaint = true;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pictureView_);
    // The child fills the whole window, so its signals stand in for the mouse handlers below;
    // click positions are mapped from the child to this window.
    connect(pictureView_, &MonitorView::doubleClicked, this, [this](QMouseEvent*) { close(); });
    connect(pictureView_, &MonitorView::clicked, this,
            [this](QMouseEvent* event) { onClick(pictureView_->mapTo(this, event->position().toPoint())); });
    // Creates the native window, without which windowHandle() would still be null here.
    winId();
    if (QWindow* handle = windowHandle())
        handle->setFormat(surfaceFormat(engine_.store()));
}

FullscreenWindow::~FullscreenWindow()
{
    // hideEvent() normally gives the view back and clears the flag; this covers a window destroyed
    // without that, so each use is released once.
    if (viewInUse_)
        engine_.views().releaseView(view_);
    stopPresenting();
}

void FullscreenWindow::stopPresenting()
{
    if (!Gpu::instance())
        return;
    // The screen's thread closes the window output before removeScreen
    // returns; only then may the record go.
    if (screenIndex_ != 0)
        if (Compositor* compositor = engine_.devices().compositor())
            compositor->removeScreen(screenIndex_);
    // Clearing both fields lets the destructor call this again after closeEvent() without removing
    // anything twice.
    screenIndex_ = 0;
    if (gpuTarget_)
        Gpu::instance()->deleteWindowOutput(gpuTarget_);
    gpuTarget_ = nullptr;
}

// The present thread draws into this window's surface from its own thread:
// it ends before closing takes the window's native surface away.
void FullscreenWindow::closeEvent(QCloseEvent* event)
{
    // The base class runs first because a refused close must leave the picture running.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        stopPresenting();
}

int FullscreenWindow::pad()
{
    // Read from the environment once; later changes have no effect while the program runs.
    static const int value = surfacePad(std::getenv("KVN_FS_PAD"));
    return value;
}

void FullscreenWindow::setView(const ViewKind& view)
{
    if (view == view_)
        return;
    // Only a shown window holds a use of its view. A hidden one just stores the new view, and
    // showEvent() takes that into use.
    if (viewInUse_) {
        engine_.views().releaseView(view_);
        engine_.views().useView(view);
    }
    view_ = view;
    if (pictureView_)
        pictureView_->setView(view);
    if (screenIndex_ != 0)
        engine_.devices().compositor()->updateScreen(screenIndex_, view_, limitedRange_);
}

void FullscreenWindow::setLimitedRange(bool limited)
{
    if (limited == limitedRange_)
        return;
    limitedRange_ = limited;
    if (screenIndex_ != 0)
        engine_.devices().compositor()->updateScreen(screenIndex_, view_, limitedRange_);
}

void FullscreenWindow::setCursorHidden(bool hide)
{
    const QCursor cursor(hide ? Qt::BlankCursor : Qt::ArrowCursor);
    setCursor(cursor);
    // The embedded window covers the widget, so it needs the same cursor.
    if (surface_)
        surface_->setCursor(cursor);
}

void FullscreenWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!nativePath())
        return;
    // The flag keeps repeated show events from counting the view twice.
    if (!viewInUse_) {
        engine_.views().useView(view_);
        viewInUse_ = true;
    }
    Gpu* gpu = Gpu::instance();
    // A window that was only hidden still has its output and screen, since hideEvent() gives up
    // just the view; a second output must not be made.
    if (gpuTarget_ || !gpu)
        return;
    QWindow* window = surface_ ? static_cast<QWindow*>(surface_) : windowHandle();
    gpuTarget_ = gpu->newWindowOutput(window);
    // The size is set before addScreen(), so the presenting thread starts with the right one.
    updateSurfaceSize();
    if (gpuTarget_)
        if (Compositor* compositor = engine_.devices().compositor())
            screenIndex_ = compositor->addScreen(gpuTarget_, view_, limitedRange_);
}

void FullscreenWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (viewInUse_) {
        engine_.views().releaseView(view_);
        viewInUse_ = false;
    }
}

void FullscreenWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With a pad of 1, a window 1080 high gets a surface 1081 high. The lower limit keeps a small
    // window with a negative pad from reaching zero height.
    if (container_)
        container_->setGeometry(0, 0, width(), std::max(1, height() + pad()));
    updateSurfaceSize();
}

void FullscreenWindow::updateSurfaceSize()
{
    Gpu* gpu = Gpu::instance();
    if (!gpuTarget_ || !gpu)
        return;
    const double ratio = devicePixelRatioF();
    const QSize size = container_ ? container_->size() : this->size();
    const int sw = int(std::lround(size.width() * ratio));
    const int sh = int(std::lround(size.height() * ratio));
    gpu->setOutputSize(gpuTarget_, sw, sh);
    // The surface may be higher than the window, but the picture area covers only the window. At
    // ratio 1.25, 1920x1080 with a pad of 1 gives a 2400x1351 surface and a 2400x1350 area. With a
    // negative pad the minimum cuts the area to the surface.
    gpu->setOutputArea(gpuTarget_, 0, 0, std::min(int(std::lround(width() * ratio)), sw),
                       std::min(int(std::lround(height() * ratio)), sh));
}

void FullscreenWindow::paintEvent(QPaintEvent*)
{
    if (!nativePath())
        return;
    // The widget is marked as painting itself opaquely, so Qt does not clear it; black covers what
    // no frame has reached.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void FullscreenWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FullscreenWindow::mousePressEvent(QMouseEvent* event)
{
    pressPosition_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void FullscreenWindow::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    // A move of 3 and 2 pixels adds up to 5 and is a click; 3 and 3 make 6, a drag.
    if (event->button() == Qt::LeftButton && (position - pressPosition_).manhattanLength() < kClickSlop)
        onClick(position);
    QWidget::mouseReleaseEvent(event);
}

void FullscreenWindow::mouseDoubleClickEvent(QMouseEvent*) { close(); }

// Puts the input of the clicked multiview tile into preview, if that multiview has clickToSelect
// on. `position` is in this window's coordinates.
void FullscreenWindow::onClick(const QPoint& position)
{
    if (view_.kind != ViewKind::Multiview)
        return;
    // Number 1 is the second multiview; every other number reads the first.
    const int m = view_.number == 1 ? 1 : 0;
    const auto& multiviews = engine_.store().settings.outputs.multiView;
    if (std::size_t(m) >= multiviews.size() || !multiviews[std::size_t(m)].clickToSelect)
        return;
    const std::optional<MultiviewOverlay> overlay = engine_.buildMultiview(m, true);
    if (!overlay)
        return;
    QRect picture;
    // The picture seldom fills the window exactly, so its rectangle is needed; without a
    // MonitorView or a compositor it stays empty and the click is dropped.
    if (pictureView_) {
        picture = pictureView_->viewRect().translated(pictureView_->pos());
    } else if (Compositor* compositor = engine_.devices().compositor()) {
        picture = letterboxRect(size(), compositor->requestedWidth(), compositor->requestedHeight());
    }
    if (picture.width() <= 0 || picture.height() <= 0)
        return;
    // Position as a fraction of the picture: with 60 black rows above a picture 1080 high, y = 600
    // gives 0.5. Clicks on the bars fall outside 0 to 1.
    const double u = double(position.x() - picture.left()) / picture.width();
    const double v = double(position.y() - picture.top()) / picture.height();
    const int tile = multiviewTileAt(multiviews[std::size_t(m)].preset, u, v);
    // The preset's layout and the overlay's list are matched by index, so a tile without an entry
    // is ignored.
    if (tile < 0 || std::size_t(tile) >= overlay->tiles.size())
        return;
    const std::string& source = overlay->tiles[std::size_t(tile)].view;
    // Only tiles that show an input the store knows can be selected; the preview and output tiles
    // are not inputs.
    if (source.empty() || source == "preview" || source == "output" || !engine_.store().inputByKey(source))
        return;
    engine_.switcher().setPreview("main", source);
}

}  // namespace kvn
