#pragma once
// The widget that shows one engine view on screen: the monitors, input
// cards, the input preview and other live pictures. It counts as a user of
// its view at the engine only while visible, repaints on every Nth engine
// frame, and draws the compositor's texture of the view at its own pixel
// size (no read-back), letterboxed to the production's aspect, optionally
// mirrored, over black or a checkerboard, with an optional overlay on top.
// An OpenGL widget whose context shares textures with the compositor's.
// GUI thread only.
#include "render/view_kind.h"

#include <QColor>
#include <QOpenGLWidget>
#include <QPoint>

#include <functional>
#include <memory>

class QPainter;

namespace kvn {

class Engine;

class GLView : public QOpenGLWidget {
    Q_OBJECT
public:
    // Input cards use divisor 2, every other user 1; shows `engine`'s views.
    GLView(const ViewKind& view, int frameDivisor, Engine& engine, QWidget* parent = nullptr);
    ~GLView() override;

    // Changes the view; while shown, the old one is released and the new one requested.
    void setView(const ViewKind& view);
    const ViewKind& view() const { return view_; }
    // The picture rectangle in widget coordinates.
    QRect viewRect() const;
    // The rectangle of a width x height production in a widget of `size`.
    static QRect pictureRect(const QSize& size, int productionWidth, int productionHeight, bool keepAspect);
    // The repaint divisor for a frame rate and the "previewSkip" setting.
    int divisorFor(double frameRate, int previewSkip) const;

    // The engine's frame: counts it and repaints on every Nth.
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
    void initializeGL() override;
    void paintGL() override;

private:
    struct Gl;

    void releaseResources();
    QSize productionSize() const;

    Engine& engine_;
    ViewKind view_;
    std::unique_ptr<Gl> gl_;
};

}  // namespace kvn
