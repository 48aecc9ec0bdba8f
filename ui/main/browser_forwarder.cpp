/*
 * Turns pointer events on a monitor view into points on the web page it shows and offers them to
 * the browser hook. The event filter first rules out what no page can take, then scales the
 * pointer to a fraction of the view's picture, and browserPagePoint undoes the input's fit, zoom
 * and pan. The hook's answer decides whether the view still sees the event. The input is looked up
 * anew for each event, so a change of Preview or Output takes effect at once.
 */
#include "ui/main/browser_forwarder.h"

#include "app/browser_hooks.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/input_kinds.h"
#include "model/store.h"
#include "render/compositor.h"
#include "ui/monitor/monitor_view.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kvn {

QPointF browserPagePoint(const QPointF& picturePoint, const QSize& page, const QSize& production,
                         const Position& position)
{
    // Aspect ratios decide the fit: the page fills the picture in one direction and is scaled down
    // in the other. A 1920x1080 page in a 1080x1080 production has u = 1.78 and v = 1, so at zoom
    // 1 wf is 1 and hf is 0.5625.
    const double u = double(page.width()) / std::max(page.height(), 1);
    const double v = double(production.width()) / (production.height() < 2 ? 1 : production.height());
    const double hf = position.zoom * (u > v ? v / u : 1.0) * position.zoomY;
    const double wf = position.zoom * (u > v ? 1.0 : u / v) * position.zoomX;
    // A pan of 1 shifts the page by half the picture, to the right for panX and upwards for panY.
    // In the example above, without pan, top is 0.21875, so a pointer at y = 0.21875 gives page y
    // = 0.
    const double top = 0.5 - position.panY * 0.5 - hf * 0.5;
    const double left = 0.5 + position.panX * 0.5 - wf * 0.5;
    // The lower bound avoids a division by zero at zoom 0. A NaN zoom passes through std::max
    // unchanged and reaches the caller's finite check.
    return {(picturePoint.x() - left) / std::max(wf, 0.000001), (picturePoint.y() - top) / std::max(hf, 0.000001)};
}

BrowserViewForwarder::BrowserViewForwarder(MonitorView* view, bool isOutput, Engine& engine, const BrowserHooks* hooks)
    : QObject(view), view(view), isOutput(isOutput), engine_(engine), hooks_(hooks)
{
    // The view is also the parent, so the forwarder lives as long as the view it filters.
    view->installEventFilter(this);
}

BrowserViewForwarder::~BrowserViewForwarder() = default;

bool BrowserViewForwarder::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseMove;
    const auto& forward = hookOf(hooks_, kBrowserEvent);
    if (watched != view || (!mouse && type != QEvent::Wheel) || !forward)
        return false;
    const Store& store = engine_.store();
    const auto& shown = isOutput ? store.state.active : store.state.preview;
    const InputState* input = shown ? store.inputByKey(*shown) : nullptr;
    if (!input || inputKind(input->type).role != InputRole::WebPage)
        return false;
    // Qt reports no button for a move, so this holds back right presses and releases but not a
    // move made with the right button down.
    if (mouse && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return false;  // right clicks stay with the monitor
    const QPointF at = mouse ? static_cast<QMouseEvent*>(event)->position()
                             : static_cast<QWheelEvent*>(event)->position();
    const QRect r = view->viewRect();
    const QPointF picturePoint((at.x() - r.x()) / (r.width() < 2 ? 1 : r.width()),
                               (at.y() - r.y()) / (r.height() < 2 ? 1 : r.height()));
    const QSize page = input->source.browser ? QSize(input->source.browser->width, input->source.browser->height)
                                             : QSize(1920, 1080);
    const Compositor* compositor = engine_.devices().compositor();
    const QSize production = compositor ? QSize(compositor->requestedWidth(), compositor->requestedHeight())
                                        : QSize(1920, 1080);
    const QPointF point = browserPagePoint(picturePoint, page, production, input->positionMain);
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return false;  // a zoom or pan that is no number places no page
    // Only a press must lie on the page. Moves, releases and scrolls go on with points below 0 or
    // above 1, so a drag that began on the page can end outside it.
    const bool inside = point.x() >= 0 && point.x() <= 1 && point.y() >= 0 && point.y() <= 1;
    if (type == QEvent::MouseButtonPress && !inside)
        return false;
    const std::string key = input->key;  // the hook may change the show
    const bool taken = forward(key, event, {point.x(), point.y()});
    // A release goes on to the view as well, so that its own clicks stay consistent.
    return taken && type != QEvent::MouseButtonRelease;
}

}  // namespace kvn
