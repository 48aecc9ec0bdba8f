#pragma once
// Clicks, drags and scrolls on a monitor that shows a Browser input reach
// the input's page: the forwarder watches one monitor view, works out where
// the pointer lies within the page as the production shows it (after the
// input's zoom and pan), and hands the event to the browser module through
// browserInputHook. Right clicks stay with the monitor; a press outside the
// page passes. GUI thread only.
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace kvn {

class Engine;
class GLView;
struct Position;

// The page point (0,0 top-left, 1,1 bottom-right) of a point given as a
// fraction of the programme picture, for a page of `page` pixels shown at
// `position` in a production of `production` pixels.
QPointF browserPagePoint(const QPointF& picturePoint, const QSize& page, const QSize& production,
                         const Position& position);

class BrowserViewForwarder : public QObject {
    Q_OBJECT
public:
    // Installs itself as the view's event filter; `engine` null: the program's.
    BrowserViewForwarder(GLView* view, bool isOutput, Engine* engine = nullptr);
    ~BrowserViewForwarder() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    GLView* const view;
    const bool isOutput;

private:
    Engine& engine_;
};

}  // namespace kvn
