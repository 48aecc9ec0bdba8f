// Presentations: the GUI-thread cost of a slide change (a PNG slide, a PDF
// page) beside a bare QImage load of the same PNG in the same run, and
// parsing every slide part of a 100-slide deck with the package's peak
// heap. The Presenter View's redraw at 1080p (slide pictures from the
// deck's cache, so only the painting) and the Telestrator's stroke and
// undo on a full layer of 1,000 strokes (and that layer drawn whole), each
// beside a bare 1080p fill and blit.
#include "bench_main.h"
#include "model/folders.h"
#include "model/input_state.h"
#include "platform/zip_archive.h"
#include "sources/presentation/deck_conversion.h"
#include "sources/presentation/presentation_source.h"
#include "sources/presentation/pptx/package.h"
#include "sources/presentation/presenter_view_source.h"
#include "sources/presentation/telestrator_source.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>
#include <QFileInfo>
#include <malloc.h>

namespace {

using namespace kvn;

// A slide with gradients and text, so that its PNG is not trivially small.
QImage slidePicture(int n)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1920, 1080);
    g.setColorAt(0, QColor::fromHsv((n * 70) % 360, 200, 220));
    g.setColorAt(1, QColor::fromHsv((n * 70 + 120) % 360, 160, 90));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    QFont font("Liberation Sans");
    font.setPixelSize(64);
    p.setFont(font);
    for (int line = 0; line < 8; ++line)
        p.drawText(120, 200 + line * 100, QStringLiteral("Slide %1, line %2: the quick brown fox").arg(n).arg(line));
    return image;
}

struct Rig {
    QTemporaryDir dir;
    QString pngDeck, pdfDeck, bigDeck, png;
    std::unique_ptr<PresentationSource> pngSource, pdfSource;
    InputState pngInput, pdfInput;

    bool make()
    {
        setDataFolderOverride(dir.filePath("data"));
        pngDeck = dir.filePath("pictures.pptx");
        QFile(pngDeck).open(QIODevice::WriteOnly);
        const QString slides = deckCacheFolder(pngDeck) + "/slides";
        QDir().mkpath(slides);
        for (int i = 0; i < 2; ++i)
            slidePicture(i).save(slides + QStringLiteral("/Slide%1.png").arg(i + 1));
        png = slides + "/Slide1.png";

        pdfDeck = dir.filePath("pages.pdf");
        QPdfWriter writer(pdfDeck);
        writer.setPageSize(QPageSize(QSizeF(254, 142.875), QPageSize::Millimeter));
        writer.setResolution(96);
        QPainter painter(&writer);
        for (int i = 0; i < 2; ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawImage(QRect(0, 0, painter.device()->width(), painter.device()->height()), slidePicture(i + 2));
        }
        painter.end();

        bigDeck = dir.filePath("hundred.pptx");
        ZipWriter zip;
        if (!zip.create(bigDeck))
            return false;
        QByteArray list;
        for (int i = 1; i <= 100; ++i) {
            QByteArray shapes;
            for (int s = 0; s < 20; ++s)
                shapes += QStringLiteral("<p:sp><p:nvSpPr><p:cNvPr id='%1' name='Shape %1'/><p:cNvSpPr/><p:nvPr/>"
                                         "</p:nvSpPr><p:spPr><a:xfrm><a:off x='%2' y='%2'/><a:ext cx='900000' "
                                         "cy='500000'/></a:xfrm><a:prstGeom prst='rect'/></p:spPr><p:txBody><a:p>"
                                         "<a:r><a:t>Text of shape %1 on slide %3</a:t></a:r></a:p></p:txBody></p:sp>")
                              .arg(s + 2)
                              .arg(s * 300000)
                              .arg(i)
                              .toUtf8();
            zip.addBufferDeflated(QStringLiteral("ppt/slides/slide%1.xml").arg(i).toStdString(),
                                  "<p:sld xmlns:a='urn:a' xmlns:p='urn:p'><p:cSld><p:spTree>" + shapes +
                                      "</p:spTree></p:cSld></p:sld>");
            zip.addBufferDeflated(QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(i).toStdString(),
                                  "<Relationships/>");
        }
        if (!zip.finish())
            return false;

        pngSource = loaded(pngDeck, pngInput);
        pdfSource = loaded(pdfDeck, pdfInput);
        return pngSource && pdfSource;
    }

    static std::unique_ptr<PresentationSource> loaded(const QString& path, InputState& input)
    {
        input.key = path.toStdString();
        input.type = "PowerPoint";
        input.source.path = path.toStdString();
        auto source = std::make_unique<PresentationSource>(input);
        bool ready = false;
        source->onInfo = [&ready](const SourceInfo& info) { ready = !info.error; };
        source->start();
        for (int i = 0; i < 2000 && !ready; ++i) {
            source->tick(1000, input);
            QThread::msleep(5);
        }
        source->onInfo = {};
        return ready ? std::move(source) : nullptr;
    }
};

Rig* rig = nullptr;

void slideChange(benchmark::State& state, PresentationSource& source, const InputState& input)
{
    int i = 0;
    double now = 2000;
    for (auto _ : state) {
        source.selectIndex(++i % 2);
        source.tick(now += 40, input);
    }
}

void BM_SlideChangePng(benchmark::State& state) { slideChange(state, *rig->pngSource, rig->pngInput); }
BENCHMARK(BM_SlideChangePng)->Unit(benchmark::kMillisecond);

void BM_SlideChangePdfPage(benchmark::State& state) { slideChange(state, *rig->pdfSource, rig->pdfInput); }
BENCHMARK(BM_SlideChangePdfPage)->Unit(benchmark::kMillisecond);

// The floor: decoding the same PNG and nothing else.
void BM_QImageLoadPng(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage(rig->png));
}
BENCHMARK(BM_QImageLoadPng)->Unit(benchmark::kMillisecond);

// Heap bytes in use now, in MB (resident memory would hide what the
// earlier benchmarks freed and malloc kept).
double heapMB() { return double(mallinfo2().uordblks) / (1 << 20); }

// The package's own peak: the heap in use with every part parsed, above
// what it was before the package was opened (the file itself is mapped).
void BM_PackageRead100Slides(benchmark::State& state)
{
    double peak = 0;
    for (auto _ : state) {
        const double before = heapMB();
        pptx::Package package(rig->bigDeck);
        int parts = 0;
        for (int i = 1; i <= 100; ++i)
            parts += package.part(QStringLiteral("ppt/slides/slide%1.xml").arg(i)) != nullptr;
        if (parts != 100)
            state.SkipWithError("a slide part is missing");
        peak = std::max(peak, heapMB() - before);
    }
    state.counters["package_peak_MB"] = peak;
    state.counters["deck_MB"] = double(QFileInfo(rig->bigDeck).size()) / (1 << 20);
}
BENCHMARK(BM_PackageRead100Slides)->Unit(benchmark::kMillisecond);

void BM_PresenterViewRedraw(benchmark::State& state)
{
    const QImage now = slidePicture(1).scaled(900, 506);
    const QImage next = slidePicture(2).scaled(600, 338);
    PresenterFrame frame;
    frame.deckExists = true;
    frame.title = QStringLiteral("Quarterly Review");
    frame.hasSource = true;
    frame.index = 3;
    frame.count = 40;
    frame.clockText = QStringLiteral("12:34:56");
    frame.slide = [&](int slide, QSize) { return slide == 3 ? now : next; };
    frame.notes = [](int) { return QString(QStringLiteral("Speaker notes for this slide, a few lines long. ")).repeated(8); };
    for (auto _ : state)
        benchmark::DoNotOptimize(drawPresenterView(frame));
}
BENCHMARK(BM_PresenterViewRedraw)->Unit(benchmark::kMillisecond);

std::vector<TelestratorStroke> benchStrokes(std::size_t count)
{
    std::vector<TelestratorStroke> strokes;
    for (std::size_t s = 0; s < count; ++s) {
        TelestratorStroke stroke{QColor::fromHsv(int(s % 360), 255, 255), 6.0 + double(s % 12), {}};
        for (int p = 0; p < 20; ++p)
            stroke.points.emplace_back(double(s % 40) / 40.0 + p / 400.0, double(s * 7 % 50) / 50.0 + (p % 5) / 100.0);
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

// A telestrator holding 999 strokes: Arg 0 times the 1,000th stroke (its
// undo untimed), Arg 1 the undo of it (the stroke untimed), from the last
// checkpoint.
void BM_TelestratorFullLayer(benchmark::State& state)
{
    InputState input;
    input.key = "t";
    TelestratorSource source(input);
    source.start();
    const std::vector<TelestratorStroke> strokes = benchStrokes(kMaxTelestratorStrokes);
    TelestratorRequest add, undo;
    undo.action = TelestratorAction::Undo;
    for (std::size_t i = 0; i + 1 < strokes.size(); ++i) {
        add.stroke = strokes[i];
        source.handle(add);
    }
    add.stroke = strokes.back();
    const bool timeUndo = state.range(0) == 1;
    for (auto _ : state) {
        if (timeUndo)
            state.PauseTiming();
        source.handle(add);
        if (timeUndo)
            state.ResumeTiming();
        else
            state.PauseTiming();
        source.handle(undo);
        if (!timeUndo)
            state.ResumeTiming();
    }
    state.SetLabel(timeUndo ? "undo" : "stroke");
}
BENCHMARK(BM_TelestratorFullLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What every change would cost drawn whole: 1,000 strokes.
void BM_TelestratorRedraw1000Strokes(benchmark::State& state)
{
    const std::vector<TelestratorStroke> strokes = benchStrokes(kMaxTelestratorStrokes);
    for (auto _ : state)
        benchmark::DoNotOptimize(telestratorLayer(strokes));
}
BENCHMARK(BM_TelestratorRedraw1000Strokes)->Unit(benchmark::kMillisecond);

// The floor of both: a 1080p picture filled and one 1080p picture drawn on it.
void BM_FillAndBlit1080p(benchmark::State& state)
{
    const QImage source = slidePicture(1).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (auto _ : state) {
        QImage picture(1920, 1080, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(Qt::black);
        QPainter(&picture).drawImage(0, 0, source);
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_FillAndBlit1080p)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runGuiBenchmarks(argc, argv, rig, [] {
        auto made = std::make_unique<Rig>();
        return made->make() ? std::move(made) : nullptr;
    });
}
