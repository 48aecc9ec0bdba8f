// The tool windows' GUI-thread costs: one Statistics refresh with 100
// inputs and 8 output sessions (Overview, then the Encoders tab that reads
// all 8 sessions), each beside the 5 ms it may take ("floor_ratio" is the
// measured time over 5 ms); and the Shortcuts Panel's repaint after a tally
// change with 100 tiles, all painted into one picture.
//   xvfb-run -a build-bench/bench/bench_tools   (or QT_QPA_PLATFORM=offscreen)
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_source.h"
#include "model/store.h"
#include "ui/tools/shortcut_tile.h"
#include "ui/tools/statistics.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace kvn {

// The outputs service's statistics document with 8 sessions.
class BenchOutputs : public QObject {
    Q_OBJECT
public:
    BenchOutputs()
    {
        // The parent is the application object, so a QApplication must exist before this is
        // constructed. The object is a member of Rig, not a heap allocation: it has to be
        // destroyed before the application, which would otherwise delete it as a child.
        setObjectName(QStringLiteral("kvn.outputs"));
        setParent(QCoreApplication::instance());
        QStringList sessions;
        // Odd sessions are "srt" and even ones "stream": n = 0 gives "stream", Output 1 and port
        // 9000, n = 7 gives "srt", Output 8 and port 9007. One arg call fills both places of %3,
        // so a session's target and its sink's target agree.
        for (int n = 0; n < 8; ++n)
            sessions << QStringLiteral("{\"kind\":\"%1\",\"name\":\"Output %2\",\"target\":\"srt://127.0.0.1:%3\","
                                       "\"source\":\"Output\",\"audio\":\"Master\",\"resolution\":\"1920x1080\","
                                       "\"codec\":\"H264\",\"encoder\":\"libx264\",\"durationMs\":12345,\"kbps\":2500,"
                                       "\"bytes\":1000000,\"fps\":25,\"dropped\":3,\"sinks\":[{\"target\":"
                                       "\"srt://127.0.0.1:%3\",\"lossPct\":0.1,\"rttMs\":4}]}")
                            .arg(n % 2 ? QStringLiteral("srt") : QStringLiteral("stream"))
                            .arg(n + 1)
                            .arg(9000 + n);
        json_ = QLatin1Char('[') + sessions.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Q_INVOKABLE makes this callable by name through the meta-object, without the class's type.
    // The text is built once in the constructor, so a call only returns an implicitly shared
    // QString.
    Q_INVOKABLE QString statsJson() const { return json_; }

private:
    QString json_;
};

namespace {

constexpr double kFloorMs = 5.0;

struct Rig {
    Rig()
    {
        // Emptied first, so that the inputs come from the loop below and not from the store's
        // initial state.
        store.state.inputs.clear();
        engine = std::make_unique<Engine>(store);
        for (int n = 0; n < 100; ++n)
            engine->inputList().addInput("Colour", InputSource{}, "Input " + std::to_string(n + 1), {});
        // Tabs are added in the order of statisticsTabTitles, which is what the indexes given to
        // refreshTab count on.
        for (const QString& title : statisticsTabTitles())
            tabs.addTab(title);
        view = {&tabs, &footer, &table};
    }
    // The engine is built on the store, so the store is declared first and outlives it; view
    // likewise points at the three widgets declared above it.
    Store store;
    std::unique_ptr<Engine> engine;
    BenchOutputs outputs;
    QTabBar tabs;
    QLabel footer;
    QTableWidget table;
    StatisticsView view;
};

// A pointer set by main, because the widgets in Rig cannot be constructed during static
// initialisation, before the QApplication exists.
Rig* rig = nullptr;

void refreshTab(benchmark::State& state, int tab)
{
    rig->tabs.setCurrentIndex(tab);
    // One refresh outside the timing, so the loop measures a repeated refresh and not the first
    // filling of the table after the tab change.
    refreshStatistics(*rig->engine, rig->view);
    for (auto _ : state)
        refreshStatistics(*rig->engine, rig->view);
    state.counters["rows"] = rig->table.rowCount();
    state.counters["floor_ms"] = kFloorMs;
}

void BM_StatisticsOverview100Inputs(benchmark::State& state) { refreshTab(state, 0); }
BENCHMARK(BM_StatisticsOverview100Inputs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StatisticsEncoders8Sessions(benchmark::State& state) { refreshTab(state, 2); }
BENCHMARK(BM_StatisticsEncoders8Sessions)->Unit(benchmark::kMillisecond)->UseRealTime();

// Needs the 100 inputs of the rig, as each tile takes the key of the input at its own index. The
// tiles are children of content and are deleted with it.
void BM_ShortcutTilesRepaint100(benchmark::State& state)
{
    QWidget content;
    auto* grid = new QGridLayout(&content);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(6);
    const std::vector<InputState>& inputs = rig->store.state.inputs;
    for (int n = 0; n < 100; ++n) {
        Shortcut shortcut;
        shortcut.fn = "Cut";
        shortcut.input = inputs[std::size_t(n)].key;
        shortcut.description1 = "Camera angle";
        // The keys run from F1 to F12 and then repeat: tile 11 has F12, tile 12 has F1 again. In
        // the grid, tile 37 lands in row 3, column 7.
        shortcut.key = "F" + std::to_string(n % 12 + 1);
        shortcut.modifiers = {"Ctrl"};
        grid->addWidget(new ShortcutTile(*rig->engine, shortcut, &content), n / 10, n % 10);
    }
    // The widget is not shown, so it is given its layout's preferred size here; the picture below
    // takes the same size and holds all the tiles.
    content.resize(content.sizeHint());
    QImage picture(content.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        content.render(&picture);
    state.counters["tiles"] = 100;
}
BENCHMARK(BM_ShortcutTilesRepaint100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kvn

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Made after the application and so destroyed before it, as the rig's widgets and its
    // application-parented outputs object require.
    auto made = std::make_unique<kvn::Rig>();
    kvn::rig = made.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kvn::rig = nullptr;
    return 0;
}

#include "tools_bench.moc"
