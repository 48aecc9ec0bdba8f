// What a page's pictures cost the program itself beside a clip's, in one
// run of the production engine (1080p50, the compositor under Xvfb): a
// 1080p25 H.264 clip on air, playing and looping, then an animated 1080p
// page of a real http server (drawn 25 times a second, a new picture each
// time) on air in its place; the same again at the production's own rate
// (a 1080p50 clip, then the page drawn at every frame of its engine). For
// each: the process's processor share (its every thread: engine, render
// thread, decoders, the page's picture copies; the page host is another
// process and not counted), the new pictures a second the input took, and
// the page's share against the clip's of the same rate (ratio_25,
// ratio_50) and the page at every frame against the 25p clip.
#include "app/module_context.h"
#include "engine/engine.h"
#include "engine/module_host.h"
#include "engine/running_sources.h"
#include "model/function_call.h"
#include "model/production_defaults.h"
#include "model/store.h"
#include "sources/frame_feed.h"
#include "sources/source.h"

#include "cpu_time.h"
#include "page_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace kvn {
void kvn_module_init_browser(const ModuleContext& context);
}  // namespace kvn

namespace {

void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A 1080p page drawing a new picture on a timer (every `ms`) or, with 0,
// at every frame its engine makes.
QByteArray drawnPage(int ms)
{
    const std::string next = ms > 0 ? "setTimeout(f," + std::to_string(ms) + ")" : "requestAnimationFrame(f)";
    return QByteArray::fromStdString(
        "<!doctype html><body style='margin:0;background:#204060'><canvas id=c width=1920 height=1080></canvas>"
        "<script>var g=document.getElementById('c').getContext('2d'),t=0;function f(){t++;g.fillStyle='#204060';"
        "g.fillRect(0,0,1920,1080);g.fillStyle='#fff';g.fillRect((t*8)%1720,400,200,200);" +
        next + ";}f();</script></body>");
}

struct Rig {
    QTemporaryDir folder;
    bool made = false;

    QString path(const QString& name) const { return folder.filePath(name); }

    bool make()
    {
        for (const int rate : {25, 50}) {
            const QString command =
                QStringLiteral("ffmpeg -nostdin -v error -f lavfi -i testsrc2=s=1920x1080:r=%1:d=10 -c:v libx264 "
                               "-preset ultrafast -g %1 -pix_fmt yuv420p -y '%2'")
                    .arg(rate)
                    .arg(path(QStringLiteral("clip%1.mp4").arg(rate)));
            if (std::system(command.toLocal8Bit().constData()) != 0)
                return false;
        }
        for (const auto& [name, ms] : {std::pair("page25.html", 40), std::pair("page-every-frame.html", 0)}) {
            QFile file(path(QLatin1String(name)));
            if (!file.open(QIODevice::WriteOnly) || file.write(drawnPage(ms)) < 0)
                return false;
        }
        return true;
    }
};

// What an input on air cost over six seconds once it showed for three.
struct Cost {
    double cpuPercent = 0;
    double picturesPerSecond = 0;
};

Cost onAir(kvn::Engine& engine, kvn::Store& store, const std::string& added, bool play)
{
    std::string error;
    if (!engine.tryExecute(kvn::makeFunctionCall("AddInput", "", added), &error))
        return {};
    const std::string key = store.state.inputs.back().key;
    if (play)
        engine.tryExecute(kvn::makeFunctionCall("Play", key));
    engine.tryExecute(kvn::makeFunctionCall("Cut", key));
    const auto taken = [&]() -> std::int64_t {
        kvn::Source* source = engine.sources().sourceFor(key);
        return source && source->feed ? std::int64_t(source->feed->serial.load()) : 0;
    };
    QElapsedTimer waited;
    waited.start();
    while (taken() <= 0 && waited.elapsed() < 60000)
        runEvents(50);
    runEvents(3000);
    const std::int64_t before = taken();
    const double cpu = kvn::bench::cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    runEvents(6000);
    const double seconds = double(wall.elapsed()) / 1000.0;
    Cost cost{100.0 * (kvn::bench::cpuSeconds(RUSAGE_SELF) - cpu) / seconds, double(taken() - before) / seconds};
    engine.tryExecute(kvn::makeFunctionCall("RemoveInput", key));
    runEvents(1000);
    return cost;
}

void BM_PageBesideClipOnAir1080(benchmark::State& state)
{
    Rig rig;
    if (!rig.folder.isValid() || !rig.make()) {
        state.SkipWithError("the clips or pages could not be made (ffmpeg)");
        return;
    }
    kvn::bench::PageServer server(rig.folder.path());
    if (!server.serving()) {
        state.SkipWithError("no http server (python3)");
        return;
    }
    kvn::Store store;
    store.settings.display.outputSize = "1920x1080";
    store.settings.display.frameRate = "PAL 50p";
    store.state = kvn::defaultProductionState();
    store.state.inputs.clear();
    auto engine = std::make_unique<kvn::Engine>(store);
    std::string error;
    if (!engine->start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::unique_ptr<kvn::EngineHost> host = kvn::makeEngineHost(*engine);
    kvn::ModuleContext context = kvn::programContext();
    context.engineHost = host.get();
    kvn::kvn_module_init_browser(context);
    for (auto _ : state) {
        const std::string clip = "Video|" + rig.path(QStringLiteral("clip25.mp4")).toStdString();
        const Cost clip25 = onAir(*engine, store, clip, true);
        const Cost page25 = onAir(*engine, store, "Browser|" + server.page(QStringLiteral("page25.html")).toString().toStdString(), false);
        const Cost clip50 = onAir(*engine, store, "Video|" + rig.path(QStringLiteral("clip50.mp4")).toStdString(), true);
        const Cost page50 = onAir(*engine, store, "Browser|" + server.page(QStringLiteral("page-every-frame.html")).toString().toStdString(), false);
        state.counters["clip25_cpu_percent"] = clip25.cpuPercent;
        state.counters["clip25_pictures_per_s"] = clip25.picturesPerSecond;
        state.counters["page25_cpu_percent"] = page25.cpuPercent;
        state.counters["page25_pictures_per_s"] = page25.picturesPerSecond;
        state.counters["ratio_25"] = clip25.cpuPercent > 0 ? page25.cpuPercent / clip25.cpuPercent : 0;
        state.counters["clip50_cpu_percent"] = clip50.cpuPercent;
        state.counters["clip50_pictures_per_s"] = clip50.picturesPerSecond;
        state.counters["page50_cpu_percent"] = page50.cpuPercent;
        state.counters["page50_pictures_per_s"] = page50.picturesPerSecond;
        state.counters["ratio_50"] = clip50.cpuPercent > 0 ? page50.cpuPercent / clip50.cpuPercent : 0;
        // A page drawn at every frame of its engine takes twice the 25p clip's pictures.
        state.counters["ratio_every_frame_to_clip25"] = clip25.cpuPercent > 0 ? page50.cpuPercent / clip25.cpuPercent : 0;
    }
    engine->shutdown();
}
BENCHMARK(BM_PageBesideClipOnAir1080)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
