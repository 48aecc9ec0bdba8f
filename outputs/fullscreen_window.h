#pragma once
// A full-screen output's window: borderless, on its display, showing one
// engine view. With the OpenGL device and a render thread the compositor
// presents into a native OpenGL surface from a thread of its own; otherwise
// a monitor view widget draws the view. Escape or a double-click closes it;
// a click on a multiview can select a tile's input as the preview.
// GUI thread.
#include "render/view_kind.h"

#include <QPoint>
#include <QWidget>
#include <QWindow>

namespace kvn {

class Engine;
class FullscreenWindow;
class MonitorView;

// The native surface the compositor presents into; its input goes to the window.
class ScreenSurface : public QWindow {
public:
    explicit ScreenSurface(FullscreenWindow* owner);
    ~ScreenSurface() override;

protected:
    void exposeEvent(QExposeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    FullscreenWindow* owner_;
};

class FullscreenWindow : public QWidget {
    Q_OBJECT
public:
    // n: the full-screen number 0-3; `engine` renders the view and takes the clicks.
    FullscreenWindow(Engine& engine, int n, const ViewKind& view);
    ~FullscreenWindow() override;

    int number() const { return number_; }
    const ViewKind& view() const { return view_; }
    bool limitedRange() const { return limitedRange_; }
    // A new view or range on the open window.
    void setView(const ViewKind& view);
    void setLimitedRange(bool limited);
    void setCursorHidden(bool hide);
    // The compositor's screen presenting this window; 0 when none.
    int screenIndex() const { return screenIndex_; }
    // A click at `position`: on a multiview with click-to-select, the input of the tile there becomes the preview.
    void onClick(const QPoint& position);

    // The surface's pad below the window (KVN_FS_PAD), read once.
    static int pad();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class ScreenSurface;
    void updateSurfaceSize();
    // Ends the compositor's screen (its present thread) and the window output.
    void stopPresenting();
    bool nativePath() const { return !pictureView_; }

    Engine& engine_;
    int number_;
    ViewKind view_;
    MonitorView* pictureView_ = nullptr;
    ScreenSurface* surface_ = nullptr;
    QWidget* container_ = nullptr;
    void* gpuTarget_ = nullptr;
    int screenIndex_ = 0;
    bool limitedRange_ = false;
    bool viewInUse_ = false;
    QPoint pressPosition_;
};

}  // namespace kvn
