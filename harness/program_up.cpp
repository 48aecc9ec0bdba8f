// Waits on the program's own events rather than a fixed time: a fixed delay
// is too short on a loaded machine and wasted on an idle one.
#include "harness/program_up.h"

#include "app/log.h"
#include "engine/engine.h"
#include "render/compositor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <memory>

namespace kvn {

namespace {

// Frames the compositor has rendered since start-up.
std::atomic<long long> renderedFrames{0};

// Rendered frames and engine ticks to see after the window is up: the
// previews and the output hold pictures by then.
constexpr long long kFramesFirst = 2;
constexpr int kTicksAfter = 2;
// Far beyond any start seen: a run without frames still gets its script.
constexpr int kLongestWaitMs = 30000;

bool onScreen(const QPointer<QWidget>& window)
{
    return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

}  // namespace

void whenProgramUp(Engine& engine, QWidget* mainWindow, std::function<void()> up)
{
    Compositor* compositor = engine.devices().compositor();
    if (compositor)
        compositor->addFrameHook([](std::int64_t, double) { renderedFrames.fetch_add(1, std::memory_order_relaxed); });
    auto* watch = new QObject(qApp);
    auto done = std::make_shared<bool>(false);
    auto finish = [watch, done, up = std::move(up)](bool late) {
        if (*done)
            return;
        *done = true;
        if (late)
            logWarning(QStringLiteral("Test harness: the program did not come up in %1 s; the script runs anyway")
                           .arg(kLongestWaitMs / 1000));
        watch->deleteLater();
        // One more turn: work queued at start-up runs before the script.
        QTimer::singleShot(0, qApp, up);
    };
    QPointer<QWidget> window(mainWindow);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(&engine, &Engine::frameRendered, watch, [=] {
        const bool framesShown = !compositor || renderedFrames.load(std::memory_order_relaxed) >= kFramesFirst;
        if (!onScreen(window) || !framesShown)
            return;
        if (++*ticks >= kTicksAfter)
            finish(false);
    });
    QTimer::singleShot(kLongestWaitMs, watch, [finish] { finish(true); });
}

}  // namespace kvn
