// The reference texts of every catalogue name, as the Select Function
// dialog shows them one name at a time, in one run (aim: under 10 ms for
// all), beside the floor of a plain lookup of every name's built-in help.
// The catalogue is the engine's, so both walk the same names.
// The keyboard picture of the Shortcut Templates dialog at W = 1000 with
// the Default Keyboard template (aim: under 50 ms), beside the floor of a
// QPainter fill of an image of the same size.
#include "app/function_catalog.h"
#include "engine/engine.h"
#include "model/store.h"
#include "ui/controls/controller_templates.h"
#include "ui/controls/function_reference.h"
#include "ui/controls/template_pictures.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

const std::vector<kvn::FunctionInfo>& catalogue()
{
    static kvn::Store store;
    static const auto engine = std::make_unique<kvn::Engine>(store);
    return kvn::functionCatalog();
}

void BM_ReferenceTextsOfEveryName(benchmark::State& state)
{
    const auto& names = catalogue();
    for (auto _ : state)
        for (const kvn::FunctionInfo& info : names)
            benchmark::DoNotOptimize(kvn::functionReferenceText(info.name));
    state.counters["names"] = double(names.size());
}
BENCHMARK(BM_ReferenceTextsOfEveryName)->Unit(benchmark::kMillisecond);

void BM_DescriptionLookupFloor(benchmark::State& state)
{
    const auto& names = catalogue();
    for (auto _ : state)
        for (const kvn::FunctionInfo& info : names)
            benchmark::DoNotOptimize(kvn::functionDescription(info.name));
    state.counters["names"] = double(names.size());
}
BENCHMARK(BM_DescriptionLookupFloor)->Unit(benchmark::kMillisecond);

std::vector<kvn::Shortcut> defaultKeyboard() { return kvn::builtinTemplates().front().shortcuts(); }

void BM_KeyboardPicture(benchmark::State& state)
{
    const std::vector<kvn::Shortcut> shortcuts = defaultKeyboard();
    QSize size;
    for (auto _ : state) {
        const QImage picture = kvn::drawTemplate(shortcuts, "Keyboard", 1000, {});
        size = picture.size();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["shortcuts"] = double(shortcuts.size());
    state.counters["pixels"] = double(size.width()) * size.height();
}
BENCHMARK(BM_KeyboardPicture)->Unit(benchmark::kMillisecond);

// The same image made and filled white, with nothing drawn on it.
void BM_PictureFillFloor(benchmark::State& state)
{
    const QSize size = kvn::drawTemplate(defaultKeyboard(), "Keyboard", 1000, {}).size();
    for (auto _ : state) {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        QPainter painter(&picture);
        painter.fillRect(QRectF(0, 0, size.width() / 2.0, size.height() / 2.0), Qt::white);
        painter.end();
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_PictureFillFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");  // fonts need a GUI application, not a display
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
