// The built-in PowerPoint renderer: milliseconds per text-free 1080p slide,
// beside LibreOffice's way to the same pictures (soffice --convert-to pdf,
// then pdftoppm) timed on the same deck in the same run; a 400-slide deck
// rendered whole with the heap's peak while it runs; a 1080p slide with
// text and a table; and the layout of one box of 1,000 paragraphs.
#include "bench_main.h"
#include "sources/presentation/pptx/package.h"
#include "sources/presentation/pptx/render_deck.h"
#include "sources/presentation/pptx/slide_context.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <malloc.h>
#include <thread>

namespace {

using namespace kvn;

bool run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Rig {
    QTemporaryDir dir;
    QString shapes, many, text;

    bool make()
    {
        const QString tools = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../tests/presentation/tools";
        if (!run("/usr/bin/python3", {tools + "/render_fixture.py", dir.path()}))
            return false;
        if (!run("/usr/bin/python3", {tools + "/text_fixture.py", dir.path()}))
            return false;
        text = dir.filePath("text.pptx");
        shapes = dir.filePath("shapes.pptx");
        many = dir.filePath("many.pptx");
        return true;
    }
};

Rig* rig = nullptr;

using Clock = std::chrono::steady_clock;

// The wall time per slide of the fixture's two shown slides.
void perSlide(benchmark::State& state, Clock::time_point started)
{
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    state.counters["ms_per_slide"] = ms / (double(state.iterations()) * 2);
}

// One slide of a deck painted into a 1080p picture, as renderDeck does for each.
void renderSlides(benchmark::State& state, const QString& deck, const char* slideName, int slideNumber)
{
    pptx::Package package(deck);
    const pptx::Part* presentation = package.part("ppt/presentation.xml");
    const pptx::Part* slide = package.part(QLatin1String(slideName));
    if (!presentation || !slide) {
        state.SkipWithError("no fixture deck");
        return;
    }
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        pptx::SlideContext context(package, *presentation, *slide, slideNumber, QSizeF(12192000, 6858000),
                                   image.size());
        context.renderSlide(painter);
    }
}

void BM_RenderSlide(benchmark::State& state) { renderSlides(state, rig->shapes, "ppt/slides/slide1.xml", 1); }
BENCHMARK(BM_RenderSlide)->Unit(benchmark::kMillisecond);

// The fixture's table slide: a slide-number box, a 3x3 table with a merged
// cell and an autofit box of eight paragraphs.
void BM_RenderTextSlide(benchmark::State& state) { renderSlides(state, rig->text, "ppt/slides/slide3.xml", 3); }
BENCHMARK(BM_RenderTextSlide)->Unit(benchmark::kMillisecond);

// One text box of 1,000 numbered paragraphs, laid out and painted.
void BM_Layout1000Paragraphs(benchmark::State& state)
{
    pptx::Package package(rig->text);
    const pptx::Part* presentation = package.part("ppt/presentation.xml");
    const pptx::Part* slide = package.part("ppt/slides/slide1.xml");
    if (!presentation || !slide) {
        state.SkipWithError("no text deck");
        return;
    }
    QByteArray xml = "<txBody><bodyPr/>";
    for (int i = 0; i < 1000; ++i)
        xml += "<p><pPr><buAutoNum type='arabicPeriod'/></pPr><r><rPr sz='1200'/><t>Paragraph number " +
               QByteArray::number(i) + " of the long box</t></r></p>";
    const pptx::Node body = pptx::parseXml(xml + "</txBody>");
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    pptx::SlideContext context(package, *presentation, *slide, 1, QSizeF(12192000, 6858000), image.size());
    for (auto _ : state) {
        QPainter painter(&image);
        benchmark::DoNotOptimize(context.layoutText(&painter, &body, QRectF(0, 0, 1920, 1080), {}));
    }
}
BENCHMARK(BM_Layout1000Paragraphs)->Unit(benchmark::kMillisecond);

// The whole built-in conversion of the two shown slides, PNG files included.
void BM_RenderDeckPerSlide(benchmark::State& state)
{
    const QString out = rig->dir.filePath("builtin1");
    const Clock::time_point started = Clock::now();
    for (auto _ : state)
        if (!pptx::renderDeck(rig->shapes, out, nullptr))
            state.SkipWithError("the render failed");
    perSlide(state, started);
}
BENCHMARK(BM_RenderDeckPerSlide)->Unit(benchmark::kMillisecond)->Iterations(10);

// LibreOffice's way to the same two pictures: a PDF, then 1920-wide PNGs.
void BM_SofficeAndPdftoppmPerSlide(benchmark::State& state)
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (soffice.isEmpty() || pdftoppm.isEmpty()) {
        state.SkipWithError("soffice or pdftoppm is not installed");
        return;
    }
    const QString out = rig->dir.filePath("libreoffice");
    const Clock::time_point started = Clock::now();
    for (auto _ : state) {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        if (!run(soffice, {"-env:UserInstallation=file://" + rig->dir.filePath("profile"), "--headless",
                           "--convert-to", "pdf", "--outdir", out, rig->shapes}) ||
            !run(pdftoppm, {"-png", "-scale-to-x", "1920", "-scale-to-y", "1080", out + "/shapes.pdf", out + "/Slide"}))
            state.SkipWithError("the LibreOffice conversion failed");
    }
    perSlide(state, started);
}
BENCHMARK(BM_SofficeAndPdftoppmPerSlide)->Unit(benchmark::kMillisecond)->Iterations(3);

// 400 slides rendered whole; the heap in use is sampled while it runs.
void BM_Render400SlidesPeakHeap(benchmark::State& state)
{
    const QString out = rig->dir.filePath("many");
    double peakMB = 0;
    for (auto _ : state) {
        const double before = double(mallinfo2().uordblks) / (1 << 20);
        std::atomic<bool> done{false};
        std::atomic<double> peak{0};
        std::thread sampler([&] {
            while (!done) {
                const double now = double(mallinfo2().uordblks) / (1 << 20) - before;
                if (now > peak)
                    peak = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        const bool ok = pptx::renderDeck(rig->many, out, nullptr);
        done = true;
        sampler.join();
        if (!ok)
            state.SkipWithError("the render failed");
        peakMB = std::max(peakMB, peak.load());
    }
    state.counters["heap_peak_MB"] = peakMB;
}
BENCHMARK(BM_Render400SlidesPeakHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runGuiBenchmarks(argc, argv, rig, [] {
        auto made = std::make_unique<Rig>();
        return made->make() ? std::move(made) : nullptr;
    });
}
