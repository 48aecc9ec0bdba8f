// The Statistics window: five tabs over one table, refreshed every second.
#include "ui/tools/statistics.h"
#include "ui/tools/tool_helpers.h"
#include "ui/tools/tool_windows.h"

#include "ui/rendergraph/render_graph_window.h"
#include "ui/windows/message_boxes.h"
#include "ui/kit/settings_widgets.h"
#include "ui/windows/window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace kvn {

namespace {

// Qt empties this when the window is destroyed, which comes later than its closing, so for a
// moment it can still hold a closed window.
QPointer<Window> gStatistics;

// Compares the current tab's title with the first of statisticsTabTitles(), anew at each call, so
// the answer follows the tab the user is on.
bool onOverview(const StatisticsView& view)
{
    return view.tabs->tabText(view.tabs->currentIndex()) == statisticsTabTitles().front();
}

// The lambdas share one StatisticsView by shared_ptr, so it lives as long as their connections,
// while the widgets it points to belong to the window. `engine` is captured by reference and has
// to outlive the window.
Window* buildStatistics(Engine& engine, const QString& tab)
{
    auto* window = new Window(QStringLiteral("Statistics"), 1010, 500, mainWindow(), true);
    window->setSizeGripEnabled(true);
    auto view = std::make_shared<StatisticsView>();

    auto* row = new QHBoxLayout;
    view->tabs = new QTabBar;
    for (const QString& title : statisticsTabTitles())
        view->tabs->addTab(title);
    view->tabs->setExpanding(false);
    view->tabs->setDrawBase(false);
    row->addWidget(view->tabs);
    row->addStretch();
    window->bodyLayout->addLayout(row);

    // Starts without headers: each tab has its own columns, which refreshStatistics sets.
    view->table = makeTable({});
    window->bodyLayout->addWidget(view->table, 1);
    view->footer = new QLabel;
    view->footer->setStyleSheet(QStringLiteral("color:#D8DADD;"));
    view->footer->setWordWrap(true);
    view->footer->setObjectName(QStringLiteral("statsFooter"));
    window->bodyLayout->addWidget(view->footer);

    QPushButton* graph = window->addButton(QStringLiteral("Render Graph"), false, true);
    graph->setToolTip(QStringLiteral("Every frame of the last 10 seconds: how long it took against the frame budget, "
                                     "flywheel and late frames, dropped pictures"));
    QPushButton* refresh = window->addButton(QStringLiteral("Refresh"), false, false);
    QPushButton* reset = window->addButton(QStringLiteral("Reset"), false, false);
    reset->setToolTip(QStringLiteral("Restart counting the dropped frames of the Output and the inputs"));

    installClickTile(view->footer, [view] { return onOverview(*view); });
    QObject::connect(graph, &QPushButton::clicked, window, [] { openRenderGraph(); });
    QObject::connect(view->table, &QTableWidget::cellClicked, window, [view](int r, int) {
        // A cell that was never filled has no item, hence the null test before its text is read.
        const QTableWidgetItem* first = view->table->item(r, 0);
        if (onOverview(*view) && first && first->text() == QLatin1String("Output"))
            openRenderGraph();
    });
    // "SRT" gives 1; an unknown title gives -1 and leaves the bar on its first tab. The choice is
    // made before currentChanged is connected, so it sets off no refresh of its own.
    const int index = int(statisticsTabTitles().indexOf(tab));
    if (index >= 0)
        view->tabs->setCurrentIndex(index);
    // A child of the window, so the ticking ends when the window is destroyed.
    auto* timer = new QTimer(window);
    timer->setInterval(1000);
    const auto run = [&engine, view] { refreshStatistics(engine, *view); };
    QObject::connect(timer, &QTimer::timeout, window, run);
    QObject::connect(refresh, &QPushButton::clicked, window, run);
    QObject::connect(view->tabs, &QTabBar::currentChanged, window, run);
    QObject::connect(reset, &QPushButton::clicked, window, [&engine, view] { resetStatistics(engine, *view); });
    timer->start();
    // Without this call the table would stay empty until the first tick, a second later.
    run();
    return window;
}

}  // namespace

void openStatistics(Engine& engine, const QString& tab)
{
    if (Window* window = raiseOrCreate(gStatistics, [&] { return buildStatistics(engine, tab); }))
        window->show();
}

QWidget* statisticsWindow() { return gStatistics.data(); }

}  // namespace kvn
