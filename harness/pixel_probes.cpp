// What the program renders and hears: views saved as images, the colours of
// chosen pixels, a rectangle of the desktop, the level meters, and a
// source's picture statistics. Pictures are read back through the
// compositor's render thread; levels are the values the mix thread keeps.
#include "harness/test_api.h"

#include "audio/audio_engine.h"
#include "audio/strip_meters.h"
#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/running_sources.h"
#include "engine/view_demand.h"
#include "harness/view_names.h"
#include "harness/widget_images.h"
#include "model/store.h"
#include "render/compositor.h"
#include "render/gpu.h"
#include "sources/frame_feed.h"
#include "sources/source.h"
#include "sources/video_frame.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace kvn {

namespace {

QImage readView(Engine& engine, const ViewKind& view)
{
    Compositor* compositor = engine.devices().compositor();
    // Without a compositor the image is null: saving it returns false, and colourItems answers
    // "0,0,0" for each point.
    if (!compositor)
        return {};
    engine.devices().makeGpuCurrent();
    return compositor->readImage(view);
}

// "x,y": a missing or non-numeric coordinate reads as 0, more values are ignored.
QPoint pointOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    return {parts.value(0).toInt(), parts.value(1).toInt()};
}

// One "r,g,b" item per point, in the order given, so a script can match them by position. On a
// 1920x1080 image "10,20;5000,0" gives the colour at 10,20 and then "0,0,0". An empty argument
// still splits into one part, which reads as the point 0,0.
QString colourItems(const QImage& image, const QString& pointsArg)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QStringList items;
    for (const QString& part : pointsArg.split(QLatin1Char(';'))) {
        const QPoint p = pointOf(part);
        // A null image has an empty rectangle, so each of its points ends here too; black in the
        // answer can therefore also mean outside the picture.
        if (!rgba.rect().contains(p)) {
            items.append(QStringLiteral("0,0,0"));
            continue;
        }
        const QColor c = rgba.pixelColor(p);
        items.append(QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue()));
    }
    return items.join(QLatin1Char(';'));
}

// Serves events until the engine has ticked `ticks` times and `floorMs`
// have passed, or `limitMs` have passed (an engine that no longer ticks).
void waitForTicks(Engine& engine, int ticks, int floorMs, int limitMs)
{
    // The loop is also the context of the connection and both timers, so they end with it and none
    // can fire into these locals after the return. Other slots of this thread run during the wait.
    QEventLoop loop;
    int seen = 0;
    bool floorPassed = false;
    QObject::connect(&engine, &Engine::frameRendered, &loop, [&] {
        if (++seen >= ticks && floorPassed)
            loop.quit();
    });
    // Whichever condition is met last ends the wait, so both lambdas test both. With 2 ticks and a
    // 300 ms floor, an engine at 50 ticks a second has its ticks after about 40 ms and this timer
    // quits at 300; at one tick a second the second tick quits.
    QTimer::singleShot(floorMs, &loop, [&] {
        floorPassed = true;
        if (seen >= ticks)
            loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

QString pair(float left, float right, int decimals)
{
    return QStringLiteral("%1,%2").arg(double(left), 0, 'f', decimals).arg(double(right), 0, 'f', decimals);
}

}  // namespace

bool TestApi::saveOutput(const QString& png)
{
    return readView(engine_, ViewKind{ViewKind::Output}).save(png);
}

bool TestApi::savePreview(const QString& png)
{
    return readView(engine_, ViewKind{ViewKind::Preview}).save(png);
}

QString TestApi::outputPixels(const QString& pointsArg)
{
    return colourItems(readView(engine_, ViewKind{ViewKind::Output}), pointsArg);
}

// Reads the view at once, without asking for it or waiting as saveView does; a script can ask for
// it beforehand with watchView.
QString TestApi::viewPixels(const QString& source, const QString& pointsArg, const QString& png)
{
    const QImage image = readView(engine_, harness::viewForSource(engine_, source));
    if (!png.isEmpty())
        image.save(png);
    return colourItems(image, pointsArg);
}

QString TestApi::windowPixels(const QString& title, const QString& pointsArg, const QString& png)
{
    QWidget* window = findWindow(title);
    // An unknown title leaves the image null: no file is written and each point reads "0,0,0".
    const QImage image = window ? harness::widgetImage(window) : QImage();
    if (!png.isEmpty() && !image.isNull())
        image.save(png);
    return colourItems(image, pointsArg);
}

bool TestApi::saveView(const QString& source, const QString& png)
{
    // Resolved once, before the wait: the events served there may change the show, and the release
    // must name the view that was taken into use.
    const ViewKind view = harness::viewForSource(engine_, source);
    // The view is drawn from the plans of the ticks after it was asked for
    // (a loaded machine ticks late); the read draws the newest plan first.
    engine_.views().useView(view);
    // Reaching the 20 s limit is not reported; the view is then read and saved as it stands.
    waitForTicks(engine_, 2, 300, 20000);
    const bool saved = readView(engine_, view).save(png);
    engine_.views().releaseView(view);
    return saved;
}

void TestApi::watchView(const QString& source, bool on)
{
    // The source is resolved anew on each call, so switching off releases the view switched on
    // only while the source still stands for the same one.
    const ViewKind view = harness::viewForSource(engine_, source);
    if (on)
        engine_.views().useView(view);
    else
        engine_.views().releaseView(view);
}

bool TestApi::grabScreen(int x, int y, int w, int h, const QString& png)
{
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect area = screen->geometry();
    // The grab counts from the screen's own corner, while x and y are desktop coordinates: on a
    // screen starting at 1920,0 an x of 2000 becomes 80.
    return screen->grabWindow(0, x - area.x(), y - area.y(), w, h).save(png);
}

QString TestApi::meters()
{
    const StereoLevel level = engine_.audioMix().masterLevels();
    // Without a format, arg() writes up to six significant digits and may use an exponent, as in
    // "1e-05"; the other meter methods write fixed decimals.
    return QStringLiteral("%1,%2").arg(double(level.left)).arg(double(level.right));
}

QString TestApi::postMeters(const QString& key)
{
    AudioEngine* audio = engine_.devices().audioEngine();
    const auto strip = audio ? audio->meters(key.toStdString()) : nullptr;
    if (!strip)
        return pair(0, 0, 4);
    // Each load stands alone, so left and right may come from different moments of the mix.
    return pair(strip->outputPeak[0].load(std::memory_order_relaxed), strip->outputPeak[1].load(std::memory_order_relaxed),
                4);
}

QString TestApi::channelMeters(const QString& key, int count)
{
    // Zero or a negative count means 8, and 100 becomes 64, which keeps the index below within 0
    // to 63. Without a strip the answer still has n values, all "0.000".
    const int n = count <= 0 ? 8 : std::min(count, 64);
    AudioEngine* audio = engine_.devices().audioEngine();
    const auto strip = audio ? audio->meters(key.toStdString()) : nullptr;
    QStringList values;
    for (int i = 0; i < n; ++i) {
        const float peak = strip ? strip->channelPeaks[std::size_t(i)][0].load(std::memory_order_relaxed) : 0.0f;
        values.append(QString::number(double(peak), 'f', 3));
    }
    return values.join(QLatin1Char(','));
}

QString TestApi::sourceStats(const QString& key)
{
    const InputState* input = engine_.store().findInput(key.toStdString());
    if (!input)
        return QStringLiteral("{}");
    Source* source = engine_.sources().sourceFor(input->key);
    if (!source)
        return QStringLiteral("{}");
    nlohmann::json out = nlohmann::json::object();
    const double fps = source->measuredRate();
    out["fps"] = fps;
    // The jitter is reported as 0 until there is a measured rate.
    out["jitterMs"] = fps > 0 ? source->jitterMs.load() : 0.0;
    // A negative serial becomes 0 first; cast directly, -1 would read as 18446744073709551615.
    out["serial"] = source->feed ? std::uint64_t(std::max<std::int64_t>(source->feed->serial.load(), 0)) : 0;
    if (Compositor* compositor = engine_.devices().compositor())
        out["passedOver"] = compositor->passedOverPictures(input->key);
    const Gpu* gpu = Gpu::instance();
    out["gpuSurfaces"] = gpu && gpu->cudaSurfaces();
    if (source->feed) {
        // The frame is held while its fields are read, so they all describe one picture, though
        // the serial above may belong to an earlier one. Until a picture has arrived these members
        // are absent.
        if (const auto frame = source->feed->latestFrame()) {
            out["width"] = frame->width;
            out["height"] = frame->height;
            out["fmt"] = frame->format;
            out["ptsUs"] = frame->ptsUs;
            out["pixelBuffer"] = frame->pixelBuffer != nullptr;
        }
    }
    return QString::fromStdString(out.dump());
}

}  // namespace kvn
