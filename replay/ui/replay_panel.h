#pragma once
// The Instant Replay controller panel: marks events, picks the channel and
// the camera angles, plays events at a chosen speed, shows the selected
// list's events in a table (selection, check boxes, drag edits of In, Out
// and Speed, the tag and context menus) and opens the replay dialogs. The
// main window's Replay page holds the docked one; the "Instant Replay
// Controller" window an undocked one with its MultiView. It keeps no replay
// state: every refresh reads the engine and the primary Replay input, and
// every control goes back through a Replay function, an engine call or one
// ReplayEngine::editCfg. GUI thread only.
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QWheelEvent;

namespace kvn {

class Engine;
class ReplayEngine;
class Store;
struct ReplaySource;

namespace replaybars {
class PositionBar;
class StatusBar;
}  // namespace replaybars

class ReplayPanel : public QWidget {
    Q_OBJECT
public:
    // `undocked`: inside the controller window (dock button docks it, Monitors shown).
    ReplayPanel(Engine& engine, ReplayEngine& replay, bool undocked, QWidget* parent);
    ~ReplayPanel() override;

    void refresh();
    // The event table; unforced it rebuilds only when its signature changed.
    void fillTable(bool force);
    void restoreSelection();
    void onSelectionChanged();
    void onItemChanged(QTableWidgetItem* item);
    void playSelected(bool allAngles);
    // ▶: the chosen events from their in points, else play or pause the playhead.
    void playOrPause();
    // Removes the MultiView tiles and, while the area is shown, builds them again.
    void rebuildMonitors();
    void updateRecordingLabel();
    // Application-wide wheel control; true when consumed.
    bool handleWheel(QObject* watched, QWheelEvent* event);
    void contextMenu(const QPoint& position);
    void tagMenu(int eventId, int column, const QPoint& globalPosition);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Read by tests and the harness.
    QTableWidget* table() const { return table_; }
    const std::vector<int>& rowIds() const { return rowIds_; }
    int tableBuilds() const { return tableBuilds_; }
    replaybars::PositionBar* positionBar() const { return positionBar_; }
    QWidget* monitorArea() const { return monitors_; }

private:
    void build();
    QWidget* buildTopRow();
    QWidget* buildListRow();
    QWidget* buildMarkRow();
    QWidget* buildTransportRow();
    QWidget* buildBarRow();
    void setUpTable();
    void run(const std::string& function, const QString& value = QString());
    // A playback switch of the configuration (not structural).
    void toggle(bool ReplaySource::*flag);
    void repaintBars();
    std::string tableSignature(const std::vector<int>& ids) const;
    void fillRow(int row, int eventId, int cameraColumns);
    bool viewportEvent(QEvent* event);
    void dragTo(double x);
    void dock();
    // The buttons that open the replay dialogs (replay_panel_dialogs.cpp).
    void connectDialogs();
    void askFlightLengthOf(const std::vector<int>& ids);

    Engine& engine_;
    ReplayEngine& replay_;
    Store& store_;
    const bool undocked_;

    QPushButton* dockButton_ = nullptr;
    QComboBox* search_ = nullptr;
    QPushButton* live_ = nullptr;
    QPushButton* monitorsButton_ = nullptr;
    QWidget* monitors_ = nullptr;
    QGridLayout* monitorGrid_ = nullptr;
    std::vector<QPushButton*> listButtons_;
    std::vector<QPushButton*> angleButtons_[2];  // "P", then 1..16
    QPushButton* linked_ = nullptr;
    QPushButton* channelA_ = nullptr;
    QPushButton* channelB_ = nullptr;
    QPushButton* quad_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* configure_ = nullptr;
    QPushButton* record_ = nullptr;
    QLabel* recordingLabel_ = nullptr;
    QPushButton* playPause_ = nullptr;
    QPushButton* reverse_ = nullptr;
    QPushButton* playEvents_ = nullptr;
    QPushButton* playOptions_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* loop_ = nullptr;
    QPushButton* music_ = nullptr;
    std::vector<std::pair<int, QPushButton*>> speedButtons_;
    QSlider* speedSlider_ = nullptr;
    replaybars::StatusBar* statusBar_ = nullptr;
    replaybars::PositionBar* positionBar_ = nullptr;
    QTableWidget* table_ = nullptr;
    QTimer* barTimer_ = nullptr;

    std::vector<int> rowIds_;
    std::string signature_;
    bool rebuilding_ = false;
    int tableBuilds_ = 0;
    int iconState_ = -1;  // recording and pause bits of the icons shown
    double freeBytes_ = 0;  // on the session folder's volume
    QElapsedTimer freeMeasured_;
    struct Drag {
        int column = -1;  // 1 In, 2 Out, 4 Speed
        int eventId = 0;
        double pressX = 0;
        double pressValue = 0;
    } drag_;
    int wheelRemainder_ = 0;
};

}  // namespace kvn
