/*
 * Builds a narrow controller whose buttons and slider send commands straight to the replay engine,
 * and redraws it from the configuration whenever the engine reports a change. The level meter runs
 * apart from that, on its own timer, and fetches the level through replayLevelSource. The factory
 * decides whether a card gets a controller at all, by comparing its key with that of the primary
 * Replay input.
 */
#include "replay/ui/replay_mini.h"

#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "model/input_state.h"
#include "model/replay_source.h"
#include "model/stereo_level.h"
#include "model/store.h"
#include "replay/replay_engine.h"
#include "replay/ui/replay_dialogs.h"
#include "replay/ui/replay_display.h"
#include "replay/ui/replay_runner.h"
#include "ui/kit/audio_controls.h"
#include "ui/kit/icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kvn {

ReplayMini::ReplayMini(Engine& engine, ReplayEngine& replay, QWidget* parent)
    : QWidget(parent), engine_(engine), replay_(replay)
{
    setObjectName(QStringLiteral("replayMini"));
    setFixedWidth(80);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#replayMini{background:#1E2328;border:1px solid #2D343C;} QLabel{color:#fff;}"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    auto* top = new QHBoxLayout();
    top->setSpacing(2);
    slider_ = new QSlider(Qt::Vertical, this);
    slider_->setRange(0, 100);
    slider_->setTickPosition(QSlider::TicksBothSides);
    slider_->setTickInterval(10);
    slider_->setFixedHeight(84);
    slider_->setToolTip(QStringLiteral("Slow motion speed"));
    slider_->setObjectName(QStringLiteral("replayMiniSpeed"));
    // The slider sets hundredths, 40 giving a speed of 0.4. Every value change arrives here, also
    // one made by code, so refresh has to block the signal when it moves the slider.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { replay_.setSpeed(value / 100.0); });
    Engine* levels = &engine_;
    // The meter asks for the level anew through this function instead of holding an input, so it
    // follows a change of the primary Replay input. The engine must outlive the meter.
    meter_ = new Meter([levels] { return replayLevelSource(*levels); }, this);
    meter_->setFixedWidth(10);
    top->addWidget(slider_);
    top->addWidget(meter_);
    layout->addLayout(top);

    speed_ = new QLabel(QStringLiteral("100%"), this);
    speed_->setAlignment(Qt::AlignCenter);
    speed_->setObjectName(QStringLiteral("replayMiniSpeedLabel"));
    speed_->setStyleSheet(QStringLiteral("background:#000;color:#fff;border:1px solid #3D4753;font-size:10px;"));
    layout->addWidget(speed_);

    auto* grid = new QGridLayout();
    grid->setSpacing(2);
    record_ = makeReplayButton(QString(), 32, 32, QStringLiteral("Start / stop recording"), this);
    connect(record_, &QPushButton::clicked, this, [this] { runReplayFunction(replay_, "ReplayStartStopRecording"); });
    grid->addWidget(record_, 0, 0, 1, 2);
    auto* five = makeReplayButton(QStringLiteral("-5"), 34, 22, QStringLiteral("Event from the previous 5 seconds"), this);
    connect(five, &QPushButton::clicked, this, [this] { runReplayFunction(replay_, "ReplayMarkInOut", QStringLiteral("5")); });
    grid->addWidget(five, 1, 0);
    auto* ten = makeReplayButton(QStringLiteral("-10"), 34, 22, QStringLiteral("Event from the previous 10 seconds"), this);
    connect(ten, &QPushButton::clicked, this, [this] { runReplayFunction(replay_, "ReplayMarkInOut", QStringLiteral("10")); });
    grid->addWidget(ten, 1, 1);
    auto* last = makeReplayButton(QStringLiteral("\u21BB"), 34, 24, QStringLiteral("Play Last Event"), this);
    connect(last, &QPushButton::clicked, this, [this] { replay_.playLastEvent(true); });
    grid->addWidget(last, 2, 0);
    configure_ = makeReplayButton(QString(), 34, 24, QStringLiteral("Configure Instant Replay"), this);
    configure_->setIcon(makeIcon(QStringLiteral("gear"), QColor(Qt::white), 16));
    connect(configure_, &QPushButton::clicked, this, [this] { openReplaySettings(this); });
    grid->addWidget(configure_, 2, 1);
    layout->addLayout(grid);
    layout->addStretch();

    // Connected after all widgets exist, as refresh uses them without a null check.
    connect(&replay_, &ReplayEngine::changed, this, &ReplayMini::refresh);
    meterTimer_ = new QTimer(this);
    connect(meterTimer_, &QTimer::timeout, meter_, qOverload<>(&QWidget::update));
    // Repaints the meter 20 times a second, because levels move without a change of the replay
    // state.
    meterTimer_->start(50);
    refresh();
}

void ReplayMini::refresh()
{
    const ReplaySource* replay = replayConfig(engine_.store());
    if (!replay)
        return;
    // A slider being dragged is left alone, or a refresh set off by its own change could pull it
    // from under the pointer.
    if (!slider_->isSliderDown()) {
        const QSignalBlocker blocker(slider_);
        // The slider ends at 100, the speed may not: at 1.5 it stands at 100 while the label reads
        // "150%". Without the blocker that 100 would come back as setSpeed(1.0) and lower the
        // speed.
        slider_->setValue(int(std::lround(std::min(replay->speed, 1.0) * 100)));
    }
    speed_->setText(QStringLiteral("%1%").arg(std::lround(replay->speed * 100)));
    const bool recording = replay_.isRecording();
    // The field starts at -1, equal to neither 0 nor 1, so the first refresh draws the icon; after
    // that it is made again only when recording starts or stops.
    if (int(recording) != recordingShown_) {
        recordingShown_ = int(recording);
        record_->setIcon(makeIcon(QStringLiteral("record"), QColor(recording ? "#F6D1D1" : "#D8DADD"), 18));
        record_->setIconSize(QSize(18, 18));
    }
    setReplayStyle(record_, recording ? replaystyle::alert : replaystyle::base);
}

QWidget* replayMiniFactory(Engine& engine, ReplayEngine& replay, const std::string& inputKey, QWidget* parent)
{
    const InputState* primary = replayInput(engine.store());
    // Returns null for each card but the primary Replay input's, so a second Replay input gets no
    // controller.
    if (!primary || primary->key != inputKey)
        return nullptr;
    return new ReplayMini(engine, replay, parent);
}

StereoLevel replayLevelSource(Engine& engine)
{
    const InputState* primary = replayInput(engine.store());
    if (!primary)
        return {};
    const auto& levels = engine.audioMix().inputLevels();
    // An input the mixer has no level for yet shows as silence. The pair is returned by value, so
    // the caller holds nothing of the mixer's map.
    const auto found = levels.find(primary->key);
    return found == levels.end() ? StereoLevel{} : found->second;
}

}  // namespace kvn
