// Titles: a 1080p lower third from a title file (four text fields, two
// shapes, a shadow) from "SetText" on one field to the delivered picture
// (and the GUI thread's share of it, the drawing being the drawer's),
// beside ffmpeg's drawtext drawing the same four texts and two boxes on a
// transparent 1080p frame, per frame, in the same run; the GUI thread's
// tick of a title on air that did not change, the lower third's beside a
// title at the layers' cap (1,000 text layers); and a ticker's draw
// at 1080p; the Title Designer's canvas painting a 20-layer 1080p document
// at 1000 x 600 beside renderCustomTitle alone at the canvas's document size
// (the floor); the Title Editor's refresh over a 50-field title among 200
// templates, unchanged and after one keystroke, beside reading the title
// state from the store (the floor).
#include "model/data_source.h"
#include "engine/engine.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "titles/editor/title_editor.h"
#include "titles/editor/title_fields.h"
#include "titles/title_files.h"
#include "sources/frame_feed.h"
#include "titles/designer/design_canvas.h"
#include "titles/designer/title_document.h"
#include "titles/draw_ctx.h"
#include "titles/layer_render.h"
#include "titles/title_services.h"
#include "titles/title_source.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kvn {
namespace {

const char* const kTexts[4] = {"KAVREN LIVE", "Production switcher", "Studio A", "18 December 2026"};

QString lowerThirdFile()
{
    using nlohmann::json;
    json layers = json::array();
    layers.push_back({{"type", "rect"}, {"name", "Bar"}, {"x", 100}, {"y", 780}, {"w", 1200}, {"h", 120},
                      {"radius", 12}, {"fill", "#1F4FA8"}, {"shadow", {{"x", 8}, {"y", 8}, {"colour", "#00000080"}}}});
    layers.push_back({{"type", "rect"}, {"name", "Strip"}, {"x", 100}, {"y", 900}, {"w", 900}, {"h", 60}, {"fill", "#E8E8E8"}});
    const int ys[4] = {790, 850, 905, 905};
    const int xs[4] = {130, 130, 130, 600};
    for (int i = 0; i < 4; ++i)
        layers.push_back({{"name", "F" + std::to_string(i)}, {"text", kTexts[i]}, {"x", xs[i]}, {"y", ys[i]},
                          {"w", 800}, {"h", 50}, {"size", 40}, {"font", "Liberation Sans"}});
    const json doc = {{"format", "Kavren-title"}, {"layers", layers}};
    const QString path = QDir::temp().filePath(QStringLiteral("kavren-bench-lower-third.kavrtitle"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray::fromStdString(doc.dump()));
    return path;
}

TitleSourceEnv benchEnv()
{
    TitleSourceEnv env;
    env.onAir = [](const std::string&) { return true; };
    env.inPreview = [](const std::string&) { return false; };
    env.overlays = [] { return std::vector<OverlayState>(); };
    env.outputSize = [] { return QSize(1920, 1080); };
    return env;
}

InputState titleInput(const QString& file)
{
    InputState input;
    input.key = "bench";
    input.type = "Title";
    input.gt = titles::defaultTitleState("custom:" + file.toStdString());
    return input;
}

// Started and drawn past its in-animation; the time then.
double settle(TitleSource& source, const InputState& input)
{
    source.start();
    double now = 1000;
    source.tick(now, input);
    now += 2000;
    source.tick(now, input);
    source.finishDrawing();
    return now;
}

// SetText (a changed field) to the delivered picture, as the engine's tick
// runs it: the whole (the tick, then the drawer's thread drawing and
// delivering) and, as gui_median_ms, the part the tick keeps on the GUI
// thread (deciding, resolving the texts, handing over).
void BM_SetTextToPicture1080p(benchmark::State& state)
{
    InputState input = titleInput(lowerThirdFile());
    TitleSource source(input, benchEnv());
    double now = settle(source, input);
    std::vector<double> ms;
    std::vector<double> guiMs;
    int n = 0;
    const auto before = source.feed->serial.load();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        input.gt->fields[2].value = "KAVREN LIVE " + std::to_string(++n);
        now += 40;
        source.tick(now, input);
        guiMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        source.finishDrawing();
        benchmark::DoNotOptimize(source.feed->latestFrame());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(guiMs.begin(), guiMs.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["gui_median_ms"] = guiMs[guiMs.size() / 2];
    state.counters["pictures_per_call"] = double(source.feed->serial.load() - before) / double(ms.size());
}
// Timed by the clock: the drawing is the drawer thread's, so the calling
// thread's CPU time would need thirty times as many calls to reach 2 s.
BENCHMARK(BM_SetTextToPicture1080p)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// A title file of `layers` text layers in a grid over 1080p.
QString manyLayersFile(int layers)
{
    using nlohmann::json;
    json list = json::array();
    for (int i = 0; i < layers; ++i)
        list.push_back({{"name", "T" + std::to_string(i)}, {"text", "Layer " + std::to_string(i)}, {"x", 40 * (i % 40)},
                        {"y", 40 * (i / 40 % 25)}, {"w", 40}, {"h", 40}, {"size", 12}});
    const json doc = {{"format", "Kavren-title"}, {"layers", list}};
    const QString path = QDir::temp().filePath(QStringLiteral("kavren-bench-layers-%1.kavrtitle").arg(layers));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray::fromStdString(doc.dump()));
    return path;
}

// What the frame clock's tick of a title on air costs the GUI thread when
// nothing changed (every tick between changes): the lower third's and a
// title at the layers' cap.
void BM_GuiTickUnchanged(benchmark::State& state)
{
    InputState input = titleInput(state.range(0) == 0 ? lowerThirdFile() : manyLayersFile(int(state.range(0))));
    TitleSource source(input, benchEnv());
    double now = settle(source, input);
    for (auto _ : state) {
        now += 20;
        source.tick(now, input);
    }
    state.counters["fields"] = double(input.gt->fields.size());
    source.finishDrawing();
}
BENCHMARK(BM_GuiTickUnchanged)->Arg(0)->Arg(int(kMostTitleLayers))->Unit(benchmark::kMicrosecond);

// The tool a user would pick instead: ffmpeg's drawbox and drawtext on a
// transparent 1080p frame; per frame (time of 101 frames − time of 1) / 100.
double ffmpegSeconds(int frames)
{
    const std::string font = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    std::string filter = "drawbox=x=100:y=780:w=1200:h=120:color=0x1F4FA8:t=fill,"
                         "drawbox=x=100:y=900:w=900:h=60:color=0xE8E8E8:t=fill";
    const int ys[4] = {795, 855, 910, 910};
    const int xs[4] = {130, 130, 130, 600};
    for (int i = 0; i < 4; ++i)
        filter += ",drawtext=fontfile=" + font + ":text='" + kTexts[i] + "':x=" + std::to_string(xs[i]) +
                  ":y=" + std::to_string(ys[i]) + ":fontsize=40:fontcolor=white";
    const std::string command = "ffmpeg -v error -f lavfi -i color=c=black@0.0:s=1920x1080:r=25,format=bgra -vf \"" +
                                filter + "\" -frames:v " + std::to_string(frames) + " -f null - >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
void BM_FfmpegDrawtextLowerThird1080p(benchmark::State& state)
{
    for (auto _ : state) {
        const double many = ffmpegSeconds(101);
        const double one = ffmpegSeconds(1);
        if (many < 0 || one < 0) {
            state.SkipWithError("ffmpeg did not run");
            return;
        }
        state.SetIterationTime(std::max(many - one, 0.0) / 100.0);
    }
}
BENCHMARK(BM_FfmpegDrawtextLowerThird1080p)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One frame of a moving ticker template at 1080p.
void BM_TickerDraw1080p(benchmark::State& state)
{
    const TitleState title = titles::defaultTitleState("ticker-scrollin-title");
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    double seconds = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderTitle(painter, 1920, 1080, title, 0, 1, seconds += 0.04, {});
    }
}
BENCHMARK(BM_TickerDraw1080p)->Unit(benchmark::kMillisecond);

// Twenty layers of every kind the designer adds, over a 1080p document.
Json twentyLayers()
{
    Json doc = titles::starterTitleDocument();
    const char* kinds[] = {"text", "rect", "ellipse", "ticker", "image"};
    while (doc["layers"].size() < 20) {
        Json layer = titles::makeLayer(kinds[doc["layers"].size() % 5], doc);
        layer["x"] = 60.0 * double(doc["layers"].size());
        doc["layers"].push_back(std::move(layer));
    }
    return doc;
}

void BM_DesignCanvasPaint20Layers(benchmark::State& state)
{
    const Json doc = twentyLayers();
    int selected = 3;
    DesignCanvas canvas;
    canvas.doc = &doc;
    canvas.selected = &selected;
    canvas.resize(1000, 600);
    QImage target(1000, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_DesignCanvasPaint20Layers)->Unit(benchmark::kMillisecond)->MinTime(2);

// The floor: the same document drawn alone at the canvas's 976 x 549 document rectangle.
void BM_RenderCustomTitleFloor976x549(benchmark::State& state)
{
    const Json doc = twentyLayers();
    QImage image(976, 549, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderCustomTitle(painter, 976, 549, doc, titles::clockMs(), 1, {});
    }
}
BENCHMARK(BM_RenderCustomTitleFloor976x549)->Unit(benchmark::kMillisecond)->MinTime(2);

// ---- The Title Editor's refresh

Json layerDocument(const std::string& id, int texts)
{
    Json layers = Json::array();
    for (int i = 0; i < texts; ++i)
        layers.push_back({{"type", "text"}, {"name", "F" + std::to_string(i)}, {"text", "Field " + std::to_string(i)},
                          {"x", 40}, {"y", 20 * i}, {"w", 800}, {"h", 20}, {"size", 18}});
    return {{"format", "Kavren-title"}, {"id", id}, {"name", id}, {"layers", layers}};
}

// One title input of a 50-layer template among 200 more, and its editor.
struct EditorBench {
    Store store;
    Engine engine{store};
    TitleEditor* editor = nullptr;

    EditorBench()
    {
        for (int i = 0; i < 200; ++i) {
            const std::string id = "bench-template-" + std::to_string(i);
            titles::installCustom(layerDocument(id, 1), QString::fromStdString("/nowhere/" + id + ".kavrtitle"));
        }
        titles::installCustom(layerDocument("bench-editor", 50), QStringLiteral("/nowhere/bench-editor.kavrtitle"));
        InputState input;
        input.key = "bench";
        input.type = "Title";
        input.gt = titles::defaultTitleState("bench-editor");
        store.state.inputs = {input};
        editor = new TitleEditor(engine, "bench");
    }
    ~EditorBench() { delete editor; }
};

EditorBench& editorBench()
{
    static EditorBench bench;
    return bench;
}

void BM_EditorRefreshUnchanged(benchmark::State& state)
{
    EditorBench& b = editorBench();
    for (auto _ : state)
        b.editor->refresh();
}
BENCHMARK(BM_EditorRefreshUnchanged)->Unit(benchmark::kMicrosecond)->MinTime(1);

// A Live keystroke: one patch of the shown field, then the refresh it brings.
void BM_EditorRefreshAfterKeystroke(benchmark::State& state)
{
    EditorBench& b = editorBench();
    int n = 0;
    for (auto _ : state) {
        updField(b.store, "bench", "F0.Text", [&n](TitleField& f) { f.value = "Field 0 " + std::to_string(++n); });
        b.editor->refresh();
    }
}
BENCHMARK(BM_EditorRefreshAfterKeystroke)->Unit(benchmark::kMicrosecond)->MinTime(1);

// The floor: the title state read from the store by key and copied.
void BM_ReadTitleStateFloor(benchmark::State& state)
{
    EditorBench& b = editorBench();
    for (auto _ : state) {
        TitleState copy = *b.store.inputByKey("bench")->gt;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_ReadTitleStateFloor)->Unit(benchmark::kMicrosecond)->MinTime(1);

}  // namespace
}  // namespace kvn

int main(int argc, char** argv)
{
    QApplication app(argc, argv);  // the designer's canvas is a widget
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
