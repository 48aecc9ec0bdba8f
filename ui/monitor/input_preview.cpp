/*
 * Shows one input in a popup and keeps track of the one that is open. openInputPreview closes the
 * previous popup, builds a MonitorView sized by geometryFor, and wires the button, the press and
 * Escape to a shared PopupState. open() holds only weak references to the popup and its state, so
 * once the popup is destroyed setFullScreen does nothing and popup() returns null. Both the button
 * and Escape change the mode through switchFullScreen, which keeps the flag, the button's look and
 * the window in step.
 */
#include "ui/monitor/input_preview.h"

#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "render/compositor.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/monitor/monitor_view.h"
#include "ui/windows/message_boxes.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace kvn {

namespace {

// What the popup's handlers share.
struct PopupState {
    QPointer<MonitorView> view;
    QPointer<Btn> button;
    QRect geometry;  // to return to from full screen
    bool fullScreen = false;
};

struct Open {
    QPointer<MonitorView> popup;
    std::string key;
    std::weak_ptr<PopupState> state;
};

Open& open()
{
    static Open value;
    return value;
}

const QColor kIconColour(0xD8, 0xDA, 0xDD);

void switchFullScreen(PopupState& state, bool on)
{
    if (!state.view)
        return;
    state.fullScreen = on;
    if (state.button) {
        state.button->setIcon(makeIcon(on ? QStringLiteral("shrink") : QStringLiteral("expand"), kIconColour, 16));
        state.button->setToolTip(on ? QStringLiteral("Back to the window") : QStringLiteral("Show on the whole screen"));
    }
    // A border hint in full screen is a Windows matter; nothing to ask here.
    if (on) {
        state.view->showFullScreen();
    } else {
        state.view->showNormal();
        // Set after showNormal, so the popup returns to the place it was opened at, whatever its
        // geometry was in between.
        state.view->setGeometry(state.geometry);
    }
    state.view->raise();
    state.view->activateWindow();
}

QRect availableArea()
{
    QScreen* screen = nullptr;
    if (QWidget* main = mainWindow())
        screen = main->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without a main window the primary screen counts, and without any screen a fixed 1920x1080
    // area is used.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

}  // namespace

QRect InputPreview::geometryFor(const QRect& available, int outputWidth, int outputHeight)
{
    // Clamping to 1 keeps a zero output size out of the divisions below.
    const double w = std::max(outputWidth, 1), h = std::max(outputHeight, 1);
    const double boundW = std::lround(available.width() * 0.9), boundH = std::lround(available.height() * 0.9);
    // The smaller ratio lets both sides fit. A 1080x1920 output on a 1920x1080 area has bounds of
    // 1728x972 and a scale of 972 / 1920 = 0.50625, so it becomes 547x972 at (686, 54).
    const double scale = std::min(boundW / w, boundH / h);
    const int width = int(std::lround(w * scale)), height = int(std::lround(h * scale));
    return {available.x() + (available.width() - width) / 2, available.y() + (available.height() - height) / 2, width,
            height};
}

QWidget* InputPreview::popup()
{
    return open().popup;
}

void InputPreview::setFullScreen(bool on)
{
    if (const auto state = open().state.lock())
        switchFullScreen(*state, on);
}

void openInputPreview(Engine& engine, const std::string& key)
{
    Open& current = open();
    // The old popup is closed in either case; only a different key goes on to build a new one.
    if (current.popup) {
        current.popup->close();
        if (current.key == key)
            return;
    }

    auto state = std::make_shared<PopupState>();
    auto* view = new MonitorView(ViewKind{ViewKind::Input, key}, 1, engine, mainWindow());
    view->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    view->setWindowTitle(QStringLiteral("Input Preview"));
    view->setAttribute(Qt::WA_DeleteOnClose);
    state->view = view;

    int outputWidth = 1920, outputHeight = 1080;
    if (const Compositor* compositor = engine.devices().compositor()) {
        outputWidth = compositor->requestedWidth();
        outputHeight = compositor->requestedHeight();
    }
    state->geometry = InputPreview::geometryFor(availableArea(), outputWidth, outputHeight);
    view->setGeometry(state->geometry);

    auto* button = new Btn(QString(), QStringLiteral("Show on the whole screen"), view);
    button->setIcon(makeIcon(QStringLiteral("expand"), kIconColour, 16));
    button->setFixedSize(30, 26);
    button->setStyleSheet(QStringLiteral("padding:0px;"));
    state->button = button;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(button);
    layout->addLayout(row);
    layout->addStretch(1);

    // The state points back at the view only through a QPointer, so the shared pointers held by
    // these lambdas form no ownership cycle.
    QObject::connect(button, &QPushButton::clicked, view, [state] { switchFullScreen(*state, !state->fullScreen); });
    // Closing waits for the next turn of the event loop, since MonitorView emits pressed from
    // within its own mouse handler and still has work to do there.
    QObject::connect(view, &MonitorView::pressed, view, [view] { QTimer::singleShot(0, view, &QWidget::close); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), view);
    // The first Escape leaves full screen, the next one closes.
    QObject::connect(escape, &QShortcut::activated, view, [state] {
        if (state->fullScreen)
            switchFullScreen(*state, false);
        else if (state->view)
            state->view->close();
    });

    // The handlers' connections hold the state as long as the popup lives.
    current.popup = view;
    current.key = key;
    current.state = state;
    view->show();
    view->raise();
    view->activateWindow();
}

}  // namespace kvn
