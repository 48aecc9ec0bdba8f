/*
 * Draws two level sliders with their preset buttons and keeps black below white whichever one is
 * moved. A slider's value passes through blackMovedTo or whiteMovedTo, which return a whole pair;
 * the buttons supply a fixed one. The pair is written to the edited record, then to the stored
 * one, and only then is the surrounding window told. The sliders start without the record's
 * values, so the caller has to run the returned refresh to show them.
 */
#include "ui/settings/levels_ui.h"

#include "model/store.h"
#include "ui/kit/labels.h"
#include "ui/kit/new_features.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/settings_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

constexpr int kLevelMax = 255;

int wholeLevel(double value)
{
    // Converting a NaN to int is undefined, so a value that is not finite becomes 0. Otherwise
    // 16.5 gives 17 and 300 gives 255.
    if (!std::isfinite(value))
        return 0;
    return int(std::clamp(std::round(value), 0.0, double(kLevelMax)));  // halves away from zero
}

}  // namespace

std::pair<int, int> blackMovedTo(double value, int white)
{
    // Black stops one below white: 240 against white 235 gives 234. A white of 0 would ask for -1,
    // so black is held at 0 and the next line lifts white to 1.
    const int black = std::clamp(std::min(wholeLevel(value), white - 1), 0, kLevelMax - 1);
    return {black, std::max(white, black + 1)};
}

std::pair<int, int> whiteMovedTo(double value, int black)
{
    // White stops one above black: 10 against black 16 gives 17. With a black of 255, white is
    // held at 255 and black drops to 254.
    const int white = std::clamp(std::max(wholeLevel(value), black + 1), 1, kLevelMax);
    return {std::min(black, white - 1), white};
}

LevelsUi levelsUi(Store& store, std::function<LevelPointers()> edit, LevelAccess live, std::function<void()> changed,
                  const std::string& featureId, int labelWidth, const QString& subject, int sliderWidth)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* black = new SliderBox(QStringLiteral("Black Level"), 0, kLevelMax, 1, 0, std::nullopt, QColor(), labelWidth,
                                sliderWidth);
    auto* white = new SliderBox(QStringLiteral("White Level"), 0, kLevelMax, 1, 0, std::nullopt, QColor(), labelWidth,
                                sliderWidth);
    black->setObjectName(QStringLiteral("blackLevel"));
    white->setObjectName(QStringLiteral("whiteLevel"));
    const QString packed = QStringLiteral("; the picture is packed in between, nothing is cut");
    black->setToolTip(QStringLiteral("Black of ") + subject + QStringLiteral(" becomes this level (0 = as rendered)") +
                      packed);
    white->setToolTip(QStringLiteral("White of ") + subject +
                      QStringLiteral(" becomes this level (255 = as rendered)") + packed);
    column->addWidget(black);
    column->addWidget(white);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addSpacing(labelWidth + 6);
    auto* full = new QPushButton(QStringLiteral("0-255"));
    full->setToolTip(QStringLiteral("As rendered: black 0, white 255"));
    auto* video = new QPushButton(QStringLiteral("16-235"));
    video->setToolTip(
        QStringLiteral("Video levels: black 16, white 235 (a TV, projector or LED processor that expects them)"));
    buttons->addWidget(full);
    buttons->addWidget(video);
    buttons->addStretch(1);
    column->addLayout(buttons);
    if (!featureId.empty())
        markNewFeature(black->caption, featureId);

    // Every change: the edited record, the stored record at once, then the window.
    const auto apply = [&store, edit, live, changed](std::pair<int, int> pair) {
        if (const LevelPointers edited = edit()) {
            *edited.black = pair.first;
            *edited.white = pair.second;
        }
        // The accessor is run afresh on the stored settings, since pointers into the edited copy
        // do not lead there. A record missing on either side is skipped.
        store.patchSettings([&](AppSettings& stored) {
            if (const LevelPointers target = live(stored)) {
                *target.black = pair.first;
                *target.white = pair.second;
            }
        });
        levelsTouched() = true;
        if (changed)
            changed();
    };
    // White is read when the slider moves and not when the block is built, so an earlier change by
    // the other slider or a button counts.
    black->onChange = [edit, apply](double value) {
        if (const LevelPointers pair = edit())
            apply(blackMovedTo(value, *pair.white));
    };
    white->onChange = [edit, apply](double value) {
        if (const LevelPointers pair = edit())
            apply(whiteMovedTo(value, *pair.black));
    };
    QObject::connect(full, &QPushButton::clicked, block, [apply] { apply({0, kLevelMax}); });
    QObject::connect(video, &QPushButton::clicked, block, [apply] { apply({16, 235}); });

    const auto refresh = [edit, black, white] {
        const LevelPointers pair = edit();
        black->setEnabled(bool(pair));
        white->setEnabled(bool(pair));
        if (!pair)
            return;
        black->setValue(*pair.black);
        white->setValue(*pair.white);
    };
    return {block, refresh};
}

QWidget* SettingsWindow::levels(LevelAccess live, const std::string& featureId, int labelWidth,
                                const QString& subject)
{
    // One accessor serves both sides: bound to edited_ for the window's copy, and passed as it is
    // for the stored settings.
    LevelsUi block = levelsUi(
        store_, [this, live] { return live(edited_); }, live, [this] { refreshAll(); }, featureId, labelWidth,
        subject, 200);
    addRefresher(block.refresh);
    return block.widget;
}

}  // namespace kvn
