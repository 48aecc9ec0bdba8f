// The window kit's costs on llvmpipe: one repaint of a 960x540 Output
// monitor (GUI-thread time, the compositor drawing and reading back on its
// own thread) against the same window holding an OpenGL widget that only
// clears (what each paint cost the GUI thread while monitors were OpenGL
// widgets: the window composed with OpenGL) and against a synchronous
// read-back on the GUI thread (readSmall plus QPainter::drawImage); switching the theme Blue <-> Charcoal8 over 2000
// widgets; the harness's 1080p read-back; and the input list with 200
// inputs: its pass after a store change that changes no card (the rebuild
// check plus every card's refresh) against the rebuild after one collapse,
// and the GUI thread's time per engine frame with the 200 cards shown at
// 25 frames/s; the scopes of every mode on the 320x180 read-back against a
// bare pass that only reads every pixel once, and the allocations of a
// level meter's paint after its first; the main window's refresh pass with
// 200 inputs when nothing changed (with the widgets it re-polished) and when
// every status field changes; the List panel's refresh over 1000 unchanged
// items against the rebuild it spares; the list's whole build of 200 cards
// against the longest turn of its build a slice per turn after a show that
// shares no input replaced them. Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_ui
#include "app/module_context.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/input_list.h"
#include "engine/switcher.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/store.h"
#include "render/compositor.h"
#include "ui/kit/audio_controls.h"
#include "ui/kit/buttons.h"
#include "ui/kit/theme.h"
#include "ui/main/input_card.h"
#include "ui/main/input_list_widget.h"
#include "ui/main/list_items_model.h"
#include "ui/main/list_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/video_scopes.h"
#include "ui/monitor/monitor_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QSurfaceFormat>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

// Counts the allocations this thread makes while `countAllocations` is set
// (the engine's other threads allocate as they please meanwhile).
namespace {
thread_local bool countAllocations = false;
thread_local long allocations = 0;
}  // namespace

void* operator new(std::size_t size)
{
    if (countAllocations)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The other plain forms too, so that whatever is freed here was taken from
// malloc (a library's nothrow new freed by a plain delete is legal).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (countAllocations)
        ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Rig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;
    std::unique_ptr<kvn::MonitorView> monitor;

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
        const std::string key = engine->inputList().addInput("Colour", source, "Red").key;
        engine->switcher().cut("main", key);
        monitor = std::make_unique<kvn::MonitorView>(kvn::ViewKind{kvn::ViewKind::Output}, 1, *engine);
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

// An OpenGL widget that draws nothing but a clear.
class ClearingGlWidget : public QOpenGLWidget {
protected:
    void paintGL() override
    {
        QOpenGLFunctions* f = context()->functions();
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
    }
};

void BM_GlWidgetRepaint960x540(benchmark::State& state)
{
    ClearingGlWidget widget;
    widget.resize(960, 540);
    widget.show();
    Rig::settle(200);
    for (auto _ : state) {
        widget.repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_GlWidgetRepaint960x540)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBackRepaint960x540(benchmark::State& state)
{
    QImage canvas(960, 540, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        rig->engine->devices().makeGpuCurrent();
        const QImage picture =
            rig->engine->devices().compositor()->readSmall(kvn::ViewKind{kvn::ViewKind::Output}, 960, 540);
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
        rig->engine->devices().makeGpuCurrent();
        benchmark::DoNotOptimize(rig->engine->devices().compositor()->readImage(kvn::ViewKind{kvn::ViewKind::Output}));
    }
}
BENCHMARK(BM_HarnessReadBack1080p)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(9)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

// 200 Colour inputs on an engine of their own (not started: no pictures).
struct ListRig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;
    std::unique_ptr<kvn::InputListWidget> list;

    ListRig()
    {
        store.state.inputs.clear();
        engine = std::make_unique<kvn::Engine>(store);
        for (int i = 0; i < 200; ++i)
            engine->inputList().addInput("Colour", kvn::InputSource{}, "Input " + std::to_string(i + 1));
        list = std::make_unique<kvn::InputListWidget>(nullptr, *engine, kvn::programContext());
    }
    void pass()
    {
        list->rebuild();
        for (kvn::InputCard* card : list->cards)
            card->refresh();
    }
};

void BM_InputListPassUnchanged200(benchmark::State& state)
{
    ListRig list;
    for (auto _ : state)
        list.pass();
    state.counters["cards"] = double(list.list->cards.size());
}
BENCHMARK(BM_InputListPassUnchanged200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InputListPassAfterCollapse200(benchmark::State& state)
{
    ListRig list;
    const std::string key = list.store.state.inputs[100].key;
    bool collapsed = false;
    for (auto _ : state) {
        collapsed = !collapsed;
        list.store.patch([&](kvn::ProductionState& show) { show.inputs[100].collapsed = collapsed; }, true);
        list.pass();
        state.PauseTiming();
        QApplication::processEvents();  // the replaced card's deferred deletion
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(key);
}
BENCHMARK(BM_InputListPassAfterCollapse200)->Unit(benchmark::kMillisecond)->UseRealTime();

// A show of 200 inputs replaced by one that shares none: the list's
// whole build (its first, every card in one pass) against the build a
// slice per turn after the change, whose counter is its longest turn.
void BM_InputListWholeBuild200(benchmark::State& state)
{
    ListRig list;
    for (auto _ : state) {
        auto whole = std::make_unique<kvn::InputListWidget>(nullptr, *list.engine, kvn::programContext());
        state.PauseTiming();
        whole.reset();
        state.ResumeTiming();
    }
}

void BM_InputListShowReplaced200(benchmark::State& state)
{
    ListRig list;
    std::vector<kvn::InputState> shows[2] = {list.store.state.inputs, {}};
    for (kvn::InputState input : shows[0]) {
        input.key += "-b";
        shows[1].push_back(std::move(input));
    }
    int which = 0;
    double longest = 0;
    for (auto _ : state) {
        which = 1 - which;
        list.store.patch([&](kvn::ProductionState& show) { show.inputs = shows[which]; }, true);
        list.list->rebuild();
        while (list.list->building()) {
            QElapsedTimer turn;
            turn.start();
            QApplication::processEvents();
            longest = std::max(longest, double(turn.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_InputListWholeBuild200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InputListShowReplaced200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The running engine at 25 frames/s with 200 inputs whose cards are shown
// in a 1280x700 list: GUI-thread CPU time per rendered frame over 3 s.
void BM_GuiThreadPerFrame200Cards(benchmark::State& state)
{
    kvn::Store& store = rig->store;
    store.patchSettings([](kvn::AppSettings& s) { s.display.frameRate = "PAL 25p"; });
    std::vector<std::string> added;
    for (int i = 0; i < 199; ++i) {
        kvn::InputSource source;
        source.colour = i % 2 ? "#2040C0" : "#C04020";
        added.push_back(rig->engine->inputList().addInput("Colour", source, "Card " + std::to_string(i)).key);
    }
    auto list = std::make_unique<kvn::InputListWidget>(nullptr, *rig->engine, kvn::programContext());
    list->resize(1280, 700);
    list->show();
    Rig::settle(1500);
    int frames = 0;
    auto counter = QObject::connect(rig->engine.get(), &kvn::Engine::frameRendered, [&] { ++frames; });
    double cpu = 0;
    for (auto _ : state) {
        frames = 0;
        const double start = threadCpuMs();
        Rig::settle(3000);
        cpu = threadCpuMs() - start;
    }
    QObject::disconnect(counter);
    state.counters["frames"] = frames;
    state.counters["gui_ms_per_frame"] = frames > 0 ? cpu / frames : 0;
    state.counters["cards"] = double(list->cards.size());
    list.reset();
    for (const std::string& key : added)
        rig->engine->inputList().removeInput(key);
}
BENCHMARK(BM_GuiThreadPerFrame200Cards)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A 320x180 RGBA read-back with every level and hue in it.
const std::vector<std::uint8_t>& scopePicture()
{
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> p(std::size_t(320) * 180 * 4);
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x) {
                std::uint8_t* px = &p[(std::size_t(y) * 320 + std::size_t(x)) * 4];
                px[0] = std::uint8_t(x * 255 / 319);
                px[1] = std::uint8_t(y * 255 / 179);
                px[2] = std::uint8_t((x + y) & 255);
                px[3] = 255;
            }
        return p;
    }();
    return pixels;
}

const char* const kScopeModes[] = {"Waveform Y", "Waveform RGB", "Parade RGB", "Vectorscope",
                                   "Vectorscope + Waveform Y"};

void BM_Scopes320x180(benchmark::State& state)
{
    const QString mode = QString::fromLatin1(kScopeModes[state.range(0)]);
    const kvn::RgbaPicture picture{scopePicture().data(), 320, 180, 1280};
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::renderScopes(mode, picture));
    state.SetLabel(mode.toStdString());
}
BENCHMARK(BM_Scopes320x180)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The floor: one read of every pixel into a luma histogram, nothing drawn.
void BM_ScopeFloor320x180(benchmark::State& state)
{
    const std::vector<std::uint8_t>& pixels = scopePicture();
    for (auto _ : state) {
        std::array<std::uint32_t, 256> histogram{};
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            ++histogram[(54 * pixels[i] + 183 * pixels[i + 1] + 19 * pixels[i + 2]) >> 8];
        benchmark::DoNotOptimize(histogram);
    }
}
BENCHMARK(BM_ScopeFloor320x180)->Unit(benchmark::kMillisecond);

void BM_MeterPaintAllocations(benchmark::State& state)
{
    float level = 0.9f;
    kvn::Meter meter([&] { return kvn::StereoLevel{level, level * 0.5f}; });
    meter.resize(11, 200);
    QImage canvas(11, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    meter.paintBars(painter);  // the first paint may build what it keeps
    long counted = 0;
    for (auto _ : state) {
        level = level > 0.5f ? 0.01f : 0.95f;
        allocations = 0;
        countAllocations = true;
        meter.paintBars(painter);
        countAllocations = false;
        counted += allocations;
    }
    state.counters["allocations_per_paint"] = double(counted) / double(state.iterations());
}
BENCHMARK(BM_MeterPaintAllocations)->Unit(benchmark::kMicrosecond);

// Counts the style work a pass causes: polish and style-change events.
struct PolishCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::PolishRequest)
            ++count;
        return false;
    }
};

// The main window over 200 Colour inputs on an engine of its own (not started).
struct WindowRig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;
    std::unique_ptr<kvn::MainWindow> window;

    WindowRig()
    {
        store.state.inputs.clear();
        engine = std::make_unique<kvn::Engine>(store);
        for (int i = 0; i < 200; ++i)
            engine->inputList().addInput("Colour", kvn::InputSource{}, "Input " + std::to_string(i + 1));
        window = std::make_unique<kvn::MainWindow>(*engine, kvn::programContext());
        window->resize(1280, 760);
        window->show();
        Rig::settle(300);
    }
};

void BM_MainWindowRefreshUnchanged200(benchmark::State& state)
{
    WindowRig rig;
    rig.window->refresh();
    PolishCounter counter;
    qApp->installEventFilter(&counter);
    for (auto _ : state)
        rig.window->refresh();
    qApp->removeEventFilter(&counter);
    state.counters["repolished"] = counter.count;
}
BENCHMARK(BM_MainWindowRefreshUnchanged200)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Every status field flips each pass: recording, streams (one down), SRT,
// MultiCorder, External, full screen, a soloed bus and Basic mode.
void BM_MainWindowRefreshEveryStatusField200(benchmark::State& state)
{
    WindowRig rig;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        kvn::ProductionState& show = rig.store.state;  // in place: no change signal, only the pass
        kvn::OutputsStatus& s = show.outputsStatus;
        s.recording = on;
        s.recordingStart = 1.7e12;
        s.streaming = {on, on, false, false, false};
        s.streamingDown = {false, on, false, false, false};
        s.streamingStart = 1.7e12;
        s.srt[0] = on;
        s.srtConnected[0] = !on;
        s.multiCorder = on;
        s.external = on;
        s.fullscreen = on;
        show.audio.buses.A.solo = on;
        show.ui.basic = on;
        show.fps = on ? 25 : 50;
        rig.window->refresh();
    }
}
BENCHMARK(BM_MainWindowRefreshEveryStatusField200)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A List input of `count` items on an engine of its own (not started).
struct ListPanelRig {
    kvn::Store store;
    std::unique_ptr<kvn::Engine> engine;
    std::unique_ptr<QWidget> panel;
    std::shared_ptr<kvn::ListPanelState> state;

    explicit ListPanelRig(int count)
    {
        store.state.inputs.clear();
        engine = std::make_unique<kvn::Engine>(store);
        kvn::InputState& list = engine->inputList().addInput("List", kvn::InputSource{}, "Clips");
        list.list = kvn::ListState{};
        for (int i = 0; i < count; ++i)
            list.list->items.push_back({"/media/clips/clip " + std::to_string(i) + ".mp4", true, std::nullopt});
        panel.reset(kvn::createListPanel(nullptr, *engine));
        panel->resize(800, 300);
        panel->show();
        state = kvn::listPanelState(panel.get());
        state->refresh();
    }
};

// A refresh of unchanged rows, then one that lays them out again (the List
// changed): the rows are a model, so both cost the same for 1,000 items
// and for 165,000 (a vendor preset's List of 12 MB).
void BM_ListPanelRefreshUnchanged(benchmark::State& state)
{
    ListPanelRig rig(int(state.range(0)));
    for (auto _ : state)
        rig.state->refresh();
}
BENCHMARK(BM_ListPanelRefreshUnchanged)->Arg(1000)->Arg(165000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ListPanelRebuild(benchmark::State& state)
{
    ListPanelRig rig(int(state.range(0)));
    for (auto _ : state) {
        rig.state->itemsModel->follow({});  // as a List of another length would
        rig.state->itemsSignature.clear();
        rig.state->refresh();
        rig.panel->repaint();
    }
}
BENCHMARK(BM_ListPanelRebuild)->Arg(1000)->Arg(165000)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
