// The full-screen prompter display on the input's MonitorView.
#include "production/presenter/prompt_display.h"

#include "app/key_names.h"
#include "production/presenter/prompt_controls.h"
#include "render/view_kind.h"
#include "ui/monitor/monitor_view.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <vector>

namespace kvn::presenter {

namespace {

// Shows one input's monitor view full screen and keeps track of the one display that is open.
// Opening closes the previous display, creates a new one, records it in a shared slot and places
// it on the chosen screen. Keys go to the display's own Escape and M first, then to the prompter
// table, and last to the base view. The display deletes itself when closed, and the slot is a
// guarded pointer that then turns null by itself.
class PrompterDisplay : public MonitorView {
public:
    // The base is built before the members, so ofInput reads `key` before it is moved into
    // inputKey.
    PrompterDisplay(Engine& engine, std::string key)
        : MonitorView(ViewKind::ofInput(key), 1, engine), inputKey(std::move(key)), engine_(engine)
    {
    }
    ~PrompterDisplay() override = default;

    const std::string inputKey;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        if (keyEventName(*event) == 'M') {  // the physical key, whatever the layout and modifiers
            mirror = !mirror;
            repaint();
            return;
        }
        if (handlePrompterKey(engine_, inputKey, *event)) {
            event->accept();
            return;
        }
        MonitorView::keyPressEvent(event);
    }

private:
    Engine& engine_;
};

QPointer<PrompterDisplay>& displaySlot()
{
    static QPointer<PrompterDisplay> slot;
    return slot;
}

}  // namespace

void closePrompterDisplay()
{
    QPointer<PrompterDisplay>& slot = displaySlot();
    if (PrompterDisplay* display = slot.data()) {
        // Clearing the slot first makes prompterDisplayOpen false at once, since Qt deletes a
        // closed widget only later.
        slot = nullptr;
        display->close();
    }
}

bool prompterDisplayOpen() { return !displaySlot().isNull(); }

void showPrompterDisplay(Engine& engine, const std::string& inputKey, int screenIndex, bool mirrored)
{
    closePrompterDisplay();
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The old display is already closed here, so a call with an empty key just closes.
    if (screens.isEmpty() || inputKey.empty())
        return;
    std::vector<QRect> rects;
    for (QScreen* screen : screens)
        rects.push_back(screen->geometry());
    const int index = displayScreenIndex(static_cast<int>(rects.size()), screenIndex);
    auto* display = new PrompterDisplay(engine, inputKey);
    display->setWindowTitle(QStringLiteral("Kavren Teleprompter Display"));
    display->setAttribute(Qt::WA_DeleteOnClose);
    display->setFocusPolicy(Qt::StrongFocus);
    display->setCursor(Qt::BlankCursor);
    display->mirror = mirrored;
    QObject::connect(display, &MonitorView::doubleClicked, display, [display](QMouseEvent*) { display->close(); });
    display->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    displaySlot() = display;
    const QRect geometry = rects[static_cast<std::size_t>(index)];
    display->setGeometry(geometry);
    // Asking for the id creates the native window; before that windowHandle() would be null and
    // the screen could not be set.
    display->winId();
    if (QWindow* handle = display->windowHandle())
        handle->setScreen(screens[index]);
    display->setGeometry(geometry);  // setScreen moved it
    display->showFullScreen();
    display->raise();
    display->activateWindow();
}

}  // namespace kvn::presenter
