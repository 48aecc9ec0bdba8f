#pragma once
// The two narrow stereo meters of the monitors panel: the master meter, and
// the centre meter between the monitors, which shows the input on Preview or
// the headphones (solo) mix as the operator chooses. Both repaint on every
// rendered frame from the levels the engine read in its tick, keep their
// tool tip's numbers running while it shows, and draw a red cap for 2 s
// after a channel reached -1 dBFS. GUI thread only.
#include "model/stereo_level.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace kvn {

class Engine;
class Store;
struct AppSettings;

// "Preview", "Solo" or "Off", kept in the settings' "ext" under "monitors" →
// "centreMeter"; any other value (or a "monitors" that is no object) reads "Preview".
QString centreMeterMode(const AppSettings& settings);
// Stores the mode as a proper object, whatever "monitors" held before.
void setCentreMeterMode(Store& store, const QString& mode);

class MasterMeter : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Master, Centre };

    // Shows the levels of `engine`'s mix.
    MasterMeter(QWidget* parent, Kind kind, Engine& engine);
    ~MasterMeter() override;

    struct Reading {
        StereoLevel levels;
        bool muted = false;
        QString label;
    };
    Reading levels() const;
    QString toolTipText() const;
    // The whole meter at its size; used by paintEvent.
    void paintMeter(QPainter& painter);

    const Kind kind;
    bool labelShown = false;
    // Milliseconds since the epoch; tests set their own.
    std::function<std::int64_t()> clock;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void onFrame();

    Engine& engine_;
    std::int64_t lastClip_[2] = {0, 0};
};

}  // namespace kvn
