// The Teams service's refreshInputs on the GUI thread: 16 Teams inputs and
// a meeting of 50 participants, connected, beside the floor of the same
// run (reading the 16 inputs' parameters, which every refresh must do):
//   - steady: nothing changed since the last refresh (a store change
//     elsewhere), every card and title already right;
//   - one camera toggled: the roster changes, one input's card is redrawn.
#include "meetings/common/meeting_module.h"
#include "meetings/teams/teams_module.h"
#include "model/input_params.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

using namespace kvn;

struct Roster : meeting::MeetingSession {
    std::vector<meeting::MeetingParticipant> people;
    void requestWay(QNetworkAccessManager&, const meeting::MeetingSetup&, QObject*,
                    std::function<void(const meeting::Way&)> done) override
    {
        done(meeting::Way{});
    }
    void join(const meeting::Way&, const std::string&, bool, bool) override {}
    void leave() override {}
    void setName(const std::string&) override {}
    void setVideoRate(int, int) override {}
    void setSending(bool, bool) override {}
    void setWantedViews(const meeting::WantedViews&) override {}
    void pushReturnVideo(telemost::Nv12Picture&) override {}
    void pushReturnAudio(const float*, size_t) override {}
    Json mediaStats() const override { return Json::object(); }
    void setDirect(bool) override {}
    bool direct() const override { return true; }
    bool hasBindAddress() const override { return false; }
    std::vector<meeting::MeetingParticipant> roster() const override { return people; }
};

struct Meeting {
    Meeting()
    {
        meeting::ModuleTable table = teams::teamsTable();
        table.makeSession = [this](meeting::MeetingSession::Callbacks, QObject*) {
            auto made = std::make_unique<Roster>();
            session = made.get();
            return made;
        };
        module = std::make_unique<meeting::MeetingModule>(std::move(table), &store);
        service = module->ensureService();
        store.patch(
            [](ProductionState& show) {
                for (int i = 0; i < 16; ++i) {
                    InputState input;
                    input.key = "teams" + std::to_string(i);
                    input.type = "Teams";
                    input.title = "Teams";
                    Json params{{"participant", "Guest " + std::to_string(i * 3)}, {"data", i % 2 ? "Auto" : "Video"}};
                    input.source.params = JsonValue(params);
                    show.inputs.push_back(input);
                }
            },
            true);
        meeting::MeetingSetup setup;
        setup.link = "https://teams.live.com/meet/12345?p=abc";
        module->saveSetup(setup, true);
        for (int i = 0; i < 50; ++i)
            session->people.push_back({.id = "p" + std::to_string(i), .name = "Guest " + std::to_string(i), .video = true});
        service->onState("connected", "");
        service->onChanged();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();  // the titles' patches
        service->refreshInputs();
    }
    ~Meeting() { module->dropService(); }

    Store store;
    std::unique_ptr<meeting::MeetingModule> module;
    meeting::Service* service = nullptr;
    Roster* session = nullptr;
};

Meeting& meeting()
{
    // The cards are drawn with QPainter's fonts: a GUI application first.
    static int argc = 1;
    static char name[] = "bench_teams_refresh";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    static Meeting m;
    return m;
}

void RefreshSteady16Inputs50People(benchmark::State& state)
{
    Meeting& m = meeting();
    for (auto _ : state)
        m.service->refreshInputs();
}
BENCHMARK(RefreshSteady16Inputs50People)->Unit(benchmark::kMicrosecond);

void RefreshCameraToggled16Inputs50People(benchmark::State& state)
{
    Meeting& m = meeting();
    bool on = false;
    for (auto _ : state) {
        m.session->people[3].video = on;  // shown on one input: its card changes
        on = !on;
        m.service->onChanged();
    }
    m.session->people[3].video = true;
    m.service->onChanged();
}
BENCHMARK(RefreshCameraToggled16Inputs50People)->Unit(benchmark::kMicrosecond);

// The floor: the module's inputs and their parameters, read once each.
void ReadParamsFloor16Inputs(benchmark::State& state)
{
    Meeting& m = meeting();
    for (auto _ : state) {
        size_t n = 0;
        for (const std::string& key : m.module->moduleInputs())
            n += inputParams(m.store, key).size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(ReadParamsFloor16Inputs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
