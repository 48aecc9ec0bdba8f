// Scoreboard OCR's costs: the seven-segment reader, the text preparation
// of a 400 x 120 region and the slant search (each far below the 200 ms a
// read at rate 5 may take); making a recogniser and what it holds in
// memory; and the p95 of recognising a 64-pixel line in process beside the
// `tesseract` command line on the same prepared crop, run alternately, with
// their ratio.
#include "peak_memory.h"
#include "platform/ocr.h"
#include "production/scoreocr/ocr_readers.h"
#include "production/scoreocr/picture_variants.h"
#include "production/scoreocr/region_reading.h"
#include "production/scoreocr/text_prep.h"
#include "production/scoreocr/text_recognition.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QProcess>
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

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
