// The OCR run time under ThreadSanitizer: a reader's jobs read regions on
// its worker and the pool (the recogniser of the platform's fake sleeps, so
// jobs overlap read-now requests), and the application quits mid-job: every
// thread is stopped and joined, and no data race is reported.
#include "model/store.h"
#include "platform/ocr.h"
#include "production/scoreocr/ocr_runtime.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    using namespace kvn::ocr;
    QGuiApplication app(argc, argv);
    kvn::platform::ocr::FakeScript script;
    script.answer = [](const kvn::platform::ocr::FakeCall&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return kvn::platform::ocr::Recognised{"HOME", ""};
    };
    kvn::platform::ocr::installFake(script);

    OcrReader reader = newReaderAmong({});
    reader.running = true;
    for (int i = 0; i < 6; ++i) {
        OcrRegion region = newRegion(reader);
        region.kind = i % 2 ? "Text" : "Digits";
        region.x = 0.15 * i;
        region.w = 0.15;
        region.y = 0;
        region.h = 1;
        reader.regions.push_back(region);
    }
    addReader(reader);
    Runtime& rt = runtime();
    rt.startUp(nullptr);
    QImage picture(600, 100, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter(&picture).fillRect(20, 20, 500, 60, Qt::white);
    rt.views[reader.id].frozen = picture;

    int answered = 0;
    for (int i = 0; i < 3; ++i)
        requestRead(reader.id, i == 1 ? reader.regions[1].id : std::string(), [&] { ++answered; });
    QElapsedTimer waited;
    waited.start();
    while (answered < 3 && waited.elapsed() < 20000)
        app.processEvents(QEventLoop::AllEvents, 10);
    if (answered < 3) {
        std::fprintf(stderr, "the read-now requests were not answered\n");
        return 1;
    }
    // Quit while the tick's job is out.
    while (!rt.runs[reader.id].busy && waited.elapsed() < 20000)
        app.processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();  // about-to-quit shuts the run time down
    std::printf("ocr runtime: %d answers, shut down mid-job\n", answered);
    return 0;
}
