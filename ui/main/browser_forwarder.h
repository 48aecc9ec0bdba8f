#pragma once
// Clicks, drags and scrolls on a monitor that shows a Browser input reach
// the input's page: the forwarder watches one monitor view, works out where
// the pointer lies within the page as the production shows it (after the
// input's zoom and pan), and hands the event to the browser module through
// its hook (kBrowserEvent). Right clicks stay with the monitor; a press
// outside the page passes. GUI thread only.
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace kvn {

class BrowserHooks;
class Engine;
class MonitorView;
struct Position;

// The page point (0,0 top-left, 1,1 bottom-right) of a point given as a
// fraction of the programme picture, for a page of `page` pixels shown at
// `position` in a production of `production` pixels.
QPointF browserPagePoint(const QPointF& picturePoint, const QSize& page, const QSize& production,
                         const Position& position);

class BrowserViewForwarder : public QObject {
    Q_OBJECT
public:
    // Installs itself as the view's event filter; the view shows `engine`'s
    // Preview or Output, the events go to the page through `hooks` (null:
    // no page takes them).
    BrowserViewForwarder(MonitorView* view, bool isOutput, Engine& engine, const BrowserHooks* hooks);
    ~BrowserViewForwarder() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    MonitorView* const view;
    const bool isOutput;

private:
    Engine& engine_;
    const BrowserHooks* hooks_;
};

}  // namespace kvn
