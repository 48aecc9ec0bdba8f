// The window kit's costs on llvmpipe: one repaint of a 960x540 Output
// monitor (GUI-thread time, the compositor drawing on its own thread)
// against the read-back path a monitor would otherwise take (readSmall plus
// QPainter::drawImage); switching the theme Blue <-> Charcoal8 over 2000
// widgets; and the harness's 1080p read-back. Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_ui
#include "engine/engine.h"
#include "model/input_source.h"
#include "model/store.h"
#include "render/compositor.h"
#include "ui/kit/buttons.h"
#include "ui/kit/theme.h"
#include "ui/monitor/gl_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSurfaceFormat>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

struct Rig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;
    std::unique_ptr<kvn::GLView> monitor;

    Rig()
    {
        store.settings.display.outputSize = "1920x1080";
        engine = std::make_unique<kvn::Engine>(store);
        std::string error;
        if (!engine->start(error)) {
            std::fprintf(stderr, "engine: %s\n", error.c_str());
            return;
        }
        kvn::InputSource source;
        source.colour = "#FF0000";
        const std::string key = engine->addInput("Colour", source, "Red").key;
        engine->cut("main", key);
        monitor = std::make_unique<kvn::GLView>(kvn::ViewKind{kvn::ViewKind::Output}, 1, nullptr, engine.get());
        monitor->resize(960, 540);
        monitor->show();
        settle(1000);
    }
    ~Rig()
    {
        monitor.reset();
        engine->shutdown();
    }
    // Lets the engine's timer run frames for `ms`.
    static void settle(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

Rig* rig = nullptr;

void BM_MonitorRepaint960x540(benchmark::State& state)
{
    for (auto _ : state) {
        rig->monitor->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_MonitorRepaint960x540)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBackRepaint960x540(benchmark::State& state)
{
    QImage canvas(960, 540, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        rig->engine->makeGpuCurrent();
        const QImage picture = rig->engine->compositor()->readSmall(kvn::ViewKind{kvn::ViewKind::Output}, 960, 540);
        QPainter painter(&canvas);
        painter.drawImage(QPoint(0, 0), picture);
        painter.end();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ReadBackRepaint960x540)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplyThemeOver2000Widgets(benchmark::State& state)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    for (int i = 0; i < 2000; ++i) {
        auto* button = new kvn::Btn(QStringLiteral("Button %1").arg(i), QString());
        if (i % 2)
            button->setStyleSheet(QStringLiteral("background:#0A0F14;border:1px solid #3E4854;"));
        layout->addWidget(button);
    }
    window.show();
    QApplication::processEvents();
    bool blue = false;
    for (auto _ : state) {
        blue = !blue;
        kvn::applyTheme(blue ? QStringLiteral("Blue") : QStringLiteral("Charcoal8"), QString(), QString());
        state.PauseTiming();  // the repaint that follows is the widgets' own
        QApplication::processEvents();
        state.ResumeTiming();
    }
    kvn::applyTheme(QStringLiteral("Charcoal8"), QString(), QString());
    state.counters["widgets"] = 2000;
}
BENCHMARK(BM_ApplyThemeOver2000Widgets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_HarnessReadBack1080p(benchmark::State& state)
{
    for (auto _ : state) {
        rig->engine->makeGpuCurrent();
        benchmark::DoNotOptimize(rig->engine->compositor()->readImage(kvn::ViewKind{kvn::ViewKind::Output}));
    }
}
BENCHMARK(BM_HarnessReadBack1080p)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(9)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    auto made = std::make_unique<Rig>();
    if (!made->monitor)
        return 1;
    rig = made.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rig = nullptr;
    made.reset();
    return 0;
}
