// The studio clock's widget, its menu, keys and double-click, the "Studio
// Clock" window and the one full-screen clock.
#include "model/app_settings.h"
#include "model/store.h"
#include "production/showctl/studio_clock.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace kvn::showctl {

namespace {

ClockSources& sourcesSlot()
{
    static ClockSources sources;
    return sources;
}

// A QPointer turns null by itself when the window is destroyed, so the slot never holds a dangling
// pointer.
QPointer<Window>& clockWindow()
{
    static QPointer<Window> window;
    return window;
}

QPointer<StudioClockView>& fullscreenClock()
{
    static QPointer<StudioClockView> view;
    return view;
}

struct Choice {
    const char* label;
    const char* value;
};

constexpr Choice kStyles[] = {{"Analogue hands", "Analogue"}, {"LED digits in the centre", "LED"}};
constexpr Choice kColourNames[] = {{"Red", "Red"}, {"Green", "Green"}, {"Blue", "Blue"}, {"Amber", "Amber"},
                                   {"White", "White"}};

// Without a store nothing is changed and nothing is reported.
void changeOptions(const std::function<void(ClockOptions&)>& change)
{
    if (Store* store = sourcesSlot().store)
        updateClockOptions(*store, change);
}

// A submenu of checkable choices for one text option.
void addChoices(QMenu& menu, const QString& title, const Choice* begin, const Choice* end, const std::string& current,
                std::string ClockOptions::*field)
{
    QMenu* sub = menu.addMenu(title);
    for (const Choice* c = begin; c != end; ++c) {
        QAction* action = sub->addAction(QString::fromUtf8(c->label));
        action->setCheckable(true);
        // `current` is a std::string, so the texts are compared, not the pointers. A stored value
        // matching none of the choices leaves the submenu without a tick.
        action->setChecked(current == c->value);
        QObject::connect(action, &QAction::triggered, [field, value = std::string(c->value)] {
            changeOptions([&](ClockOptions& o) { o.*field = value; });
        });
    }
}

int webPort()
{
    const Store* store = sourcesSlot().store;
    return store ? store->settings.web.port : 8088;
}

}  // namespace

void setStudioClockSources(const ClockSources& sources) { sourcesSlot() = sources; }
const ClockSources& studioClockSources() { return sourcesSlot(); }

StudioClockView::StudioClockView(bool fullscreen, QWidget* parent)
    : QWidget(parent), fullscreen_(fullscreen), timer_(new QTimer(this))
{
    // Qt no longer clears the background before a paint, so paintStudioClock has to cover the
    // whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // qOverload<>() picks the update() without arguments; the name alone is ambiguous. The timer
    // is a child of the widget and stops with it.
    connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    timer_->start(100);
}

void StudioClockView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const ClockSources& sources = sourcesSlot();
    // Read again at every paint, ten times a second, so a choice from the menu shows in the
    // windowed and the full-screen clock at the next tick with no signal between them.
    const ClockOptions options = sources.store ? loadClockOptions(*sources.store) : ClockOptions();
    paintStudioClock(p, size(), QDateTime::currentDateTime(), options, sources);
}

void StudioClockView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Displays are numbered from 1 because 0 tells showStudioClockFullscreen to close: the second
    // screen, i = 1, is passed as 2.
    for (int i = 0; i < screens.size(); ++i) {
        const QRect g = screens[i]->geometry();
        menu.addAction(QStringLiteral("Fullscreen on display %1 (%2, %3x%4)")
                           .arg(i + 1)
                           .arg(screens[i]->name())
                           .arg(g.width())
                           .arg(g.height()),
                       [n = i + 1] { showStudioClockFullscreen(n); });
    }
    if (fullscreen_)
        menu.addAction(QStringLiteral("Exit Fullscreen (Esc)"), [] { showStudioClockFullscreen(0); });
    menu.addSeparator();
    // A snapshot for the ticks only. The toggles below flip the value handed to them when they are
    // clicked, not this copy.
    const ClockOptions options = sourcesSlot().store ? loadClockOptions(*sourcesSlot().store) : ClockOptions();
    addChoices(menu, QStringLiteral("Style"), std::begin(kStyles), std::end(kStyles), options.style,
               &ClockOptions::style);
    addChoices(menu, QStringLiteral("Colour"), std::begin(kColourNames), std::end(kColourNames), options.colour,
               &ClockOptions::colour);
    QAction* h24 = menu.addAction(QStringLiteral("24-hour clock"),
                                  [] { changeOptions([](ClockOptions& o) { o.h24 = !o.h24; }); });
    h24->setCheckable(true);
    // setChecked does not emit triggered, which the lambda above is connected to, so building the
    // menu does not flip the option.
    h24->setChecked(options.h24);
    QAction* second = menu.addAction(QStringLiteral("Second hand"),
                                     [] { changeOptions([](ClockOptions& o) { o.secondHand = !o.secondHand; }); });
    second->setCheckable(true);
    second->setChecked(options.secondHand);
    // Greyed out for the LED style, with the stored choice still ticked.
    second->setEnabled(!options.led());
    menu.addSeparator();
    menu.addAction(QStringLiteral("Open Studio Clock in Browser"), [] {
        QDesktopServices::openUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/clock").arg(webPort())));
    });
    // Blocks until the menu closes, which keeps the menu on the stack alive while its actions run.
    menu.exec(event->globalPos());
}

void StudioClockView::keyPressEvent(QKeyEvent* event)
{
    if (fullscreen_ && event->key() == Qt::Key_Escape) {
        showStudioClockFullscreen(0);
        return;
    }
    QWidget::keyPressEvent(event);
}

void StudioClockView::mouseDoubleClickEvent(QMouseEvent*)
{
    if (fullscreen_) {
        showStudioClockFullscreen(0);
        return;
    }
    // indexOf gives -1 when the widget's screen is not in the list; the first display is used
    // then.
    const int index = int(QGuiApplication::screens().indexOf(screen()));
    showStudioClockFullscreen(index < 0 ? 1 : index + 1);
}

void openStudioClock()
{
    // A window that was closed but still exists is not visible, so it is not reused: a new one is
    // built and takes over the slot.
    if (Window* open = clockWindow(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("Studio Clock"), 980, 540, mainWindow(), true);
    window->setSizeGripEnabled(true);
    window->setMinimumSize(360, 220);
    window->bodyLayout->setContentsMargins(0, 0, 0, 0);
    window->hideFooter();
    auto* view = new StudioClockView(false, window);
    view->setToolTip(QStringLiteral("Right-click: fullscreen on a display, style, colour · double-click: fullscreen"));
    window->bodyLayout->addWidget(view, 1);
    clockWindow() = window;
    window->show();
}

// `display` counts from 1; 0 closes the clock, and a negative number toggles it: closed when open,
// otherwise shown on the last display. Numbers past the end mean the last one: with two screens, 5
// becomes index 1.
void showStudioClockFullscreen(int display)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (display < 0)
        display = fullscreenClock() ? 0 : int(screens.size());
    if (StudioClockView* open = fullscreenClock()) {
        // The slot is emptied before close(), as WA_DeleteOnClose deletes the view later: until
        // then the QPointer would still report a clock that is going away.
        fullscreenClock() = nullptr;
        open->close();
    }
    // Tested only after the old clock is closed, so moving to another display never leaves two
    // open.
    if (display == 0 || screens.isEmpty())
        return;
    QScreen* screen = screens[std::min(std::max(display - 1, 0), int(screens.size()) - 1)];
    auto* view = new StudioClockView(true, nullptr);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(QStringLiteral("Studio Clock (Fullscreen)"));
    view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    view->setGeometry(screen->geometry());
    // Forces the native window into being; before that windowHandle() is null and the next line
    // would crash.
    view->winId();
    view->windowHandle()->setScreen(screen);
    view->setGeometry(screen->geometry());
    view->showFullScreen();
    view->raise();
    view->activateWindow();
    // Gives the clock the keyboard, so Esc reaches keyPressEvent without a click first.
    view->setFocus();
    fullscreenClock() = view;
}

QWidget* fullscreenStudioClock() { return fullscreenClock(); }

}  // namespace kvn::showctl
