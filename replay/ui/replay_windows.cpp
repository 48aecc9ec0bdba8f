/*
 * Builds the replay controller, floating or docked, and fills a panel's grid of live pictures.
 * Both forms need the engine pointer to be set first; until then the docked factory returns null
 * and no new window opens. The floating window listens to the store and closes itself once no
 * replay configuration is left. The monitor grid is emptied and refilled on each rebuild, with A
 * and B in the two left columns and the assigned cameras from column 2 on.
 */
#include "replay/ui/replay_windows.h"

#include "engine/engine.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "render/view_kind.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay/ui/replay_panel.h"
#include "ui/main/main_window.h"
#include "ui/monitor/monitor_view.h"
#include "ui/windows/window.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSizeGrip>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

namespace {

Engine* windowsEngine = nullptr;

constexpr int kTileDivisor = 2;

}  // namespace

void setReplayWindowsEngine(Engine* engine) { windowsEngine = engine; }

ReplayPanel* makeReplayPanel(QWidget* parent)
{
    if (!windowsEngine)
        return nullptr;
    return new ReplayPanel(*windowsEngine, ReplayEngine::instance(), false, parent);
}

void openReplayController()
{
    // Becomes null by itself once the window is deleted, so a later call opens a new one instead
    // of touching freed memory.
    static QPointer<Window> open;
    // A closed window is only waiting for its deletion.
    if (open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    if (!windowsEngine)
        return;
    auto* window = new Window(QStringLiteral("Instant Replay Controller"), 1180, 720, nullptr, true);
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    window->setProperty("kvnShortcuts", true);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QWidget::close);
    window->hideFooter();
    window->bodyLayout->setContentsMargins(0, 0, 0, 0);
    window->bodyLayout->addWidget(new ReplayPanel(*windowsEngine, ReplayEngine::instance(), true, window->body), 1);
    window->bodyLayout->addWidget(new QSizeGrip(window->body), 0, Qt::AlignRight | Qt::AlignBottom);
    // It leaves with the last Replay input, as the docked page does.
    const Store& store = windowsEngine->store();
    // With the window as context the connection ends with it, so the captured pointer cannot
    // dangle. The visibility test avoids closing twice while deletion is pending.
    QObject::connect(&store, &Store::changed, window, [window, &store] {
        if (!replayConfig(store) && window->isVisible())
            window->close();
    });
    open = window;
    window->show();
    if (MainWindow* main = MainWindow::instance())
        main->showBottomTab(QString());
}

QWidget* makeReplayMonitorTile(Engine& engine, const QString& source, const QString& caption, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const ViewKind view = source == QStringLiteral("Output") ? ViewKind{} : ViewKind::ofInput(source.toStdString());
    layout->addWidget(new MonitorView(view, kTileDivisor, engine, tile), 1);
    auto* label = new QLabel(caption, tile);
    label->setStyleSheet(QStringLiteral("background:#1A3C75;color:#fff;font-weight:600;padding:1px 4px;"));
    layout->addWidget(label);
    return tile;
}

MonitorCell replayMonitorCell(int j, int configuredSlots)
{
    // Tiles run down each column. With 5 slots, j = 3 gives row 1, column 3; with 10 slots, j = 5
    // gives row 1, column 3. While j stays below configuredSlots, no two tiles share a cell.
    const int rows = j > 7 || configuredSlots > 8 ? 4 : 2;
    return {j % rows, j / (configuredSlots < 9 ? 2 : 4) + 2};
}

void ReplayPanel::rebuildMonitors()
{
    // takeAt gives up the layout item but not its widget. The widget is hidden at once, so it does
    // not linger over the new tiles, and deleted later from the event loop.
    while (QLayoutItem* item = monitorGrid_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Hidden monitors stay empty, so a rebuild is needed after they are shown.
    if (!monitors_->isVisible())
        return;
    const ReplaySource* replay = replayConfig(store_);
    if (const InputState* a = replayInput(store_))
        monitorGrid_->addWidget(makeReplayMonitorTile(engine_, QString::fromStdString(a->key), QStringLiteral("A"), monitors_), 0, 0, 2, 1);
    if (const InputState* b = replayInputB(store_))
        monitorGrid_->addWidget(makeReplayMonitorTile(engine_, QString::fromStdString(b->key), QStringLiteral("B"), monitors_), 0, 1, 2, 1);
    int lastColumn = 1;
    if (replay) {
        const int slots = int(replay->cameras.size());
        // Counts placed tiles while k counts slots, so empty slots leave no gap: slots 0 and 3 of
        // four land in rows 0 and 1 of column 2, yet keep the names of cameras 0 and 3.
        int j = 0;
        for (int k = 0; k < std::min(slots, 16); ++k) {
            const auto& source = replay->cameras[k];
            if (!source || source->empty())
                continue;
            const MonitorCell cell = replayMonitorCell(j++, slots);
            monitorGrid_->addWidget(makeReplayMonitorTile(engine_, QString::fromStdString(*source),
                                                          QString::fromStdString(replayCameraName(store_, k)), monitors_),
                                    cell.row, cell.column);
            lastColumn = std::max(lastColumn, cell.column);
        }
    }
    for (int c = 0; c <= lastColumn; ++c)
        monitorGrid_->setColumnStretch(c, c < 2 ? 2 : 1);
}

}  // namespace kvn
