// Show control's costs: the rundown's state snapshot of 500 segments (the
// page polls it every 250 ms), importing a CSV file of 10,000 rows beside
// python3's csv module reading the same file (its own reading time,
// measured inside python3 without its start-up), one Scheduler tick over
// 1,000 events, and a clock-input feeder tick over 20 clock inputs whose
// texts did not change (no patch).
#include "core_bench_main.h"
#include "model/store.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/title_state.h"
#include "production/showctl/production_clocks.h"
#include "production/showctl/rundown.h"
#include "production/showctl/scheduler.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

constexpr int kSegments = 500;
constexpr int kRows = 10000;

struct Rig {
    kvn::Store store;
    kvn::showctl::Rundown rundown{kvn::showctl::RundownEnv{.store = &store, .execute = {}, .resolveInput = {}, .mainTransitionRunning = {}}};
    QTemporaryDir folder;
    std::string csv = folder.filePath(QStringLiteral("rows.csv")).toStdString();

    Rig()
    {
        std::string text = "\xEF\xBB\xBFName,Duration,Input,Transition,Transition Duration,Overlay,Overlay Input,"
                           "Overlay Out,Auto Advance,Colour,Notes,Steps\r\n";
        for (int i = 0; i < kRows; ++i)
            text += "Segment " + std::to_string(i) + ",1:30,Camera " + std::to_string(i % 8) +
                    ",Fade,500,1,Lower Third,Yes,No,teal,\"Notes, with a comma\r\nand a second line\","
                    "\"SetText|2|Hello|0\nCut|||1500\"\r\n";
        QFile file(QString::fromStdString(csv));
        file.open(QIODevice::WriteOnly);
        file.write(text.data(), qint64(text.size()));
    }

    void segments(int count)
    {
        rundown.edit([count](kvn::showctl::RundownData& data) {
            data.segments.clear();
            for (int i = 0; i < count; ++i) {
                kvn::showctl::Segment s;
                s.name = "Segment " + std::to_string(i);
                s.notes = "Presenter notes for segment " + std::to_string(i);
                data.segments.push_back(s);
            }
        });
    }
};

Rig& rig()
{
    static auto made = std::make_unique<Rig>();
    return *made;
}

void BM_StateJson500Segments(benchmark::State& state)
{
    Rig& r = rig();
    r.segments(kSegments);
    r.rundown.selectIndex(kSegments / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.rundown.stateJson().dump());
}
BENCHMARK(BM_StateJson500Segments)->Unit(benchmark::kMicrosecond);

void BM_ImportCsv10000Rows(benchmark::State& state)
{
    Rig& r = rig();
    for (auto _ : state)
        if (!r.rundown.importCsv(r.csv, false))
            state.SkipWithError("the import failed");
}
BENCHMARK(BM_ImportCsv10000Rows)->Unit(benchmark::kMillisecond);

// python3's csv.reader over the same file; its own time of one reading.
void BM_PythonCsv10000Rows(benchmark::State& state)
{
    const std::string& csv = rig().csv;
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv, sys, time\n"
                                     "t = time.perf_counter()\n"
                                     "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                     "    rows = list(csv.reader(f))\n"
                                     "print(time.perf_counter() - t, len(rows))"),
                      QString::fromStdString(csv)});
        python.waitForFinished(60000);
        const QList<QByteArray> out = python.readAllStandardOutput().trimmed().split(' ');
        if (out.size() != 2 || out[1].toInt() != kRows + 1) {
            state.SkipWithError("python3 did not read the file");
            return;
        }
        state.SetIterationTime(out[0].toDouble());
    }
}
BENCHMARK(BM_PythonCsv10000Rows)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SchedulerTick1000Events(benchmark::State& state)
{
    kvn::Store store;
    std::int64_t clock = QDateTime(QDate(2026, 6, 1), QTime(12, 0)).toMSecsSinceEpoch();
    kvn::showctl::Scheduler scheduler({.store = &store, .execute = {}, .nowMs = [&clock] { return clock; }});
    scheduler.update(
        [](kvn::showctl::SchedulerData& data) {
            for (int i = 0; i < 1000; ++i) {
                kvn::showctl::SchedEvent e;
                e.function = "Cut";
                e.repeat = i % 2 ? "Weekdays" : "Days";
                e.days = {1, 3, 5};
                e.time = QTime(18, 0).addSecs(i).toString(QStringLiteral("HH:mm:ss")).toStdString();
                data.events.push_back(e);
            }
        },
        true);
    scheduler.tick();
    for (auto _ : state) {
        clock += 250;
        scheduler.tick();
    }
}
BENCHMARK(BM_SchedulerTick1000Events)->Unit(benchmark::kMicrosecond);

void BM_FeederTick20UnchangedInputs(benchmark::State& state)
{
    kvn::Store store;
    store.patch(
        [](kvn::ProductionState& show) {
            show.inputs.clear();
            for (int i = 0; i < 20; ++i) {
                kvn::InputState input;
                input.key = "clock-" + std::to_string(i);
                input.source.params = kvn::JsonValue(kvn::Json{{"productionClock", 1 + i % 2}});
                input.gt = kvn::TitleState{};
                kvn::TitleField field;
                field.name = "Time.Text";
                input.gt->fields.push_back(field);
                show.inputs.push_back(input);
            }
        },
        true);
    const QDateTime now = QDateTime::currentDateTime();
    kvn::showctl::InputFeeder feeder(store, [now] { return now; });
    feeder.tick();  // writes the texts once; later ticks find them equal
    const auto revision = store.revision();
    for (auto _ : state)
        feeder.tick();
    if (store.revision() != revision)
        state.SkipWithError("a tick patched the show");
}
BENCHMARK(BM_FeederTick20UnchangedInputs)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
