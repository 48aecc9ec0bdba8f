// The GUI thread's part of opening a show beside a running engine: the
// reader reads the preset on its own thread, then the GUI thread installs
// it (the old show's sources stopped, the new one's made and started, the
// store's listeners told), which is what holds the API hand-off and the
// frame clock meanwhile. Measured as the GUI thread's own processor time
// from the call to the open's answer, for a twelve-input show (four 1080p
// clips, stills, a tone, colours, blanks; titles come from a module the
// benchmark does not start) and, as the floor, an empty show,
// alternately with a show of other keys so that every open replaces every
// source. Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_preset_open
#include "bench_main.h"
#include "model/folders.h"
#include "model/presets.h"
#include "model/production_defaults.h"
#include "model/uuid.h"
#include "started_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <memory>
#include <string>

namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Rig {
    QTemporaryDir folder;
    std::unique_ptr<kvn::bench::StartedEngine> started;
    std::unique_ptr<kvn::Presets> presets;

    kvn::ProductionState twelveInputs() const
    {
        kvn::ProductionState show = kvn::defaultProductionState();
        show.inputs.clear();
        const auto add = [&](const char* type, const std::string& path) {
            kvn::InputState input;
            input.key = kvn::makeUuid();
            input.type = type;
            input.title = std::string(type) + " " + std::to_string(show.inputs.size() + 1);
            if (!path.empty())
                input.source.path = folder.filePath(QString::fromStdString(path)).toStdString();
            input.loop = true;
            show.inputs.push_back(std::move(input));
        };
        for (int i = 0; i < 4; ++i)
            add("Video", "clip.mp4");
        for (int i = 0; i < 3; ++i)
            add("Image", "still.png");
        add("AudioFile", "tone.wav");
        add("Colour", "");
        add("Colour", "");
        add("Blank", "");
        add("Blank", "");
        show.active = show.inputs[0].key;
        show.preview = show.inputs[1].key;
        return show;
    }

    // Two files of the same show under other keys: each open replaces every source.
    bool write(const kvn::ProductionState& show, const QString& name)
    {
        for (const char* suffix : {"a", "b"}) {
            kvn::ProductionState copy = show;
            for (kvn::InputState& input : copy.inputs)
                input.key = kvn::makeUuid();
            if (!copy.inputs.empty()) {
                copy.active = copy.inputs[0].key;
                copy.preview = copy.inputs[1].key;
            }
            QFile file(folder.filePath(name + suffix + ".kavr"));
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::fromStdString(kvn::Presets::document(copy))) <= 0)
                return false;
        }
        return true;
    }

    bool prepare()
    {
        kvn::setDataFolderOverride(folder.path() + "/data");
        const std::string media = "cd '" + folder.path().toStdString() + "' && "
                                  "ffmpeg -nostdin -v error -f lavfi -i testsrc2=s=1920x1080:r=25:d=4 -c:v libx264 "
                                  "-preset ultrafast -pix_fmt yuv420p -y clip.mp4 && "
                                  "ffmpeg -nostdin -v error -f lavfi -i color=c=0x3366CC:s=1920x1080 -frames:v 1 -y still.png && "
                                  "ffmpeg -nostdin -v error -f lavfi -i sine=f=440:d=4 -c:a pcm_s16le -y tone.wav";
        if (std::system(media.c_str()) != 0)
            return false;
        kvn::ProductionState empty = kvn::defaultProductionState();
        empty.inputs.clear();
        empty.active.reset();
        empty.preview.reset();
        if (!write(twelveInputs(), QStringLiteral("twelve-")) || !write(empty, QStringLiteral("empty-")))
            return false;
        started = std::make_unique<kvn::bench::StartedEngine>(empty);
        presets = std::make_unique<kvn::Presets>(started->store);
        presets->setHost(&started->engine->presetHost());
        return true;
    }

    // The GUI thread's own time for one open, from the call to its answer.
    double open(const QString& path)
    {
        bool done = false;
        const double before = threadCpuMs();
        presets->openBeside(path, false, [&done](const std::string*, const kvn::PresetOpened&) { done = true; });
        QElapsedTimer waited;
        waited.start();
        while (!done && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return threadCpuMs() - before;
    }
};

Rig* theRig = nullptr;

void opens(benchmark::State& state, const char* name)
{
    const QString a = theRig->folder.filePath(QString::fromLatin1(name) + "a.kavr");
    const QString b = theRig->folder.filePath(QString::fromLatin1(name) + "b.kavr");
    int n = 0;
    for (auto _ : state) {
        const double ms = theRig->open(n++ % 2 ? a : b);
        state.SetIterationTime(ms / 1000);
    }
}

void BM_OpenEmptyShow(benchmark::State& state) { opens(state, "empty-"); }
void BM_OpenTwelveInputs(benchmark::State& state) { opens(state, "twelve-"); }
BENCHMARK(BM_OpenEmptyShow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(BM_OpenTwelveInputs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runGuiBenchmarks(argc, argv, theRig, [] {
        auto made = std::make_unique<Rig>();
        return made->prepare() ? std::move(made) : nullptr;
    });
}
