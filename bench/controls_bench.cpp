// The reference texts of every catalogue name, as the Select Function
// dialog shows them one name at a time, in one run (aim: under 10 ms for
// all), beside the floor of a plain lookup of every name's built-in help.
// The catalogue is the engine's, so both walk the same names.
// The keyboard picture of the Shortcut Templates dialog at W = 1000 with
// the Default Keyboard template (aim: under 50 ms), beside the floor of a
// QPainter fill of an image of the same size.
// One gutter refresh of the script editor's CodeEdit scrolled to the middle
// of 10,000 lines (aim: under 2 ms), beside the same refresh over 10 lines:
// painting visits only the visible lines, so the two should be alike.
// The editor is a widget: widgets_bench_main.cpp makes the QApplication.
#include "app/function_catalog.h"
#include "engine/engine.h"
#include "model/store.h"
#include "ui/controls/code_edit.h"
#include "ui/controls/controller_templates.h"
#include "ui/controls/function_reference.h"
#include "ui/controls/template_pictures.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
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

void gutterRefresh(benchmark::State& state, int lines)
{
    kvn::CodeEdit edit;
    edit.resize(900, 600);
    QString text;
    for (int n = 0; n < lines; ++n)
        text += QStringLiteral("    API.Function(\"Cut\", Input:=\"%1\")\n").arg(n);
    edit.setPlainText(text);
    edit.show();
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum() / 2);
    QWidget* gutter = edit.gutter();
    QImage image(gutter->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        gutter->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["lines"] = double(edit.blockCount());
}

void BM_GutterRefresh10000Lines(benchmark::State& state) { gutterRefresh(state, 10000); }
BENCHMARK(BM_GutterRefresh10000Lines)->Unit(benchmark::kMillisecond);

void BM_GutterRefresh10LinesFloor(benchmark::State& state) { gutterRefresh(state, 10); }
BENCHMARK(BM_GutterRefresh10LinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace
