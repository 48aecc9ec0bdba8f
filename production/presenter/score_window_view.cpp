// The Scoreboard Controller's live view and keyboard map: a full reload on
// every store change (lists, panels, captions, enabled state), and a status
// refresh of the clocks every 100 ms and after every function it sends,
// which reads the clock snapshot and rewrites only the texts that changed.
#include "production/presenter/score_window.h"

#include "model/input_state.h"
#include "model/store.h"
#include "production/presenter/score_clocks.h"
#include "production/presenter/score_controller.h"
#include "production/presenter/score_keys.h"
#include "production/presenter/score_model.h"
#include "production/presenter/score_panel_texts.h"
#include "render/view_kind.h"
#include "ui/kit/buttons.h"
#include "ui/monitor/monitor_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>

#include <cmath>

namespace kvn::presenter {

namespace {

// Keeps the window's widgets matched to the store at two depths. With an input at hand, reload
// fills both teams through refreshSide and ends in refreshStatus, so a full pass leaves the clocks
// fresh too; refreshStatus alone needs only a ScoreReadout. Parameters are read from the store
// again on each pass, and what lasts between passes is little more than inputKey_ and each side's
// button arrangement. Keys go the other way: keyPressEvent turns one into a function name and
// value and hands them to send.
void setTextIfChanged(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

// A style sheet set again re-polishes the widget: only when it changed,
// as the reload runs on every store change.
void setStyleIfChanged(QWidget* widget, const QString& style)
{
    if (widget->styleSheet() != style)
        widget->setStyleSheet(style);
}

void selectData(QComboBox* chooser, const std::string& data)
{
    // Signals stay blocked so that matching the chooser to the store isn't taken for a choice by
    // the operator.
    const QSignalBlocker quiet(chooser);
    // findData gives -1 for data that isn't listed, and the first row is selected instead.
    const int row = chooser->findData(QString::fromStdString(data), Qt::UserRole, Qt::MatchExactly);
    chooser->setCurrentIndex(row >= 0 ? row : 0);
}

// Rounds to the nearest second, halves upwards for positive times: 14500 ms gives 15 and 14499 ms
// gives 14.
QString wholeSeconds(double ms) { return QString::number(std::llround(ms / 1000)); }

}  // namespace

ScoreReadout scoreReadout(Scoreboards& boards, const std::string& inputKey)
{
    ScoreReadout out;
    const InputState* input = boards.store().inputByKey(inputKey);
    // An unknown key gives the default readout, with empty texts and a clock that isn't running.
    if (!input)
        return out;
    const ScoreParams params = readScoreParams(*input);
    const SportPreset& preset = sportPreset(params);
    // The sync must come before clockState, or the readout would lag behind a parameter that has
    // just changed.
    boards.syncScoreRt(inputKey, params);
    const ClockState clocks = boards.clockState(inputKey);
    out.running = clocks.running;
    out.clockText = clockText(clocks.clockMs, params.countDown, preset.tenths);
    out.clockStyle = clockDisplayStyle(params.countDown, clocks.clockMs, clocks.running);
    out.shotText = shotClockText(clocks.shotMs);
    return out;
}

void ScoreController::reload()
{
    const auto inputs = inputsOfType(store(), kScoreboardType);
    {
        // clear() and addItem() move the current row, which would otherwise send change signals
        // halfway through the rebuild.
        const QSignalBlocker quiet(inputChooser_);
        inputChooser_->clear();
        for (const auto& [key, label] : inputs)
            inputChooser_->addItem(label, QString::fromStdString(key));
        // The current input stays as long as it exists and is a Scoreboard. Otherwise the first
        // listed one takes over, or none when the list is empty. The preview is pointed elsewhere
        // only in that case, so an ordinary reload doesn't disturb it.
        const InputState* current = inputKey_.empty() ? nullptr : store().inputByKey(inputKey_);
        if (!current || current->type != kScoreboardType) {
            inputKey_ = inputs.empty() ? std::string() : inputs.front().first;
            preview_->setView(inputKey_.empty() ? ViewKind{} : ViewKind::ofInput(inputKey_));
        }
    }
    selectData(inputChooser_, inputKey_);

    const bool any = !inputKey_.empty();
    // Buttons are told apart by their captions. Close and Add Scoreboard must work without an
    // input, so a new caption for either has to be changed here too.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button->text() != QStringLiteral("Close") && button->text() != QStringLiteral("Add Scoreboard"))
            button->setEnabled(any);
    // Without an input the panels keep their last texts; just the info line explains the state.
    if (!any) {
        info_->setText(QStringLiteral("No Scoreboard input — click Add Scoreboard or Add Input ▸ Scoreboard."));
        return;
    }

    const ScoreParams params = scoreParamsFor(store(), inputKey_);
    const SportPreset& preset = sportPreset(params);
    selectData(sportChooser_, params.sport);
    selectData(layoutChooser_, params.layout);
    refreshSide(home_, params, preset, true);
    refreshSide(away_, params, preset, false);
    setTextIfChanged(period_, periodText(params, false));
    setStyleIfChanged(period_, periodLabelStyle(params));
    clockCaption_->setVisible(preset.clock);
    clock_->setVisible(preset.clock);
    clockGroup_->setVisible(preset.clock);
    shotGroup_->setVisible(preset.shot && params.shotClock);
    addedGroup_->setVisible(preset.added);
    shotFull_->setText(wholeSeconds(params.shotLengthMs));
    shotShort_->setText(wholeSeconds(params.shotShortMs));
    setTextIfChanged(added_, QStringLiteral("+%1").arg(params.addedTime));
    possessionCaption_->setText(preset.volley || preset.tennis ? QStringLiteral("SERVE")
                                                               : QStringLiteral("POSSESSION"));
    // Same order as possession_. The strings are compared exactly with the stored value, so at
    // most one button is on.
    const std::array<const char*, 3> sides{"Home", "None", "Away"};
    for (std::size_t i = 0; i < sides.size(); ++i)
        possession_[i]->setOn(params.possession == sides[i]);
    setTextIfChanged(info_, controllerInfoLine(params, preset));
    // Fills the clock texts at once instead of leaving them to the next tick.
    refreshStatus();
}

void ScoreController::refreshSide(Side& side, const ScoreParams& params, const SportPreset& preset, bool home)
{
    const Team& team = home ? params.home : params.away;
    const QString name = teamLabelText(team);
    setTextIfChanged(side.name, name);
    side.name->setToolTip(name);
    setStyleIfChanged(side.name, teamLabelStyle(team, home));
    setTextIfChanged(side.score, pointsText(params, home));
    const QString subLine = sideSubLine(params, preset, home);
    setTextIfChanged(side.subLine, subLine);
    side.subLine->setVisible(!subLine.isEmpty());

    const bool handball = params.sport == "Handball";
    const bool esports = params.sport == "Esports";
    // The order is that of side.counters: fouls, timeouts, penalties, sets. The values below and
    // the caption indexes 2 and 3 depend on it.
    const std::array<bool, 4> shown{preset.fouls, preset.timeouts && params.timeouts > 0, preset.penalties,
                                    preset.sets};
    const std::array<int, 4> values{team.fouls, team.timeouts, team.penalties, team.sets};
    for (std::size_t i = 0; i < side.counters.size(); ++i) {
        side.counters[i].row->setVisible(shown[i]);
        setTextIfChanged(side.counters[i].value, QString::number(values[i]));
    }
    side.counters[2].caption->setText(handball ? QStringLiteral("2-minute suspensions") : QStringLiteral("Penalties"));
    side.counters[3].caption->setText(esports ? QStringLiteral("Maps won") : QStringLiteral("Sets won"));

    const Arrangement arrangement = fourScoreButtons(params) ? Arrangement::Four : Arrangement::Two;
    // The grid is rebuilt only when the arrangement changes, for example after a switch of sport.
    // removeWidget takes a button out of the layout but doesn't hide it, hence the explicit hide()
    // calls below.
    if (arrangement != side.arrangement) {
        for (Btn* button : side.buttons)
            side.grid->removeWidget(button);
        if (arrangement == Arrangement::Four) {
            for (std::size_t i = 0; i < side.buttons.size(); ++i) {
                side.grid->addWidget(side.buttons[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
                side.buttons[i]->show();
            }
        } else {
            // The first and the last button each span both columns. The middle two stay hidden
            // until the four-button branch shows them again.
            side.grid->addWidget(side.buttons[0], 0, 0, 1, 2);
            side.grid->addWidget(side.buttons[3], 1, 0, 1, 2);
            side.buttons[1]->hide();
            side.buttons[2]->hide();
        }
        side.arrangement = arrangement;
    }
    // Set outside the block above, as the caption can change while the arrangement stays the same.
    side.buttons[0]->setText(firstScoreButtonText(params, preset));
}

void ScoreController::refreshStatus()
{
    // The input can be gone before the next reload has chosen another, so its existence is checked
    // on each tick. A hidden window skips the work.
    if (inputKey_.empty() || !isVisible() || !store().inputByKey(inputKey_))
        return;
    const ScoreReadout now = scoreReadout(boards_, inputKey_);
    setTextIfChanged(clock_, now.clockText);
    setStyleIfChanged(clock_, now.clockStyle);
    startButton_->setText(now.running ? QStringLiteral("Stop") : QStringLiteral("Start"));
    startButton_->setLive(now.running);
    setTextIfChanged(shot_, now.shotText);
}

void ScoreController::keyPressEvent(QKeyEvent* event)
{
    if (!inputKey_.empty()) {
        const std::optional<ScoreKeyAction> action =
            scoreKeyAction(*event, scoreParamsFor(store(), inputKey_).shotShortMs);
        // Only a Send action is consumed. Other keys, and all keys while no input is chosen, go on
        // to the base class.
        if (action && action->kind == ScoreKeyKind::Send) {
            send(action->function, action->value);
            event->accept();
            return;
        }
    }
    Window::keyPressEvent(event);  // Escape closes the window here
}

}  // namespace kvn::presenter
