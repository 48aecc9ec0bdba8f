// The meeting Manager's rebuild with 200 participants (aim under 5 ms): the
// status line, the buttons, the input numbers and the tree refilled from
// the service's roster after a store change, beside the floor of filling a
// bare QTreeWidget with the same 200 rows of six texts. Read as a ratio.
// The tree is not shown, so painting is not measured.
#include "bench_main.h"
#include "meetings/common/meeting_module.h"
#include "meetings/common/windows/manager_window.h"
#include "meetings/common/windows/module_ui.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "roster_session.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <nlohmann/json.hpp>

namespace {

using namespace kvn;
using namespace kvn::meeting;

constexpr int kParticipants = 200;

using kvn::meeting::test::RosterSession;

// Members are destroyed in reverse order, so store, declared first, outlives the module that holds
// its address, and module outlives the ui built on it.
struct Rig {
    Rig()
    {
        store.state.inputs.clear();
        ModuleTable table;
        table.typeName = "Bench";
        table.managerName = QStringLiteral("Bench Manager");
        table.extra = StatusExtra::Speakers;
        table.normalizeLink = [](const QString& link) { return link; };
        table.joinExtras = [](const QString&) { return JoinExtras{QStringLiteral("room"), false, {}}; };
        // The caller owns the new session; Rig keeps only a raw pointer to fill its roster. That
        // pointer is null until this factory runs, so ensureService() has to come before the
        // people loop.
        table.makeSession = [this](MeetingSession::Callbacks, QObject*) {
            auto made = std::make_unique<RosterSession>();
            session = made.get();
            return made;
        };
        module = std::make_unique<MeetingModule>(std::move(table), &store);
        module->ensureService();
        // Input i names participant i * 7, so the eight inputs point at Person 0, 7, ... 49, names
        // that all occur in the 200-strong roster.
        for (int i = 0; i < 8; ++i) {
            InputState input;
            input.key = "k" + std::to_string(i);
            input.number = i + 1;
            input.type = "Bench";
            input.source.params = JsonValue(Json{{"participant", "Person " + std::to_string(i * 7)}});
            store.state.inputs.push_back(input);
        }
        // The moduli mix the row texts: 100 people have video, 67 are muted, 12 share (0, 17, ...
        // 187) and only Person 5 is talking.
        for (int i = 0; i < kParticipants; ++i)
            session->people.push_back({.id = "p" + std::to_string(i), .name = "Person " + std::to_string(i),
                                       .video = i % 2 == 0, .muted = i % 3 == 0, .share = i % 17 == 0,
                                       .talking = i == 5});
        MeetingSetup setup;
        setup.link = "https://bench.test/room";
        module->saveSetup(setup, true);
        // The roster was written straight into the session, so its change and the connected state
        // are announced by hand.
        module->service()->onChanged();
        module->service()->onState("connected", "");
        ui = std::make_unique<ModuleUi>(*module, WindowTexts{});
        view.status = &status;
        view.connect = &connect;
        view.mute = &mute;
        view.tree = &tree;
        tree.setColumnCount(6);
        floor.setColumnCount(6);
        // Converted once here, so the floor's timed loop pays for no std::string conversion.
        // Person 5 becomes "Person 5", "Off", "On", "", "Speaking", "".
        for (const MeetingParticipant& p : session->people)
            rows.push_back({QString::fromStdString(p.name), p.video ? "On" : "Off", p.muted ? "Muted" : "On",
                            p.share ? "Sharing" : "", p.talking ? "Speaking" : "", ""});
    }
    ~Rig() { module->dropService(); }

    Store store;
    RosterSession* session = nullptr;
    std::unique_ptr<MeetingModule> module;
    std::unique_ptr<ModuleUi> ui;
    QLabel status;
    QPushButton connect;
    QPushButton mute;
    QTreeWidget tree;
    QTreeWidget floor;
    ManagerView view;
    std::vector<QStringList> rows;
};

// Both the rebuild and the floor dereference this unchecked, so it must be set before a benchmark
// body runs.
Rig* theRig = nullptr;

void ManagerRebuild200(benchmark::State& state)
{
    Rig& rig = *theRig;
    for (auto _ : state) {
        rig.store.touch();  // the change serial moves: the view is rebuilt
        refreshManager(*rig.ui, rig.view);
    }
    // Checked once after the timed loop, so a refresh that left rows out fails instead of
    // reporting a fast time.
    if (rig.tree.topLevelItemCount() != kParticipants)
        state.SkipWithError("the tree did not hold every participant");
}
BENCHMARK(ManagerRebuild200)->Unit(benchmark::kMillisecond);

void BareTreeFill200(benchmark::State& state)
{
    Rig& rig = *theRig;
    for (auto _ : state) {
        // clear() deletes the previous pass's items, so from the second pass on the floor includes
        // freeing 200 rows.
        rig.floor.clear();
        QList<QTreeWidgetItem*> items;
        for (const QStringList& row : rig.rows)
            items << new QTreeWidgetItem(row);
        // The tree takes ownership of the items, inserted in one call.
        rig.floor.addTopLevelItems(items);
    }
}
BENCHMARK(BareTreeFill200)->Unit(benchmark::kMillisecond);

// Rig's constructor never refreshes the view, so when this benchmark is run alone its first pass
// may still fill the tree.
void ManagerUnchanged(benchmark::State& state)
{
    Rig& rig = *theRig;
    for (auto _ : state)
        refreshManager(*rig.ui, rig.view);  // nothing moved: one comparison
}
BENCHMARK(ManagerUnchanged);

}  // namespace

int main(int argc, char** argv)
{
    // Rig goes in as a factory because its widgets cannot be constructed before a QApplication
    // exists.
    return kvn::bench::runBenchmarksIn<QApplication>(argc, argv, theRig, [] { return std::make_unique<Rig>(); });
}
