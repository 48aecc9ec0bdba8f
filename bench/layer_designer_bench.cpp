// The Layer Designer's move step, which runs on every mouse move of a drag:
// the press's hit test, the snapped move of the selection, the patch of the
// input's layers and a repaint of the canvas, with 32 layers on the input;
// against the floor of the store patch alone (the same layer list written
// into the same input). The step without the paint shows what the paint
// (the window's pixels under the transparent canvas) costs. Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_layer_designer
#include "bench_main.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/layerdesigner/layer_canvas.h"
#include "ui/layerdesigner/layer_geometry.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLayers = 32;

struct Rig {
    kvn::Store store;
    std::string host = "host";
};
Rig* theRig = nullptr;

void send(QWidget& widget, QEvent::Type type, QPointF point)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, widget.mapToGlobal(point), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// One step: press (hit test), move (snapped move, apply, patch), release;
// with `repaint`, the canvas painted at once as well.
void moveSteps(benchmark::State& state, bool repaint)
{
    Rig& rig = *theRig;
    // A child of a window, as in the designer.
    QWidget window;
    window.resize(960, 540);
    auto& canvas = *new kvn::designer::Canvas(rig.store, rig.host, &window);
    canvas.resize(960, 540);
    window.show();
    QApplication::processEvents();
    const QPointF press = kvn::outputToCanvas(canvas.frameRect(), {1920, 1080}, {960, 540});
    int step = 0;
    for (auto _ : state) {
        send(canvas, QEvent::MouseButtonPress, press);
        send(canvas, QEvent::MouseMove, press + QPointF(++step % 2 ? 7 : -7, 3));
        if (repaint)
            canvas.repaint();
        send(canvas, QEvent::MouseButtonRelease, press);
    }
}

void BM_MoveStep(benchmark::State& state) { moveSteps(state, true); }
BENCHMARK(BM_MoveStep)->Unit(benchmark::kMicrosecond);

// The same without the paint, to show where the time goes.
void BM_MoveStepWithoutPaint(benchmark::State& state) { moveSteps(state, false); }
BENCHMARK(BM_MoveStepWithoutPaint)->Unit(benchmark::kMicrosecond);

// The floor: the patch that writes the layers, alone.
void BM_FloorStorePatch(benchmark::State& state)
{
    Rig& rig = *theRig;
    int step = 0;
    for (auto _ : state) {
        std::vector<kvn::LayerState> layers = rig.store.inputByKey(rig.host)->layers;
        layers.back().position.panX += ++step % 2 ? 0.001 : -0.001;
        rig.store.patch(
            [&](kvn::ProductionState& show) {
                for (kvn::InputState& in : show.inputs)
                    if (in.key == rig.host)
                        in.layers = layers;
            },
            false);
    }
}
BENCHMARK(BM_FloorStorePatch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runBenchmarksIn<QApplication>(argc, argv, theRig, [] {
        auto rig = std::make_unique<Rig>();
        rig->store.settings.display.outputSize = "1920x1080";
        kvn::InputState host;
        host.key = rig->host;
        host.type = "Colour";
        for (int i = 0; i < kLayers; ++i) {
            kvn::LayerState layer;
            layer.input = "layer" + std::to_string(i);
            layer.position.zoom = 0.2;
            layer.position.panX = -0.9 + 1.8 * (i % 8) / 7;
            layer.position.panY = -0.75 + 1.5 * (i / 8) / 3;
            host.layers.push_back(layer);
        }
        // The last layer, on top, in the middle: the one the press hits.
        host.layers.back().position.panX = 0;
        host.layers.back().position.panY = 0;
        rig->store.state.inputs.push_back(host);
        return rig;
    });
}
