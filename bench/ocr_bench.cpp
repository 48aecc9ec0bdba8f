// Scoreboard OCR's costs: the seven-segment reader, the text preparation
// of a 400 x 120 region and the slant search (each far below the 200 ms a
// read at rate 5 may take); making a recogniser and what it holds in
// memory; the p95 of recognising a 64-pixel line in process beside the
// `tesseract` command line on the same prepared crop, run alternately, with
// their ratio; and a job of six regions (two of each kind) on a 1080p
// picture with a pool of 1 and of 3, each read anew and from the text
// cache, with its CPU time against (pool + 1) x wall, the same job beside
// the `tesseract` command line reading its six crops (alternately, with
// their ratio), and publishing a job of 20 regions. The window: its
// status tick over 20 read regions of a frozen 1080p picture, and the
// picture view painting that picture with its 20 regions at 1080p beside
// drawing the scaled picture alone (the floor).
#include "peak_memory.h"
#include "platform/ocr.h"
#include "cpu_time.h"
#include "production/scoreocr/ocr_readers.h"
#include "production/scoreocr/ocr_runtime.h"
#include "production/scoreocr/picture_variants.h"
#include "production/scoreocr/picture_view.h"
#include "production/scoreocr/scoreocr.h"
#include "production/scoreocr/region_reading.h"
#include "production/scoreocr/text_prep.h"
#include "production/scoreocr/text_recognition.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using namespace kvn::ocr;

QImage drawn(const QString& text, const QString& family, int pixels, QSize size)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(true);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(16, 16, 24));
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(QColor(240, 240, 240));
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    return picture;
}

const GreyImage& clockPlane()
{
    static const GreyImage plane =
        channelPlane(drawn(QStringLiteral("12:34"), QStringLiteral("DSEG7 Classic"), 80, {400, 120}), "Brightest");
    return plane;
}

double p95(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

void BM_ReadDigits(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readDigits(clockPlane(), {}));
}
BENCHMARK(BM_ReadDigits)->Unit(benchmark::kMillisecond);

void BM_PrepareText400x120(benchmark::State& state)
{
    const QImage picture = drawn(QStringLiteral("EAGLES"), QStringLiteral("DejaVu Sans"), 64, {400, 120});
    OcrRegion region;
    region.kind = "Text";
    for (auto _ : state)
        benchmark::DoNotOptimize(prepareText(picture, region));
}
BENCHMARK(BM_PrepareText400x120)->Unit(benchmark::kMillisecond);

void BM_EstimateSkew(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(estimateSkew(clockPlane(), {}));
}
BENCHMARK(BM_EstimateSkew)->Unit(benchmark::kMillisecond);

void BM_RecogniserCreation(benchmark::State& state)
{
    kvn::platform::ocr::Backend& backend = kvn::platform::ocr::backend();
    if (!backend.isLanguageSupported("en-US")) {
        state.SkipWithError("no English text recognition");
        return;
    }
    backend.create("en-US");  // the language data in the page cache
    kvn::bench::resetPeakRss();
    const long before = kvn::bench::peakRssKiB();
    auto held = backend.create("en-US");
    state.counters["memory_MiB"] = double(kvn::bench::peakRssKiB() - before) / 1024;
    for (auto _ : state)
        benchmark::DoNotOptimize(backend.create("en-US"));
}
BENCHMARK(BM_RecogniserCreation)->Unit(benchmark::kMillisecond)->Iterations(5);

// One 64-pixel line, prepared as a region read prepares it, recognised in
// process and by the command line in turn.
void BM_LineBesideCommandLine(benchmark::State& state)
{
    if (!textRecognitionStatus().available) {
        state.SkipWithError("no text recognition");
        return;
    }
    OcrRegion region;
    region.kind = "Text";
    region.language = "English";
    const TextPrep prep =
        prepareText(drawn(QStringLiteral("EAGLES"), QStringLiteral("DejaVu Sans"), 64, {420, 110}), region);
    const OcrBitmap bitmap = toOcrBitmap(prep.picture);
    QTemporaryDir folder;
    const QString crop = folder.filePath(QStringLiteral("line.png"));
    prep.picture.save(crop);
    qputenv("OMP_THREAD_LIMIT", "1");
    recogniseText(bitmap, region.language);  // this thread's recogniser made
    std::vector<double> inProcess;
    std::vector<double> commandLine;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        benchmark::DoNotOptimize(recogniseText(bitmap, region.language));
        const Clock::time_point b = Clock::now();
        QProcess cli;
        cli.setStandardOutputFile(QProcess::nullDevice());
        cli.start(QStringLiteral("tesseract"), {crop, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng"),
                                               QStringLiteral("--psm"), QStringLiteral("6"), QStringLiteral("--dpi"),
                                               QStringLiteral("300")});
        cli.waitForFinished(-1);
        const Clock::time_point c = Clock::now();
        inProcess.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        commandLine.push_back(std::chrono::duration<double, std::milli>(c - b).count());
    }
    state.counters["p95_ms"] = p95(inProcess);
    state.counters["cli_p95_ms"] = p95(commandLine);
    state.counters["cli_ratio"] = p95(inProcess) > 0 ? p95(commandLine) / p95(inProcess) : 0;
}
BENCHMARK(BM_LineBesideCommandLine)->Unit(benchmark::kMillisecond)->Iterations(40);

// A 1080p scoreboard: two clocks, two printed scores, two names.
QImage board1080()
{
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(QColor(16, 16, 24));
    QPainter painter(&picture);
    painter.setPen(QColor(240, 240, 240));
    auto text = [&](const QString& family, int px, QRect where, const QString& what) {
        QFont font(family);
        font.setPixelSize(px);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(where, Qt::AlignCenter, what);
    };
    text(QStringLiteral("DSEG7 Classic"), 120, {600, 40, 720, 200}, QStringLiteral("12:34"));
    text(QStringLiteral("DSEG7 Classic"), 80, {760, 260, 400, 140}, QStringLiteral("24"));
    text(QStringLiteral("Roboto"), 160, {100, 300, 300, 240}, QStringLiteral("87"));
    text(QStringLiteral("Roboto"), 160, {1520, 300, 300, 240}, QStringLiteral("79"));
    text(QStringLiteral("DejaVu Sans"), 72, {60, 700, 800, 140}, QStringLiteral("EAGLES"));
    text(QStringLiteral("DejaVu Sans"), 72, {1060, 700, 800, 140}, QStringLiteral("LIONS"));
    return picture;
}

std::vector<OcrRegion> sixRegions()
{
    const struct {
        const char* kind;
        double x, y, w, h;
    } rows[] = {
        {"Digits", 0.31, 0.03, 0.38, 0.19}, {"Digits", 0.39, 0.24, 0.21, 0.13}, {"Number", 0.05, 0.28, 0.16, 0.22},
        {"Number", 0.79, 0.28, 0.16, 0.22}, {"Text", 0.03, 0.65, 0.42, 0.13},   {"Text", 0.55, 0.65, 0.42, 0.13},
    };
    std::vector<OcrRegion> regions;
    for (const auto& row : rows) {
        OcrRegion region;
        region.id = std::to_string(regions.size());
        region.kind = row.kind;
        region.x = row.x;
        region.y = row.y;
        region.w = row.w;
        region.h = row.h;
        regions.push_back(region);
    }
    return regions;
}

// state.range(0): pool threads; state.range(1): 1 = every region read anew
// (a changing picture), 0 = Text and Number from the cache.
void BM_SixRegionJob1080p(benchmark::State& state)
{
    static Runtime* pools[4] = {};
    const int pool = int(state.range(0));
    if (!pools[pool]) {
        pools[pool] = new Runtime;
        pools[pool]->startUp(nullptr, pool);
    }
    ReadJob job;
    job.readerId = "bench";
    job.picture = board1080();
    job.regions = sixRegions();
    job.fresh = state.range(1) == 1;
    job.textRefreshMs = 1e12;
    runJob(*pools[pool], job);  // the recognisers of every thread and the cache
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpu0 = kvn::bench::cpuSeconds(RUSAGE_SELF);
        const auto wall0 = std::chrono::steady_clock::now();
        runJob(*pools[pool], job);
        cpu += kvn::bench::cpuSeconds(RUSAGE_SELF) - cpu0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
    QCoreApplication::processEvents();  // the queued hand-offs
    state.counters["cpu_per_wall_x_threads"] = wall > 0 ? cpu / ((pool + 1) * wall) : 0;
}
BENCHMARK(BM_SixRegionJob1080p)
    ->ArgsProduct({{1, 3}, {1, 0}})
    ->ArgNames({"pool", "changing"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The changing six-region job on a pool of 3 and the `tesseract` command
// line reading the same six crops one after another (one process per crop,
// as a script would), run in turn; the ratio is command line over job.
void BM_SixRegionJobBesideCommandLine(benchmark::State& state)
{
    if (!textRecognitionStatus().available) {
        state.SkipWithError("no text recognition");
        return;
    }
    static Runtime* pool = nullptr;
    if (!pool) {
        pool = new Runtime;
        pool->startUp(nullptr, 3);
    }
    ReadJob job;
    job.readerId = "bench-cli";
    job.picture = board1080();
    job.regions = sixRegions();
    job.fresh = true;
    job.textRefreshMs = 1e12;
    QTemporaryDir folder;
    QStringList crops;
    for (const OcrRegion& r : job.regions) {
        const QRect rect(int(r.x * 1920), int(r.y * 1080), int(r.w * 1920), int(r.h * 1080));
        crops << folder.filePath(QStringLiteral("crop%1.png").arg(crops.size()));
        job.picture.copy(rect).save(crops.back());
    }
    qputenv("OMP_THREAD_LIMIT", "1");
    runJob(*pool, job);  // the recognisers of every thread
    std::vector<double> jobMs;
    std::vector<double> commandLineMs;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        runJob(*pool, job);
        const Clock::time_point b = Clock::now();
        for (const QString& crop : crops) {
            QProcess cli;
            cli.setStandardOutputFile(QProcess::nullDevice());
            cli.start(QStringLiteral("tesseract"), {crop, QStringLiteral("stdout"), QStringLiteral("-l"),
                                                   QStringLiteral("eng"), QStringLiteral("--psm"), QStringLiteral("7")});
            cli.waitForFinished(-1);
        }
        const Clock::time_point c = Clock::now();
        jobMs.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        commandLineMs.push_back(std::chrono::duration<double, std::milli>(c - b).count());
    }
    QCoreApplication::processEvents();  // the queued hand-offs
    state.counters["job_p95_ms"] = p95(jobMs);
    state.counters["cli_p95_ms"] = p95(commandLineMs);
    state.counters["cli_ratio"] = p95(jobMs) > 0 ? p95(commandLineMs) / p95(jobMs) : 0;
}
BENCHMARK(BM_SixRegionJobBesideCommandLine)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PublishTwentyRegions(benchmark::State& state)
{
    OcrReader reader = newReaderAmong({});
    reader.running = true;
    JobResult result;
    for (int i = 0; i < 20; ++i) {
        OcrRegion region = newRegion(reader);
        region.kind = "Number";
        reader.regions.push_back(region);
        result.results[region.id].raw = std::to_string(i);
    }
    addReader(reader);
    int round = 0;
    for (auto _ : state) {
        for (auto& [id, r] : result.results)
            r.raw = std::to_string(++round % 7);
        runtime().publish(reader.id, result, true);
    }
}
BENCHMARK(BM_PublishTwentyRegions)->Unit(benchmark::kMicrosecond);

// A 1080p board with 20 regions in a 5 x 4 grid, each read as four digits.
QImage boardPicture()
{
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(QColor("#101828"));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(120);
    painter.setFont(font);
    for (int i = 0; i < 20; ++i)
        painter.drawText(QRect(40 + (i % 5) * 370, 40 + (i / 5) * 260, 340, 200), Qt::AlignCenter, QString::number(1000 + i));
    return picture;
}

std::vector<kvn::ocr::ViewRegion> boardRegions()
{
    std::vector<ViewRegion> regions;
    for (int i = 0; i < 20; ++i)
        regions.push_back({std::to_string(i), QStringLiteral("Region %1").arg(i + 1), QString::number(1000 + i),
                           QRectF((40 + (i % 5) * 370) / 1920.0, (40 + (i / 5) * 260) / 1080.0, 340 / 1920.0,
                                  200 / 1080.0),
                           i % 3, {0.1, 0.3, 0.35, 0.55, 0.6, 0.8}});
    return regions;
}

void BM_WindowStatusTickTwentyRegions(benchmark::State& state)
{
    OcrReader reader = newReaderAmong({});
    const QImage picture = boardPicture();
    ReaderView& view = runtime().views[reader.id];
    view.frozen = picture;
    view.display = picture;
    for (const ViewRegion& shown : boardRegions()) {
        OcrRegion region = newRegion(reader);
        region.x = shown.rect.x();
        region.y = shown.rect.y();
        region.w = shown.rect.width();
        region.h = shown.rect.height();
        reader.regions.push_back(region);
        RegionReading& reading = view.results[region.id];
        reading.raw = reading.value = shown.value.toStdString();
        reading.readAt = 1;
        reading.accepted = true;
        reading.confidence = 0.9;
        reading.debugPicture = QImage(360, 200, QImage::Format_Grayscale8);
        reading.margin = 10;
        reading.digitBoxes = {DigitGlyph{.x = 20, .width = 70}, DigitGlyph{.x = 100, .width = 70}};
    }
    saveReaders({reader}, true);
    openWindow(reader.id);
    QApplication::processEvents();
    for (auto _ : state)
        refreshOpenWindow();
}
BENCHMARK(BM_WindowStatusTickTwentyRegions)->Unit(benchmark::kMicrosecond);

// The view's paint at 1080p: the picture, 20 outlines with labels and
// cell lines, the selected one's handles.
void BM_PictureViewPaint1080(benchmark::State& state)
{
    PictureView view;
    view.resize(1928, 1088);
    view.picture = boardPicture();
    view.regions = boardRegions();
    view.selectedId = "3";
    QPixmap target(view.size());
    for (auto _ : state)
        view.render(&target);
}
BENCHMARK(BM_PictureViewPaint1080)->Unit(benchmark::kMillisecond);

// The floor: the same picture drawn scaled into the same frame, alone.
void BM_ScaledPictureAlone1080(benchmark::State& state)
{
    const QImage picture = boardPicture();
    QPixmap target(1928, 1088);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.fillRect(target.rect(), QColor("#141618"));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(4, 4, 1920, 1080), picture);
    }
}
BENCHMARK(BM_ScaledPictureAlone1080)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
