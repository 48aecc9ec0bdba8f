#pragma once
// The widget that shows one engine view on screen: the monitors, input
// cards, the input preview and other live pictures. It counts as a user of
// its view at the engine only while visible, takes a new picture on every
// Nth engine frame, and paints the compositor's read-back of the view at
// its own pixel size, letterboxed to the production's aspect, optionally
// mirrored, over black or a checkerboard, with an optional overlay on top.
// A plain raster widget: the render thread draws and reads the picture
// back, so painting the window never composes OpenGL on the GUI thread.
// GUI thread only.
#include "render/view_kind.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>

class QPainter;

namespace kvn {

class Engine;

class MonitorView : public QWidget {
    Q_OBJECT
public:
    // Input cards use divisor 2, every other user 1; shows `engine`'s views.
    MonitorView(const ViewKind& view, int frameDivisor, Engine& engine, QWidget* parent = nullptr);
    ~MonitorView() override;

    // Changes the view; while shown, the old one is released and the new one requested.
    void setView(const ViewKind& view);
    const ViewKind& view() const { return view_; }
    // The picture rectangle in widget coordinates.
    QRect viewRect() const;
    // The rectangle of a width x height production in a widget of `size`.
    static QRect pictureRect(const QSize& size, int productionWidth, int productionHeight, bool keepAspect);
    // The repaint divisor for a frame rate and the "previewSkip" setting.
    int divisorFor(double frameRate, int previewSkip) const;
    // What the widget shows now, overlay included.
    QImage shownImage();

    // The engine's frame: counts it and, on every Nth, takes the newest
    // picture and schedules a paint when it is a new one.
    void frameStep();

    bool keepAspect = true;
    bool syncRepaint = false;
    bool mirror = false;
    QColor background = Qt::black;
    bool checkerboard = false;
    std::function<void(QPainter&, const QRect& pictureRect)> overlay;

    int frameDivisor;
    int frameCounter = 0;
    bool viewRequested = false;
    QPoint pressPos;

Q_SIGNALS:
    void clicked(QMouseEvent* event);
    void doubleClicked(QMouseEvent* event);
    void rightClicked(QMouseEvent* event);
    void pressed(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSize productionSize() const;
    // The compositor's newest picture of the view for the current size; false when it is the one shown.
    bool takePicture();

    Engine& engine_;
    ViewKind view_;
    QImage picture_;
};

}  // namespace kvn
