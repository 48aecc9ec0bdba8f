#pragma once
// The program's one top-level window: the top bar, the monitors over the
// input list and the bottom panel (Audio Mixer, Instant Replay or List) in
// two splitters kept across runs in the layout store, the bottom bar and the
// status line. One refresh pass brings every bar in line with the store on
// each change and every 500 ms. Files dropped on the window are opened,
// quitting passes the quit guard, and modules extend the window through the
// main-window extensions and hooks of the context it is built with. GUI
// thread only.
#include <QMainWindow>
#include <QString>

#include <vector>

class QLabel;
class QMimeData;
class QSplitter;
class QStackedWidget;

namespace kvn {

class Btn;
class CategorySquare;
class ElidedLabel;
class Engine;
class InputListWidget;
class MonitorSplitter;
class MonitorsPanel;
class SplitBtn;
class Store;
struct ModuleContext;

class MainWindow : public QMainWindow {
public:
    // The window of `engine`; `context` (which must outlive it) holds what
    // other modules plug into it.
    MainWindow(Engine& engine, const ModuleContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window, or null before it is built.
    static MainWindow* instance();
    Engine& engine() const { return engine_; }
    const ModuleContext& context() const { return context_; }

    void applyPanelWidth(const QString& name);
    // Widens the bottom column to what the shown page's rows need.
    void keepPageRows();
    // The Audio Mixer's wish for its width: the splitter follows it while
    // the Audio panel is shown.
    void followMixerWidth(int width);
    void savePanelWidth();
    void updateTitle();
    void refresh();
    // "Audio", "Replay", "List" or empty for none.
    void showBottomTab(const QString& name);
    // The bottom panel kept across runs, as showBottomTab last had it.
    QString storedBottomTab() const;
    // Aligns the top bar's controls with the monitors' centre column.
    void placeMonitorControls();
    QWidget* buildTopBar();
    QWidget* buildStatusLine();
    QWidget* buildInputBar();
    QWidget* buildBottomBar();

    QWidget* topBar = nullptr;
    MonitorsPanel* monitors = nullptr;
    InputListWidget* inputList = nullptr;
    QWidget* bottomColumn = nullptr;
    QStackedWidget* bottomStack = nullptr;
    QWidget* audioMixer = nullptr;  // the docked Audio Mixer, or a label naming it
    int mixerPreferredWidth = 0;
    MonitorSplitter* monitorSplitter = nullptr;
    QSplitter* panelSplitter = nullptr;
    QString bottomPanel;
    bool listChosen = false;
    bool hadReplay = false;  // at the last refresh
    QWidget* inputBar = nullptr;
    QWidget* statusLine = nullptr;
    QWidget* replayPanel = nullptr;
    QWidget* listPanel = nullptr;
    QWidget* bottomBar = nullptr;
    Btn* mixerButton = nullptr;
    Btn* replayButton = nullptr;
    Btn* listButton = nullptr;

    // The top bar's kept controls; indicators REC, STREAM, MC, EXT, SRT, SOLO.
    Btn* restoreButton = nullptr;
    Btn* basicButton = nullptr;
    std::vector<Btn*> indicators;
    SplitBtn* fullscreenButton = nullptr;
    SplitBtn* transitionButton = nullptr;
    Btn* pauseButton = nullptr;
    // The status line's fields.
    QLabel* formatLabel = nullptr;
    ElidedLabel* statsLabel = nullptr;
    ElidedLabel* recLabel = nullptr;
    ElidedLabel* streamLabel = nullptr;
    // The input bar's squares (category order) and Input Search.
    std::vector<CategorySquare*> categorySquares;
    Btn* searchButton = nullptr;
    // The bottom bar's kept buttons.
    Btn* recordButton = nullptr;
    Btn* recordSettingsButton = nullptr;
    Btn* externalButton = nullptr;
    Btn* externalSettingsButton = nullptr;
    Btn* externalInfoButton = nullptr;
    Btn* multiCorderButton = nullptr;
    Btn* multiCorderSettingsButton = nullptr;
    Btn* playListButton = nullptr;
    Btn* playListSettingsButton = nullptr;
    Btn* srtButton = nullptr;
    Btn* srtSettingsButton = nullptr;
    Btn* ndiButton = nullptr;
    Btn* ndiSettingsButton = nullptr;
    Btn* omtButton = nullptr;
    Btn* omtSettingsButton = nullptr;
    SplitBtn* streamButton = nullptr;
    Btn* streamSettingsButton = nullptr;
    Btn* toolsButton = nullptr;
    Btn* lockButton = nullptr;
    QWidget* outputGroup = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refreshBottomPanel();
    void refreshTopBar();
    void refreshTransitionButton();
    void refreshStatusLine();
    void refreshInputBar();
    void refreshBottomBar();
    // The quit guard of the context's hooks; without one the program may quit.
    bool mayQuit() const;

    Engine& engine_;
    Store& store_;
    const ModuleContext& context_;
};

// The local files among a drag's URLs.
QStringList droppedFiles(const QMimeData* data);

}  // namespace kvn
