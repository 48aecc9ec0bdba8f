/*
 * Builds the main window's widgets, then keeps them in line with the store through refresh, which
 * the store's signals and a timer call. Choosing a bottom page takes a round trip: showBottomTab
 * records the choice in the layout settings, in listChosen and in the store's UI flags, and
 * refreshBottomPanel reads the last two to pick the page, the button states and the column's
 * width. The hooks for mixer, replay and quit guard are optional, each with a fallback. The
 * constructor's order matters: refresh uses the bars and pages, so it first runs once they exist,
 * and extensions run after that.
 */
#include "ui/main/main_window.h"

#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "app/startup_hooks.h"
#include "engine/engine.h"
#include "model/input_kinds.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/layout_store.h"
#include "ui/kit/settings_widgets.h"
#include "ui/main/dark_bar.h"
#include "ui/main/file_opening.h"
#include "ui/main/input_list_widget.h"
#include "ui/main/list_panel.h"
#include "ui/main/monitor_splitter.h"
#include "ui/main/monitors_panel.h"
#include "ui/main/panel_width.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

namespace {
MainWindow* gInstance = nullptr;

const QString kMainSplit = QStringLiteral("mainSplit");
const QString kBottomPanel = QStringLiteral("bottomPanel");

// The width a bottom page's rows need side by side.
int pageMinimumWidth(const QWidget* page)
{
    // Without a page there is no demand, so the width is 0.
    return page ? page->minimumSizeHint().width() : 0;
}
}  // namespace

QStringList droppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data)
        return files;
    // Web addresses and other URLs that are not local files are skipped. An empty result is what
    // makes the drag and drop handlers below leave an event alone.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

MainWindow* MainWindow::instance()
{
    return gInstance;
}

MainWindow::MainWindow(Engine& engine, const ModuleContext& context, QWidget* parent)
    : QMainWindow(parent), engine_(engine), store_(engine.store()), context_(context)
{
    // Set before any widget is built, so that code called during the building already finds the
    // window through instance().
    gInstance = this;
    setWindowTitle(QStringLiteral("Kavren"));
    setAcceptDrops(true);
    setProperty("kvnShortcuts", true);  // keyboard shortcuts work here

    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);

    topBar = buildTopBar();

    monitors = new MonitorsPanel(central, engine_, context_);
    connect(monitors, &MonitorsPanel::centreMoved, this, &MainWindow::placeMonitorControls);
    monitorSplitter = new MonitorSplitter(central);
    monitorSplitter->setHandleWidth(3);
    monitorSplitter->addWidget(monitors);

    auto* lower = new QWidget;
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);

    inputBar = buildInputBar();
    lowerLayout->addWidget(inputBar, 0);

    panelSplitter = new QSplitter(Qt::Horizontal, lower);
    panelSplitter->setHandleWidth(5);
    panelSplitter->setChildrenCollapsible(false);
    panelSplitter->setStyleSheet(
        QStringLiteral("QSplitter::handle{background:#1E2328;} QSplitter::handle:hover{background:#3A6EA5;}"));
    inputList = new InputListWidget(panelSplitter, engine_, context_);
    inputList->setMinimumWidth(220);
    bottomColumn = new QWidget(panelSplitter);
    bottomColumn->setMinimumWidth(240);
    auto* columnLayout = new QVBoxLayout(bottomColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    auto* line = new QWidget(bottomColumn);
    line->setObjectName(QStringLiteral("panelLine"));
    line->setFixedHeight(3);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background:#006400;"));
    columnLayout->addWidget(line);
    bottomStack = new QStackedWidget(bottomColumn);
    columnLayout->addWidget(bottomStack, 1);
    // The Audio Mixer's page: the docked panel of the mixer's module, else
    // its name; the Instant Replay page is the replay module's panel.
    if (const auto& mixerPanel = hookOf(context_.mainWindowHooks, kAudioMixerPanel))
        audioMixer = mixerPanel(false, bottomStack, [this](int width) { followMixerWidth(width); });
    // The stack needs this page in any case: refreshBottomPanel falls back to it when neither
    // Replay nor List is shown.
    if (!audioMixer) {
        audioMixer = new QLabel(QStringLiteral("Audio Mixer"), bottomStack);
        static_cast<QLabel*>(audioMixer)->setAlignment(Qt::AlignCenter);
    }
    bottomStack->addWidget(audioMixer);
    if (const auto& makeReplayPanel = hookOf(context_.mainWindowHooks, kReplayPanel))
        replayPanel = makeReplayPanel(bottomStack);
    if (replayPanel)
        bottomStack->addWidget(replayPanel);
    listPanel = createListPanel(bottomStack, engine_);
    bottomStack->addWidget(listPanel);
    // Fixes the order in the splitter: the input list is index 0 and the bottom column index 1.
    // The stretch factors, applyPanelWidth, savePanelWidth and keepPageRows rely on it.
    panelSplitter->addWidget(inputList);
    panelSplitter->addWidget(bottomColumn);
    panelSplitter->setStretchFactor(0, 1);
    panelSplitter->setStretchFactor(1, 2);
    lowerLayout->addWidget(panelSplitter, 1);

    // Emitted when a handle is dragged, not by setSizes, so widths the program computes are not
    // stored as the user's wish.
    connect(panelSplitter, &QSplitter::splitterMoved, this, [this] { savePanelWidth(); });
    connect(monitorSplitter, &QSplitter::splitterMoved, this,
            [this] { layoutSettings().setValue(kMainSplit, monitorSplitter->saveState()); });

    monitorSplitter->addWidget(lower);
    monitorSplitter->setStretchFactor(0, 5);
    monitorSplitter->setStretchFactor(1, 4);
    // Both panes are in the splitter by now, so the saved sizes have something to apply to. On a
    // first run the stretch factors above decide.
    if (layoutSettings().contains(kMainSplit))
        monitorSplitter->restoreState(layoutSettings().value(kMainSplit).toByteArray());
    monitorSplitter->updateHandle();

    bottomBar = buildBottomBar();
    statusLine = buildStatusLine();
    statusLine->setObjectName(QStringLiteral("statusLine"));
    centralLayout->addWidget(topBar);
    centralLayout->addWidget(monitorSplitter, 1);
    centralLayout->addWidget(bottomBar);
    centralLayout->addWidget(statusLine);
    setCentralWidget(central);
    resize(1280, 760);

    connect(&store_, &Store::changed, this, &MainWindow::refresh);
    connect(&store_, &Store::settingsChanged, this, &MainWindow::refresh);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MainWindow::refresh);
    timer->start(500);
    refresh();

    const QString stored = layoutSettings().value(kBottomPanel).toString();
    // Three cases: nothing stored leaves the show's own flags in force, "None" closes the bottom
    // panel, and any other text names the page to open.
    if (!stored.isEmpty())
        showBottomTab(stored == QStringLiteral("None") ? QString() : stored);

    if (context_.mainWindowExtensions)
        for (const MainWindowExtension& extension : *context_.mainWindowExtensions)
            extension.extend(this);
    // Needed for eventFilter to see the application's Quit event, which is not sent to this
    // window.
    qApp->installEventFilter(this);
    // Windows kept on the screen leave the status line in sight.
    QPointer<QWidget> status(statusLine);
    setKeptInSight([status] {
        return status && status->isVisible() ? QRect(status->mapToGlobal(QPoint(0, 0)), status->size()) : QRect();
    });
}

MainWindow::~MainWindow()
{
    // Takes back the callback and the event filter that the constructor installed outside the
    // window.
    setKeptInSight({});
    qApp->removeEventFilter(this);
    // Another window built since may have taken the place; it must not be cleared then.
    if (gInstance == this)
        gInstance = nullptr;
}

// Before the first layout the splitter may have no width. The call is then put off once to the
// event loop and dropped if there is still none, so it cannot repeat without end. bottomPanel is
// not set in that case, so the next refresh still sees a new page and tries again.
void MainWindow::applyPanelWidth(const QString& name)
{
    const int available = panelSplitter->width() - panelSplitter->handleWidth();
    if (available <= 0) {
        QPointer<MainWindow> self(this);
        QTimer::singleShot(0, this, [self, name] {
            if (self && self->panelSplitter->width() - self->panelSplitter->handleWidth() > 0)
                self->applyPanelWidth(name);
        });
        return;
    }
    bottomPanel = name;
    PanelWidthInput in;
    in.available = available;
    in.panel = name;
    const QString key = panelWidthKey(name);
    bool ok = false;
    const int stored = layoutSettings().value(key).toInt(&ok);
    // A missing or unreadable setting leaves `stored` as PanelWidthInput has it, instead of
    // passing on the 0 that toInt gives.
    if (layoutSettings().contains(key) && ok)
        in.stored = stored;
    in.mixerPreferred = name == QStringLiteral("Audio") ? mixerPreferredWidth : 0;
    in.columnMinimum = bottomColumn->minimumWidth();
    in.pageMinimum = pageMinimumWidth(bottomStack->currentWidget());
    in.listMinimum = inputList->minimumWidth();
    const int width = bottomPanelWidth(in);
    // The two sizes add up to the width without the handle: a splitter of 1205 with a handle of 5
    // and a column of 700 gives 500 and 700.
    panelSplitter->setSizes({available - width, width});
}

void MainWindow::followMixerWidth(int width)
{
    // Remembered even while another page shows, because applyPanelWidth reads it when the Audio
    // page opens.
    mixerPreferredWidth = width;
    // Only while the Audio panel shows; built panels wait for their first show.
    if (bottomPanel == QStringLiteral("Audio") && bottomColumn && bottomColumn->isVisible())
        applyPanelWidth(bottomPanel);
}

void MainWindow::savePanelWidth()
{
    const QList<int> sizes = panelSplitter->sizes();
    // Widths are stored per page, so before any page has been laid out there is no key to store
    // one under.
    if (bottomPanel.isEmpty() || sizes.size() < 2)
        return;
    layoutSettings().setValue(panelWidthKey(bottomPanel), sizes[1]);
}

void MainWindow::updateTitle()
{
    const ProductionState& show = store_.state;
    QString title = QStringLiteral("Kavren");
    // The preset's file name goes before the show's own name: path "/shows/friday" with unsaved
    // changes gives "Kavren - friday *".
    const QString name = show.presetPath ? QFileInfo(QString::fromStdString(*show.presetPath)).fileName()
                                         : QString::fromStdString(show.presetName);
    if (!name.isEmpty())
        title += QStringLiteral(" - ") + name;
    if (show.unsaved)
        title += QStringLiteral(" *");
    // Refresh comes at least twice a second, so the title is set only when it differs.
    if (windowTitle() != title)
        setWindowTitle(title);
}

void MainWindow::refresh()
{
    updateTitle();
    refreshTopBar();
    refreshInputBar();
    refreshTransitionButton();
    refreshBottomPanel();
    refreshBottomBar();
    refreshStatusLine();
}

// List has no visibility flag in the store: it is listChosen with both flags off. listChosen is
// set before the patch so that a refresh the patch brings about already reads the new choice. An
// empty name switches both flags off but leaves bottomTab at the last page.
void MainWindow::showBottomTab(const QString& name)
{
    listChosen = name == QStringLiteral("List");
    layoutSettings().setValue(kBottomPanel, name.isEmpty() ? QStringLiteral("None") : name);
    const std::string tab = name.toStdString();
    store_.patch(
        [&](ProductionState& show) {
            show.ui.audioMixerVisible = tab == "Audio";
            show.ui.replayVisible = tab == "Replay";
            if (!tab.empty())
                show.ui.bottomTab = tab;
        },
        false);
}

QString MainWindow::storedBottomTab() const
{
    const QString stored = layoutSettings().value(kBottomPanel).toString();
    return stored == QStringLiteral("None") ? QString() : stored;
}

void MainWindow::refreshBottomPanel()
{
    const ProductionState& show = store_.state;
    bool hasList = false;
    bool hasReplay = false;
    for (const InputState& input : show.inputs) {
        const InputRole role = inputKind(input.type).role;
        hasList = hasList || role == InputRole::PlayList;
        hasReplay = hasReplay || role == InputRole::Replay;
    }
    // The Replay page leaves with the last Replay input, and a show opened
    // without one never shows it: it would stand there empty and disabled.
    if (hadReplay && !hasReplay && show.ui.replayVisible)
        QTimer::singleShot(0, this, [this] {
            // Put off to the event loop because this pass may itself run inside the store's change
            // signal. By then the flag may have changed, so it is read again.
            if (store_.state.ui.replayVisible)
                showBottomTab(QString());
        });
    // Kept for the next pass, so that the closing above happens only on the step from some Replay
    // input to none.
    hadReplay = hasReplay;
    // If both flags are set, the Replay page is the one shown, and List gives way to either. A
    // replay flag without a Replay input counts as off, so it cannot open an empty column.
    const bool audio = show.ui.audioMixerVisible;
    const bool replay = show.ui.replayVisible && hasReplay;
    const bool list = listChosen && hasList && !audio && !replay;
    mixerButton->setOn(audio);
    replayButton->setLive(replay);
    listButton->setOn(list);
    replayButton->setVisible(hasReplay);
    listButton->setVisible(hasList);

    bottomColumn->setVisible(audio || replay || list);
    if (replay && replayPanel)
        bottomStack->setCurrentWidget(replayPanel);
    else if (list && listPanel)
        bottomStack->setCurrentWidget(listPanel);
    else
        bottomStack->setCurrentWidget(audioMixer);

    const QString name = replay ? QStringLiteral("Replay")
                                : audio ? QStringLiteral("Audio") : list ? QStringLiteral("List") : QString();
    // The stored width is applied only when the page changes; doing so on each pass would undo the
    // user's dragging. Otherwise the column is at most widened. bottomPanel keeps its name while
    // the column is hidden, so reopening the same page also takes the second branch.
    if (!name.isEmpty() && name != bottomPanel)
        applyPanelWidth(name);
    else if (!name.isEmpty())
        keepPageRows();
    if (auto* line = bottomColumn->findChild<QWidget*>(QStringLiteral("panelLine"))) {
        const QString sheet = replay ? QStringLiteral("background:#8B0000;") : QStringLiteral("background:#006400;");
        // Setting a style sheet restyles the widget, so the timer's passes skip it while the
        // colour is right.
        if (line->styleSheet() != sheet)
            line->setStyleSheet(sheet);
    }
}

void MainWindow::keepPageRows()
{
    // What the page needs grows with what it shows (the replay's angle
    // buttons): the column widens to it, as far as the input list allows.
    QWidget* page = bottomStack->currentWidget();
    // With a splitter of 1205, a handle of 5 and a list minimum of 220, the column may take up to
    // 980. If the page needs 400 and the sizes are 900 and 300, they become 800 and 400: the sum
    // stays and the column never gets narrower here.
    const int room = panelSplitter->width() - panelSplitter->handleWidth() - inputList->minimumWidth();
    const int wanted = std::min(pageMinimumWidth(page), room);
    const QList<int> sizes = panelSplitter->sizes();
    if (sizes.size() == 2 && wanted > sizes[1])
        panelSplitter->setSizes({sizes[0] + sizes[1] - wanted, wanted});
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Asks the guard only while the window is visible. After closeEvent has asked it and let the
    // window close, the window is hidden, so the quit that follows does not ask a second time.
    // Returning true keeps a refused quit from reaching the application.
    if (watched == qApp && event->type() == QEvent::Quit && isVisible() && !mayQuit()) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::mayQuit() const
{
    // `guard` may be an empty function, which must not be called.
    const auto& guard = hookOf(context_.mainWindowHooks, kQuitGuard);
    return !guard || guard();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeMonitorControls();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!mayQuit()) {
        event->ignore();
        return;
    }
    event->accept();
    // Quits explicitly, as other windows may still be open, and from the event loop, so that this
    // window has finished closing before the Quit event reaches eventFilter.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // Taken out as a list of its own, because the event and its data are gone when the posted call
    // runs.
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // From the loop, so that the drop returns to the dragging program at once.
    QTimer::singleShot(0, this, [this, files] { openFiles(engine_, files); });
}

}  // namespace kvn
