// The Zoom Manager's refresh on the GUI thread (its poll found the meeting
// moved): a meeting of 300 participants, 500 chat lines already shown and
// 16 Zoom inputs, beside the floor of the same run: a plain QTreeWidget,
// shown like the Manager's, cleared and filled with the same 300 rows of
// five columns from texts made beforehand.
#include "meetings/zoom/windows/manager_window.h"
#include "meetings/zoom/zoom_service.h"
#include "model/input_state.h"
#include "model/json.h"
#include "model/store.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using namespace kvn;

constexpr int kParticipants = 300;
constexpr int kChatLines = 500;
constexpr int kZoomInputs = 16;

Json participant(int i)
{
    return Json{{"id", 100 + i},        {"name", i == 0 ? "Kavren" : "Guest " + std::to_string(i)},
                {"me", i == 0},         {"video", i % 3 != 0},
                {"muted", i % 4 == 0},  {"talking", i % 7 == 0},
                {"share", i == 5},      {"host", i == 1}};
}

// The meeting, its chat and the Zoom inputs, and the open Manager.
struct Meeting {
    Meeting()
    {
        Store& store = Store::instance();
        for (int i = 0; i < kZoomInputs; ++i) {
            InputState input;
            input.key = "zoom" + std::to_string(i);
            input.type = "Zoom";
            input.title = "Zoom";
            input.source.params = JsonValue(Json{{"participant", "Guest " + std::to_string(i * 3 + 1)}});
            store.state.inputs.push_back(input);
        }
        store.renumberInputs();
        zoom::createService();
        qAddPostRoutine([] { zoom::destroyService(); });
        Json list = Json::array();
        for (int i = 0; i < kParticipants; ++i)
            list.push_back(participant(i));
        zoom::service()->onMessage(Json{{"t", "users"}, {"list", list}});
        for (int i = 0; i < kChatLines; ++i)
            zoom::service()->onMessage(Json{{"t", "chat"},
                                            {"from", "Guest " + std::to_string(i % 40 + 1)},
                                            {"text", "line " + std::to_string(i) + " of the meeting's chat"},
                                            {"ms", 1767225600000 + i * 1000}});
        zoom::openManager();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Zoom Manager"))
                window = w;
        if (window)
            poll = window->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        QCoreApplication::processEvents();
    }
    QWidget* window = nullptr;
    QTimer* poll = nullptr;
};

Meeting& meeting()
{
    static Meeting m;
    return m;
}

void ManagerRefresh300(benchmark::State& state)
{
    Meeting& m = meeting();
    if (!m.poll) {
        state.SkipWithError("no Zoom Manager");
        return;
    }
    auto* tree = m.window->findChild<QTreeWidget*>();
    for (auto _ : state) {
        zoom::service()->bumpRevision();  // the meeting moved: the poll redraws
        QMetaObject::invokeMethod(m.poll, "timeout", Qt::DirectConnection);
        benchmark::DoNotOptimize(tree->topLevelItemCount());
    }
    if (tree->topLevelItemCount() != kParticipants)
        state.SkipWithError("the tree does not hold every participant");
}
BENCHMARK(ManagerRefresh300)->Unit(benchmark::kMillisecond);

// The floor: the same rows' texts, made beforehand, into a plain tree.
void TreeFillFloor300(benchmark::State& state)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < kParticipants; ++i) {
        const Json p = participant(i);
        rows.push_back({QString::fromStdString(p["name"].get<std::string>()),
                        p["video"].get<bool>() ? QStringLiteral("On") : QStringLiteral("Off"),
                        p["muted"].get<bool>() ? QStringLiteral("Muted") : QStringLiteral("On"),
                        p["share"].get<bool>() ? QStringLiteral("Sharing") : QString(), QString()});
    }
    QTreeWidget tree;
    tree.setColumnCount(5);
    tree.setRootIsDecorated(false);
    tree.resize(836, 300);
    tree.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        tree.clear();
        for (const QStringList& row : rows)
            tree.addTopLevelItem(new QTreeWidgetItem(row));
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
}
BENCHMARK(TreeFillFloor300)->Unit(benchmark::kMillisecond);

}  // namespace
