// Show control's costs: the rundown's state snapshot of 500 segments (the
// page polls it every 250 ms), importing a CSV file of 10,000 rows beside
// python3's csv module reading the same file (its own reading time,
// measured inside python3 without its start-up), one Scheduler tick over
// 1,000 events, and a clock-input feeder tick over 20 clock inputs whose
// texts did not change (no patch). And a full-screen paint of the studio
// clock at 1920 × 1080 (the dial, the panel with its fitted texts, a
// rundown on air and a scheduled event) beside the floor: the same dial
// drawn into the same image with plain QPainter calls (face, 60 dots with
// halos, 12 marks, two hands) and no text; median and max of 9 runs.
// The Rundown window's 100 ms tick over 300 segments (refreshLive on the
// open window plus a paint of the live display) beside the store-change
// refresh that finds the input signature of 20 inputs unchanged.
#include "model/store.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/title_state.h"
#include "production/showctl/production_clocks.h"
#include "production/showctl/rundown.h"
#include "production/showctl/scheduler.h"
#include "production/showctl/live_display.h"
#include "production/showctl/rundown_window.h"
#include "production/showctl/studio_clock.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QtMath>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kSegments = 500;
// Counts data rows without the header line, so a reader of the whole file finds kRows + 1 = 10,001
// records.
constexpr int kRows = 10000;

// One rundown and one CSV file shared by the snapshot and CSV cases. Member order matters: csv
// asks folder for its path, so folder comes first, and rundown holds the address of store, so
// store is destroyed after it. The folder and its file go when the rig does.
struct Rig {
    kvn::Store store;
    kvn::showctl::Rundown rundown{kvn::showctl::RundownEnv{.store = &store, .execute = {}, .resolveInput = {}, .mainTransitionRunning = {}}};
    QTemporaryDir folder;
    std::string csv = folder.filePath(QStringLiteral("rows.csv")).toStdString();

    Rig()
    {
        // The three leading bytes are the UTF-8 byte order mark, which the Python side strips with
        // utf-8-sig. A hex escape runs on while hex digits follow, so it ends here only because N
        // is not one; a first column starting with A to F would need a split literal.
        std::string text = "\xEF\xBB\xBFName,Duration,Input,Transition,Transition Duration,Overlay,Overlay Input,"
                           "Overlay Out,Auto Advance,Colour,Notes,Steps\r\n";
        // Every row fills all 12 columns. The quoted Notes and Steps hold a comma and line breaks,
        // so one record spans three lines of text, and a reader that splits at line breaks would
        // miscount the rows.
        for (int i = 0; i < kRows; ++i)
            text += "Segment " + std::to_string(i) + ",1:30,Camera " + std::to_string(i % 8) +
                    ",Fade,500,1,Lower Third,Yes,No,teal,\"Notes, with a comma\r\nand a second line\","
                    "\"SetText|2|Hello|0\nCut|||1500\"\r\n";
        // The file object is local, so it is flushed and closed when the constructor returns,
        // before an importer opens the path.
        QFile file(QString::fromStdString(csv));
        file.open(QIODevice::WriteOnly);
        file.write(text.data(), qint64(text.size()));
    }

    void segments(int count)
    {
        rundown.edit([count](kvn::showctl::RundownData& data) {
            // The benchmark library may call a case several times while it settles the iteration
            // count, and the rig outlives each call. Clearing first keeps the list at count
            // segments instead of growing it.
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
    // Made on the first call, so the CSV file is written only if a case that uses it runs. Later
    // callers get the same object with whatever the previous case left in the rundown.
    static auto made = std::make_unique<Rig>();
    return *made;
}

void BM_StateJson500Segments(benchmark::State& state)
{
    Rig& r = rig();
    // Filling and selecting come before the loop and are not timed; the loop times building the
    // JSON and turning it into text.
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
        // The arguments go to python3 directly, without a shell. After -c the first extra argument
        // is sys.argv[1], the path. An empty newline setting leaves the line breaks inside quoted
        // fields to the csv module.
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
        // Good output is two words, the seconds and the record count, such as 0.02 10001. If
        // python3 cannot start, splitting the empty output gives one element, and the size test
        // stops before out[1] is read.
        if (out.size() != 2 || out[1].toInt() != kRows + 1) {
            state.SkipWithError("python3 did not read the file");
            return;
        }
        // Manual time takes seconds, which is what perf_counter differences are; the interpreter's
        // start and the process handling stay out of the figure.
        state.SetIterationTime(out[0].toDouble());
    }
}
BENCHMARK(BM_PythonCsv10000Rows)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SchedulerTick1000Events(benchmark::State& state)
{
    kvn::Store store;
    // A simulated clock that the scheduler reads by reference. It starts at noon and each timed
    // tick moves it by 250 ms, so the first event at 18:00:00 lies 86,400 ticks ahead.
    std::int64_t clock = QDateTime(QDate(2026, 6, 1), QTime(12, 0)).toMSecsSinceEpoch();
    kvn::showctl::Scheduler scheduler({.store = &store, .execute = {}, .nowMs = [&clock] { return clock; }});
    scheduler.update(
        [](kvn::showctl::SchedulerData& data) {
            for (int i = 0; i < 1000; ++i) {
                kvn::showctl::SchedEvent e;
                e.function = "Cut";
                e.repeat = i % 2 ? "Weekdays" : "Days";
                e.days = {1, 3, 5};
                // One event a second, from 18:00:00 for i = 0 to 18:16:39 for i = 999; odd ones
                // repeat on weekdays and even ones by days.
                e.time = QTime(18, 0).addSecs(i).toString(QStringLiteral("HH:mm:ss")).toStdString();
                data.events.push_back(e);
            }
        },
        true);
    // The first tick runs untimed, so work done only once after the update stays out of the
    // figures.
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
                // The values alternate between 1 and 2, ten inputs each.
                input.source.params = kvn::JsonValue(kvn::Json{{"productionClock", 1 + i % 2}});
                input.gt = kvn::TitleState{};
                kvn::TitleField field;
                field.name = "Time.Text";
                input.gt->fields.push_back(field);
                show.inputs.push_back(input);
            }
        },
        true);
    // The feeder sees one frozen moment. With a running clock the texts would change during the
    // loop and ticks would patch the store.
    const QDateTime now = QDateTime::currentDateTime();
    kvn::showctl::InputFeeder feeder(store, [now] { return now; });
    feeder.tick();  // writes the texts once; later ticks find them equal
    const auto revision = store.revision();
    for (auto _ : state)
        feeder.tick();
    // The revision was taken after the first tick, so any difference means that a timed tick wrote
    // to the store and the figure is not that of an idle tick.
    if (store.revision() != revision)
        state.SkipWithError("a tick patched the show");
}
BENCHMARK(BM_FeederTick20UnchangedInputs)->Unit(benchmark::kMicrosecond);

// Fixed, so that every paint draws the same picture and the scheduler agrees with the time
// painted.
const QDateTime kNow(QDate(2026, 12, 19), QTime(10, 15, 30, 250));

struct ClockRig {
    kvn::Store store;
    // The callback reports success without doing anything, so the rundown can start with no engine
    // behind it.
    kvn::showctl::Rundown rundown{
        {.store = &store, .execute = [](const kvn::FunctionCall&, const kvn::Caller&, std::string*) { return true; }}};
    kvn::showctl::Scheduler scheduler{{.store = &store, .execute = {}, .nowMs = [] { return kNow.toMSecsSinceEpoch(); }}};
    QImage image{1920, 1080, QImage::Format_RGB32};

    ClockRig()
    {
        rundown.edit([](kvn::showctl::RundownData& d) {
            for (const char* name : {"Opening", "Interview with the guest of the evening", "Weather"}) {
                kvn::showctl::Segment s;
                s.name = name;
                s.duration = 300;
                d.segments.push_back(s);
            }
        });
        rundown.start();
        scheduler.update(
            [](kvn::showctl::SchedulerData& d) {
                kvn::showctl::SchedEvent e;
                // This is 4 minutes 29.75 seconds after kNow, so the event is still ahead in every
                // paint.
                e.time = "10:20:00";
                e.function = "Cut";
                e.note = "Top of the hour news";
                d.events = {e};
            },
            true);
    }
};

void BM_StudioClockFullscreenPaint(benchmark::State& state)
{
    ClockRig rig;
    const kvn::showctl::ClockSources sources{.store = &rig.store, .rundown = &rig.rundown, .scheduler = &rig.scheduler};
    const kvn::showctl::ClockOptions options = kvn::showctl::loadClockOptions(rig.store);
    for (auto _ : state) {
        QPainter p(&rig.image);
        kvn::showctl::paintStudioClock(p, rig.image.size(), kNow, options, sources);
        // Painting must be finished before the pixels are handed on; constBits reads them without
        // making a copy of the image.
        p.end();
        benchmark::DoNotOptimize(rig.image.constBits());
    }
}

// The floor: the dial's shapes only, in plain QPainter calls.
void BM_PlainDialFloor(benchmark::State& state)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    const QPointF c(499.3, 540);
    const double R = 441.4;
    // Polar to pixel: 0 degrees points up and angles run clockwise, with y subtracted because it
    // grows downwards. at(R, 90) is (940.7, 540). A negative radius lands on the opposite side of
    // the centre, which gives the hands their tails.
    const auto at = [&](double r, double deg) {
        const double a = qDegreesToRadians(deg);
        return QPointF(c.x() + r * std::sin(a), c.y() - r * std::cos(a));
    };
    for (auto _ : state) {
        QPainter p(&image);
        // A new painter starts with default hints, so this is set in every iteration.
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(image.rect(), Qt::black);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#050607"));
        p.drawEllipse(c, R, R);
        for (int i = 0; i < 60; ++i) {
            // The translucent halo, about 25 pixels in radius, goes down first and the solid dot
            // of about 13 over it; the other way round it would tint the dot. The 12 marks below
            // reuse the last dot's brush.
            p.setBrush(QColor(255, 45, 31, 60));
            p.drawEllipse(at(0.93 * R, i * 6), 0.057 * R, 0.057 * R);
            p.setBrush(QColor("#FF2D1F"));
            p.drawEllipse(at(0.93 * R, i * 6), 0.03 * R, 0.03 * R);
        }
        for (int i = 0; i < 12; ++i)
            p.drawEllipse(at(0.81 * R, i * 30), 0.045 * R, 0.045 * R);
        p.setPen(QPen(QColor("#F2F2F2"), 0.06 * R, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(-0.08 * R, 307.6), at(0.47 * R, 307.6));
        p.setPen(QPen(QColor("#F2F2F2"), 0.04 * R, Qt::SolidLine, Qt::RoundCap));
        // 93 degrees is the minute hand at 15.5 minutes, 15.5 × 6, matching kNow.
        p.drawLine(at(-0.1 * R, 93), at(0.7 * R, 93));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// An open Rundown window over a running show of 300 segments.
struct WindowRig {
    kvn::Store store;
    kvn::showctl::Rundown rundown{
        {.store = &store, .execute = [](const kvn::FunctionCall&, const kvn::Caller&, std::string*) { return true; }}};
    // Declared after store and rundown, so the window is destroyed before the objects it was built
    // on. A QWidget needs an existing QApplication, so the rig is made inside a case and not as a
    // static object.
    std::unique_ptr<QWidget> window;
    QImage live{1200, 122, QImage::Format_RGB32};

    WindowRig()
    {
        store.patch(
            [](kvn::ProductionState& show) {
                show.inputs.clear();
                for (int i = 0; i < 20; ++i) {
                    kvn::InputState input;
                    input.key = "key-" + std::to_string(i);
                    input.number = i + 1;
                    input.title = "Camera " + std::to_string(i + 1);
                    show.inputs.push_back(input);
                }
            },
            true);
        rundown.edit([](kvn::showctl::RundownData& d) {
            for (int i = 0; i < 300; ++i) {
                kvn::showctl::Segment s;
                s.name = "Segment " + std::to_string(i + 1);
                s.notes = "Notes " + std::to_string(i);
                d.segments.push_back(s);
            }
        });
        rundown.start();
        rundown.selectIndex(150);
        window.reset(kvn::showctl::buildRundown(rundown, store));
    }
};

void BM_RundownTick300Segments(benchmark::State& state)
{
    WindowRig rig;
    for (auto _ : state) {
        // The signal is sent by hand in place of a timer. Directly connected slots finish before
        // the emit returns, so their work is inside the timing.
        Q_EMIT rig.rundown.ticked();
        QPainter p(&rig.live);
        kvn::showctl::paintLiveDisplay(p, rig.live.size(), rig.rundown);
    }
}

void BM_UnchangedInputsRefresh300Segments(benchmark::State& state)
{
    WindowRig rig;
    // Announces a change without making one, so the inputs are the same at every refresh.
    for (auto _ : state)
        Q_EMIT rig.store.changed();
}

// Needs at least one value, since the end iterator must not be dereferenced; here it gets one per
// repetition, nine in all.
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// With repetitions the library reports the median by itself, so only the maximum is added.
BENCHMARK(BM_StudioClockFullscreenPaint)->Unit(benchmark::kMillisecond)->Repetitions(9)->ComputeStatistics("max", maxOf);
BENCHMARK(BM_PlainDialFloor)->Unit(benchmark::kMillisecond)->Repetitions(9)->ComputeStatistics("max", maxOf);
BENCHMARK(BM_RundownTick300Segments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedInputsRefresh300Segments)->Unit(benchmark::kMicrosecond);

}  // namespace

