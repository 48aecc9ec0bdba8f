// The scoreboards' costs: reading a clock and its text (the drawing thread
// does it every frame; floor < 1 us), the route's /state for each of 20
// scoreboards (what /statejson asks; floor < 2 ms for all 20), and the
// Last Preset of a show of 200 Scoreboard inputs (the write a burst of
// edits makes at most twice: whole, its document alone, and the copy the
// GUI thread hands to the writer's thread); the picture: the full-screen
// layout with logos at 1080p on one core (aim < 6 ms), a redraw check that
// finds nothing new (floor 50 us), and the logo lookup a frame makes (a
// cached image and one file status, never a read). The teleprompter: laying
// out a 1 MiB script at 1080p (aim < 300 ms) and simplifying 8 MiB of
// Markdown (aim < 2 s), each beside the floor of one pass over its text; one
// playing 1080p frame with warm tiles (aim < 4 ms) and a cold frame after a
// font change (new layout and tiles). The Teleprompter window's status
// refresh of a playing 64 KiB script, ten times a second (aim < 0.5 ms a
// poll), beside its floor of reading the input's parameters once.
#include "model/folders.h"
#include "model/input_state.h"
#include "model/presets.h"
#include "model/store.h"
#include "production/presenter/prompt_layout.h"
#include "production/presenter/prompt_script.h"
#include "production/presenter/prompt_scroll.h"
#include "production/presenter/prompt_source.h"
#include "production/presenter/prompt_window.h"
#include "production/presenter/score_clocks.h"
#include "production/presenter/score_route.h"
#include "production/presenter/score_source.h"
#include "production/presenter/score_window.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

using namespace kvn::presenter;

struct Rig {
    QTemporaryDir folder;
    kvn::Store store;
    Scoreboards boards{store, {}};
    ScoreRouteEnv env{boards, {}, {}};

    explicit Rig(int inputs)
    {
        kvn::setDataFolderOverride(folder.path());
        store.patch(
            [inputs](kvn::ProductionState& show) {
                show.inputs.clear();
                for (int i = 0; i < inputs; ++i) {
                    kvn::InputState input;
                    input.key = "board-" + std::to_string(i);
                    input.type = std::string(kScoreboardType);
                    input.title = "Court " + std::to_string(i + 1);
                    ScoreParams params = defaultScoreParams(i % 2 ? "Tennis" : "Basketball");
                    params.history = {{6, 4}, {3, 6}};
                    input.source.params = kvn::JsonValue(scoreParamsJson(params));
                    show.inputs.push_back(input);
                }
            },
            true);
        store.renumberInputs();
        for (int i = 0; i < inputs; i += 2)
            boards.clockStart("board-" + std::to_string(i));
    }
};

void BM_ClockStateAndText(benchmark::State& state)
{
    Rig rig(1);
    for (auto _ : state) {
        const ClockState clocks = rig.boards.clockState("board-0");
        benchmark::DoNotOptimize(clockText(clocks.clockMs, true, true));
    }
}
BENCHMARK(BM_ClockStateAndText);

// The Scoreboard Controller's status refresh (ten a second) with the game
// clock running: the record, the clock sync, the snapshot and the texts.
void BM_ControllerStatusWhileRunning(benchmark::State& state)
{
    Rig rig(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreReadout(rig.boards, "board-0"));
}
BENCHMARK(BM_ControllerStatusWhileRunning)->Unit(benchmark::kMicrosecond);

// Its floor: reading the input's record alone.
void BM_ScoreParamsFloor(benchmark::State& state)
{
    Rig rig(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreParamsFor(rig.store, "board-0"));
}
BENCHMARK(BM_ScoreParamsFloor)->Unit(benchmark::kMicrosecond);

void BM_StateOfTwentyScoreboards(benchmark::State& state)
{
    Rig rig(20);
    kvn::HttpRequest request;
    request.method = "GET";
    request.path = "/scoreboard/state";
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            request.query["input"] = "board-" + std::to_string(i);
            benchmark::DoNotOptimize(scoreboardRoute(rig.env, request));
        }
    }
}
BENCHMARK(BM_StateOfTwentyScoreboards)->Unit(benchmark::kMicrosecond);

void BM_LastPresetOf200Inputs(benchmark::State& state)
{
    Rig rig(200);
    kvn::Presets presets(rig.store);
    for (auto _ : state)
        benchmark::DoNotOptimize(presets.writeLast());
}
BENCHMARK(BM_LastPresetOf200Inputs)->Unit(benchmark::kMillisecond);

void BM_LastPresetDocumentOf200Inputs(benchmark::State& state)
{
    Rig rig(200);
    for (auto _ : state)
        benchmark::DoNotOptimize(kvn::Presets::document(rig.store.state, true));
}
BENCHMARK(BM_LastPresetDocumentOf200Inputs)->Unit(benchmark::kMillisecond);

// What the GUI thread pays for an autosave: the show's copy handed to the writer.
void BM_LastPresetQueuedOf200Inputs(benchmark::State& state)
{
    Rig rig(200);
    kvn::Presets presets(rig.store);
    for (auto _ : state) {
        rig.store.advanceRevision();
        presets.writeLastInBackground();
    }
}
BENCHMARK(BM_LastPresetQueuedOf200Inputs)->Unit(benchmark::kMicrosecond);

std::string logoFile(const QTemporaryDir& folder)
{
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(QColor(30, 90, 200));
    const QString path = folder.filePath(QStringLiteral("logo.png"));
    image.save(path);
    return path.toStdString();
}

void BM_FullAt1080(benchmark::State& state)
{
    QTemporaryDir folder;
    ScoreParams params = defaultScoreParams("Basketball");
    params.layout = "Full";
    params.font = "DejaVu Sans";
    params.home.logo = params.away.logo = logoFile(folder);
    params.possession = "Home";
    params.home.fouls = 5;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderScoreboardImage(params, 1920, 1080));
}
BENCHMARK(BM_FullAt1080)->Unit(benchmark::kMillisecond);

// The render worker's check, as the base calls it every frame.
class Checker : public ScoreboardSource {
public:
    using ScoreboardSource::ScoreboardSource;
    bool check(const kvn::Json& params) { return needsRedraw(params, 0, 0, false); }
    bool draw(const kvn::Json& params)
    {
        QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        return check(params) && render(picture, params, 0, 0, false);
    }
};

void BM_RedrawCheckFindsNothing(benchmark::State& state)
{
    Rig rig(1);
    Checker source(rig.store.state.inputs.front(), nullptr, rig.boards);
    const kvn::Json params = rig.store.state.inputs.front().source.params->get();
    source.draw(params);
    for (auto _ : state)
        benchmark::DoNotOptimize(source.check(params));
}
BENCHMARK(BM_RedrawCheckFindsNothing)->Unit(benchmark::kMicrosecond);

void BM_CachedLogo(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::string path = logoFile(folder);
    loadLogo(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(loadLogo(path));
}
BENCHMARK(BM_CachedLogo)->Unit(benchmark::kMicrosecond);

// A script of `bytes` bytes: headed sections of paragraphs of words.
std::string scriptOf(std::size_t bytes, bool markdown)
{
    std::string text;
    int n = 0;
    while (text.size() < bytes) {
        if (n % 20 == 0)
            text += "# Section " + std::to_string(n / 20) + "\n";
        text += markdown ? "Some **bold** words, a [link](http://x) and _more_ text to read " : "Words to read aloud ";
        text += "in paragraph " + std::to_string(n++) + " of the script, long enough to wrap twice over a line.\n";
        if (markdown && n % 7 == 0)
            text += "- a list item with `code`\n> a quote\n---\n";
    }
    return text;
}

void BM_LayoutOf1MiB(benchmark::State& state)
{
    PrompterParams params;
    params.text = scriptOf(1 << 20, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildLayout(params, QSize(1920, 1080)));
}
BENCHMARK(BM_LayoutOf1MiB)->Unit(benchmark::kMillisecond);

void BM_SimplifyMarkdown8MiB(benchmark::State& state)
{
    const QString markdown = QString::fromStdString(scriptOf(8 << 20, true));
    for (auto _ : state)
        benchmark::DoNotOptimize(simplifyMarkdown(markdown));
}
BENCHMARK(BM_SimplifyMarkdown8MiB)->Unit(benchmark::kMillisecond);

// The floor of both: splitting the text into its lines once.
void BM_SplitLines8MiB(benchmark::State& state)
{
    const QString markdown = QString::fromStdString(scriptOf(8 << 20, true));
    for (auto _ : state)
        benchmark::DoNotOptimize(markdown.split(QLatin1Char('\n')));
}
BENCHMARK(BM_SplitLines8MiB)->Unit(benchmark::kMillisecond);

// The Teleprompter source's own hooks, driven on this thread.
class FrameSource : public PrompterSource {
public:
    using PrompterSource::PrompterSource;
    void frame(QImage& picture, const kvn::Json& params)
    {
        picture.fill(Qt::transparent);
        needsRedraw(params, elapsed(), 0, false);
        render(picture, params, elapsed(), 0, false);
    }
};

struct PromptRig {
    kvn::Store store;
    Prompters prompters{store};
    kvn::Json params;

    PromptRig()
    {
        PrompterParams p = newPrompterParams();
        p.text = scriptOf(64 << 10, false);
        params = prompterParamsJson(p);
        store.patch(
            [this](kvn::ProductionState& show) {
                kvn::InputState input;
                input.key = "prompter";
                input.type = std::string(kTeleprompterType);
                input.source.params = kvn::JsonValue(params);
                show.inputs = {input};
            },
            false);
    }
    void at(double line)
    {
        const auto rt = prompters.promptRtFor("prompter");
        std::lock_guard lock(rt->mutex);
        rt->pos = line;
    }
};

void BM_PlayingFrameWarmTiles(benchmark::State& state)
{
    PromptRig rig;
    FrameSource source(rig.store.state.inputs[0], nullptr, rig.prompters);
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    double line = 10;
    rig.at(line);
    source.frame(picture, rig.params);  // the tiles of this stretch drawn once
    for (auto _ : state) {
        line += 0.033;  // a frame's step at 60 lines a minute, around the same tiles
        if (line > 12)
            line = 10;
        rig.at(line);
        source.frame(picture, rig.params);
    }
}
BENCHMARK(BM_PlayingFrameWarmTiles)->Unit(benchmark::kMillisecond);

void BM_ColdFrameAfterFontChange(benchmark::State& state)
{
    PromptRig rig;
    FrameSource source(rig.store.state.inputs[0], nullptr, rig.prompters);
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    rig.at(10);
    int size = 60;
    for (auto _ : state) {
        size = size >= 110 ? 60 : size + 1;  // past the cache of six layouts: laid out again too
        rig.params["size"] = size;
        source.frame(picture, rig.params);
    }
}
BENCHMARK(BM_ColdFrameAfterFontChange)->Unit(benchmark::kMillisecond);

void BM_WindowReadoutWhilePlaying(benchmark::State& state)
{
    PromptRig rig;
    rig.prompters.speed("prompter", 60);
    rig.prompters.play("prompter");
    for (auto _ : state)
        benchmark::DoNotOptimize(prompterReadout(rig.prompters, "prompter"));
}
BENCHMARK(BM_WindowReadoutWhilePlaying)->Unit(benchmark::kMicrosecond);

void BM_ReadParamsFloor(benchmark::State& state)
{
    PromptRig rig;
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.prompters.paramsFor("prompter"));
}
BENCHMARK(BM_ReadParamsFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

// A GUI application: the pictures need the font database.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
