#pragma once
// The mini controller after the primary Replay input's card: slow-motion
// speed, the Replay input's level, recording, quick events and the last
// event again, without the full panel. It keeps no replay state: a refresh
// on every ReplayEngine::changed redraws it from the configuration. GUI
// thread only.
#include <QWidget>

#include <string>

class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace kvn {

class Engine;
class Meter;
class ReplayEngine;
struct StereoLevel;

class ReplayMini : public QWidget {
    Q_OBJECT
public:
    ReplayMini(Engine& engine, ReplayEngine& replay, QWidget* parent);

    // Nothing without a Replay input.
    void refresh();

    QSlider* slider() const { return slider_; }
    QLabel* speedLabel() const { return speed_; }

private:
    Engine& engine_;
    ReplayEngine& replay_;
    QSlider* slider_ = nullptr;
    Meter* meter_ = nullptr;
    QLabel* speed_ = nullptr;
    QPushButton* record_ = nullptr;
    QPushButton* configure_ = nullptr;
    QTimer* meterTimer_ = nullptr;
    int recordingShown_ = -1;
};

// The card hook: a mini for the primary Replay input's card, else null.
QWidget* replayMiniFactory(Engine& engine, ReplayEngine& replay, const std::string& inputKey, QWidget* parent);
// The primary Replay input's current level pair; 0, 0 without one.
StereoLevel replayLevelSource(Engine& engine);

}  // namespace kvn
